#pragma once
// Runs the program's own loop on an automation script from
// tests/screens/scripts, and reads back what the script kept: scene dumps
// (objects by path) and PNG screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"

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

// A fresh output folder in the build tree: build/<name>.
inline std::string FreshOutput(const std::string& name) {
    std::string out = std::string(SQUAD_BINARY_DIR) + "/" + name;
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    std::filesystem::create_directories(out);
    return out;
}

// tests/screens/scripts/<file> with ${OUT} replaced, written to out/<file>;
// returns the copy's path, or "" when the script is missing.
inline std::string PrepareScript(const std::string& file, const std::string& out) {
    std::string script = ReadFile(std::string(SQUAD_SOURCE_DIR) + "/tests/screens/scripts/" + file);
    if (script.empty()) return "";
    for (size_t at; (at = script.find("${OUT}")) != std::string::npos;) script.replace(at, 6, out);
    std::string path = out + "/" + file;
    std::ofstream(path) << script;
    return path;
}

// The scene dump: objects by path.
struct Dump {
    json objects;
    explicit Dump(const std::string& file) {
        json dump = json::parse(ReadFile(file), nullptr, false);
        objects = dump.is_object() && dump["objects"].is_array() ? dump["objects"] : json::array();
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

} // namespace script_run
