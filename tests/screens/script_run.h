#pragma once
// Reading what a scripted run of the game left behind: its files, the PNG
// size of its screenshots and its scene dumps.
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace script_run {

using nlohmann::json;

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Width and height from a PNG header; false when the file is not a PNG.
inline bool PngSize(const std::string& path, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    if (b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return false;
    w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
}

// The scene dump: objects by path.
struct Dump {
    json objects;
    explicit Dump(const std::string& file) {
        objects = json::parse(ReadFile(file), nullptr, false);
        if (!objects.is_array()) objects = json::array();
    }
    const json* Find(const std::string& path) const {
        for (auto& o : objects)
            if (o.value("path", "") == path) return &o;
        return nullptr;
    }
    bool Active(const std::string& path) const {
        const json* o = Find(path);
        return o && o->value("activeInHierarchy", false);
    }
    json Field(const std::string& path, const std::string& type, const std::string& field) const {
        if (const json* o = Find(path))
            for (auto& c : (*o)["components"])
                if (c.value("type", "") == type && c.contains("fields") && c["fields"].contains(field)) return c["fields"][field];
        return nullptr;
    }
    // The screen shown, by the canvas child that is active.
    std::string Screen() const {
        std::string shown;
        for (const char* s : {"MenuHome", "MenuGame", "MenuWin", "MenuLose", "MenuUpgrade"})
            if (Active(std::string("Canvas/") + s)) shown += shown.empty() ? s : std::string("+") + s;
        return shown;
    }
    // The level instance under Game.
    std::string Level() const {
        for (auto& o : objects) {
            std::string p = o.value("path", "");
            if (p.rfind("Game/Map", 0) == 0 && p.find('/', 5) == std::string::npos) return p.substr(5);
        }
        return "";
    }
};

// The script with ${OUT} replaced by the output folder.
inline std::string ScriptFor(const std::string& file, const std::string& out) {
    std::string script = ReadFile(file);
    for (size_t at; (at = script.find("${OUT}")) != std::string::npos;) script.replace(at, 6, out);
    return script;
}

} // namespace script_run
