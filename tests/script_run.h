#pragma once
// Runs the program's own loop on an automation script from tests/<layer>/scripts,
// with the mediation stand-in's ads loading at once and closing by themselves,
// and reads back what the script kept: the log, scene dumps (objects by path)
// and PNG screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "kit/boot.h"
#include "sdk/mediation_sdk.h"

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

// tests/<folder>/scripts/<file> with ${OUT} replaced, written to out/<file>;
// returns the copy's path, or "" when the script is missing.
inline std::string PrepareScript(const std::string& file, const std::string& out, const std::string& folder = "screens") {
    std::string script = ReadFile(std::string(SQUAD_SOURCE_DIR) + "/tests/" + folder + "/scripts/" + file);
    if (script.empty()) return "";
    for (size_t at; (at = script.find("${OUT}")) != std::string::npos;) script.replace(at, 6, out);
    std::string path = out + "/" + file;
    std::ofstream(path) << script;
    return path;
}

// One scripted run of the program over a data folder.
struct Run {
    // `script`: a prepared script (PrepareScript); `out`: where it keeps its
    // dumps and screenshots, and the run its log file `log`.
    Run(std::string script, std::string dataDir, std::string out, std::string log = "log.txt")
        : script(std::move(script)), dataDir(std::move(dataDir)), out(std::move(out)), log(std::move(log)) {}

    std::string script;
    std::string dataDir;
    std::string out;
    std::string log;
    uint64_t seed = 1;
    bool headless = true;
    double adSeconds = 2.0;       // how long an ad shows before it closes itself
    bool adPays = false;          // a rewarded ad says it paid
    std::function<void()> afterBoot;   // once the kit has booted the game

    std::string LogPath() const { return out + "/" + log; }
    std::string Log() const { return ReadFile(LogPath()); }
};

// RunApp's exit code for the run.
inline int RunScript(const Run& r) {
    engine::AppOptions o;
    o.headless = r.headless;
    o.dataDir = r.dataDir;
    o.seed = r.seed;
    o.seedSet = true;
    o.script = r.script;
    o.logFile = r.LogPath();
    return engine::RunApp(o, [&r](engine::Engine& e) {
        json quick = {{"autoClose", true}, {"loadLatency", 0.3}, {"duration", r.adSeconds}};
        if (r.adPays) quick["reward"] = true;
        sdk::MediationSdk::SetScript({{"mediation", {{"initDelay", 0.0}, {"interstitial", quick}, {"rewarded", quick}}}});
        if (!kit::Boot(e)) return false;
        if (r.afterBoot) r.afterBoot();
        return true;
    });
}

// Each screenshot out/<name>.png is a PNG of the game's portrait size.
inline void ExpectScreenshots(const std::string& out, std::initializer_list<const char*> names, int width = 576, int height = 1244) {
    for (const char* shot : names) {
        int w = 0, h = 0;
        EXPECT_TRUE(PngSize(out + "/" + shot + ".png", w, h)) << shot;
        EXPECT_EQ(w, width) << shot;
        EXPECT_EQ(h, height) << shot;
    }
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
