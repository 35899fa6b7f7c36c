#pragma once
// Shared by the kit and game test programs: a headless engine per test over a
// temp data folder with its own preference file, and a few small helpers.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/core/input.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/log.h"
#include "engine/data/template.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/screen.h"
#include "kit/boot.h"
#include "kit/qx_bootstrapper.h"
#include "kit/qx_manager.h"
#include "temp_dir.h"

namespace squad_test {

namespace fs = std::filesystem;

using test_util::TempDir;

// Every row of a preference file as key -> value text, read straight from
// the file; none when it cannot be opened.
inline std::map<std::string, std::string> PrefRows(const std::string& file) {
    std::map<std::string, std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* v = sqlite3_column_text(st, 1);
            out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = v ? reinterpret_cast<const char*>(v) : "";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

inline std::string SourceResources() { return std::string(SQUAD_SOURCE_DIR) + "/resources"; }

// The shipped resources as a program that links only the lower layers sees
// them: every entry linked from the source tree, and the hub template without
// the managers whose classes this program does not register (those of the
// layers above). A program that registers them all gets the source tree.
inline std::string LayerResources() {
    static const std::string root = [] {
        std::string src = SourceResources();
        nlohmann::json hub;
        std::ifstream(src + "/QXManager.json") >> hub;
        auto& reg = engine::ComponentRegistry::Get();
        bool dropped = false;
        // A whole tree is known when every component in it, and in the
        // templates it names, is registered here.
        std::function<bool(const nlohmann::json&)> allKnown = [&](const nlohmann::json& node) {
            if (node.contains("template")) {
                nlohmann::json t = nlohmann::json::parse(std::ifstream(src + "/" + node["template"].get<std::string>() + ".json"), nullptr, false);
                if (t.is_object() && !allKnown(t)) return false;
            }
            for (auto& c : node.value("components", nlohmann::json::array()))
                if (!reg.Find(c.value("type", ""))) return false;
            for (auto& child : node.value("children", nlohmann::json::array()))
                if (!allKnown(child)) return false;
            return true;
        };
        // A node stays when its own components and the template it names are
        // known; its children are looked at one by one.
        auto selfKnown = [&](const nlohmann::json& node) {
            nlohmann::json self = node;
            self.erase("children");
            return allKnown(self);
        };
        std::function<void(nlohmann::json&)> keepKnown = [&](nlohmann::json& node) {
            if (!node.contains("children")) return;
            nlohmann::json kept = nlohmann::json::array();
            for (auto& child : node["children"]) {
                if (!selfKnown(child)) {
                    dropped = true;
                    continue;
                }
                keepKnown(child);
                kept.push_back(child);
            }
            node["children"] = kept;
        };
        keepKnown(hub);
        if (!dropped) return src;
        static TempDir dir("squad-layer-res");
        for (auto& e : fs::directory_iterator(src))
            if (e.path().filename() != "QXManager.json") fs::create_symlink(e.path(), fs::path(dir.path) / e.path().filename());
        dir.WriteJson("QXManager.json", hub);
        return dir.path;
    }();
    return root;
}

// One "process": preferences opened on the data folder, then an engine.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        engine::Device::SetBuildKind(engine::BuildKind::Release);
        engine::Device::SetProduct(kit::kProductName, kit::kApplicationId, kit::kVersion);
        engine::Device::SetScreenSize(576, 1244);
        QXBootstrapper::ApplyExecutionOrder();
    }
    void TearDown() override { Stop(); }

    // Starts a process on the test's data folder (fresh unless Stop() kept it).
    // `render`: the offscreen renderer too, for screenshots and pixel checks.
    engine::Engine& Start(const std::string& resourceRoot = {}, bool development = false, bool render = false) {
        Stop();
        engine::Prefs::Open(data_->path);
        engine::EngineOptions o;
        o.headless = true;
        o.dataDir = data_->path;
        o.resourceRoot = resourceRoot.empty() ? LayerResources() : resourceRoot;
        o.developmentBuild = development;
        o.render = render;
        engine_ = std::make_unique<engine::Engine>(o);
        return *engine_;
    }
    // Ends the process: quit steps, destruction, preferences written and closed.
    void Stop() {
        if (!engine_) return;
        engine_.reset();
        engine::Prefs::Close();
    }
    engine::Engine& eng() { return *engine_; }
    engine::World& world() { return engine_->world(); }

    // Builds and activates a template given as JSON, at the scene root.
    engine::GameObject* Spawn(const nlohmann::json& node, engine::Transform* parent = nullptr) {
        return engine::Template::FromJson(node, "test")->Instantiate(world(), parent);
    }
    bool LoadSceneJson(const nlohmann::json& scene) { return engine::Template::FromJson(scene, "test-scene")->InstantiateScene(world()); }

    static std::vector<engine::AudioPlay> Plays() {
        auto* a = engine::AudioSystem::Get();
        return a ? std::vector<engine::AudioPlay>(a->Plays().begin(), a->Plays().end()) : std::vector<engine::AudioPlay>{};
    }
    // Plays of exactly this clip so far.
    static int PlaysOf(const std::string& clip) {
        int n = 0;
        for (auto& p : Plays()) n += p.clip == clip;
        return n;
    }
    // Plays of the clips whose names start with `prefix` ("Punch" counts "Punch2").
    static std::vector<engine::AudioPlay> PlaysWith(const std::string& prefix) {
        std::vector<engine::AudioPlay> out;
        for (auto& p : Plays())
            if (p.clip.rfind(prefix, 0) == 0) out.push_back(p);
        return out;
    }
    static int PlaysStartingWith(const std::string& prefix) { return static_cast<int>(PlaysWith(prefix).size()); }

    // A new, empty data folder: the next Start() is a fresh install.
    void FreshData() {
        Stop();
        data_ = std::make_unique<TempDir>("squad-data");
    }
    const std::string& dataDir() const { return data_->path; }

    std::unique_ptr<TempDir> data_ = std::make_unique<TempDir>("squad-data");
    std::unique_ptr<engine::Engine> engine_;
};

// A finger down and up on the element's centre, one frame each, through the
// event system.
inline bool TapOn(engine::Engine& e, engine::Component* c) {
    engine::Vector2 p;
    if (!c || !engine::ui::ScreenCenterOf(c->gameObject(), p)) {
        ADD_FAILURE() << "not on screen";
        return false;
    }
    engine::Input::PointerDown(p.x, p.y);
    e.Frame();
    engine::Input::PointerUp(p.x, p.y);
    e.Frame();
    return true;
}

// Every object named `name`, survivors and scene.
inline int CountObjects(engine::World& w, const std::string& name) {
    int n = 0;
    for (auto* go : w.AllObjects())
        if (go->name == name) ++n;
    return n;
}

} // namespace squad_test
