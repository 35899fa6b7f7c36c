#pragma once
// What scripted runs leave behind: the scene dumps (objects by path, with
// their fields) and the screenshots.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace squad_test {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Empties the folder `out` and writes the script `source` into it with every
// ${OUT} replaced by that folder; returns the written script ("" when the
// source is missing or empty).
inline std::string PrepareScript(const std::string& source, const std::string& out) {
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    std::filesystem::create_directories(out);
    std::string script = ReadFile(source);
    if (script.empty()) return "";
    for (size_t at; (at = script.find("${OUT}")) != std::string::npos;) script.replace(at, 6, out);
    std::string path = out + "/script.txt";
    std::ofstream(path) << script;
    return path;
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
    nlohmann::json objects;
    explicit Dump(const std::string& file) {
        objects = nlohmann::json::parse(ReadFile(file), nullptr, false);
        if (!objects.is_array()) objects = nlohmann::json::array();
    }
    const nlohmann::json* Find(const std::string& path) const {
        for (auto& o : objects)
            if (o.value("path", "") == path) return &o;
        return nullptr;
    }
    bool Active(const std::string& path) const {
        const nlohmann::json* o = Find(path);
        return o && o->value("activeInHierarchy", false);
    }
    nlohmann::json Field(const std::string& path, const std::string& type, const std::string& field) const {
        if (const nlohmann::json* o = Find(path))
            for (auto& c : (*o)["components"])
                if (c.value("type", "") == type && c.contains("fields") && c["fields"].contains(field)) return c["fields"][field];
        return nullptr;
    }
    // The screen shown, by the canvas child that is active.
    std::string Screen() const {
        std::string shown;
        for (const char* s : {"MenuHome", "MenuGame", "MenuWin", "MenuLose"})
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

} // namespace squad_test
