// The car end to end, headless through the program's own loop and the
// automation script (tests/game/scripts/car_drive.txt): Play, "Maps/Map0"
// driven with hard turns and a turn-around, the skip button's rewarded ad
// wins. Screenshots at 576 x 1244 are kept in the build folder (car_drive/):
// the steered car in the turn, smoke and marks behind it, the win screen over
// the halted car with its brake lights lit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "kit/boot.h"
#include "sdk/mediation_sdk.h"
#include "squad_harness.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool IsPng(const std::string& path, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), sizeof b) || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return false;
    w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
}

// A field of the first component of a type on the object at a path, or null.
json Field(const json& dump, const std::string& path, const std::string& type, const std::string& field) {
    for (auto& o : dump)
        if (o.value("path", "") == path)
            for (auto& c : o["components"])
                if (c.value("type", "") == type && c.contains("fields") && c["fields"].contains(field)) return c["fields"][field];
    return nullptr;
}

bool Active(const json& dump, const std::string& path) {
    for (auto& o : dump)
        if (o.value("path", "") == path) return o.value("activeInHierarchy", false);
    return false;
}

TEST(CarDriveEndToEnd, HardTurnsATurnAroundAndTheWinOverTheHaltedCar) {
    engine::Log::SetConsole(false);
    squad_test::TempDir data("squad-car-data");
    std::string out = std::string(SQUAD_BINARY_DIR) + "/car_drive";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    std::string script = ReadText(std::string(SQUAD_SOURCE_DIR) + "/tests/game/scripts/car_drive.txt");
    ASSERT_FALSE(script.empty());
    for (size_t at; (at = script.find("${OUT}")) != std::string::npos;) script.replace(at, 6, out);
    std::ofstream(out + "/script.txt") << script;

    engine::AppOptions o;
    o.headless = true;
    o.dataDir = data.path;
    o.seed = 1;
    o.seedSet = true;
    o.script = out + "/script.txt";
    o.logFile = out + "/log.txt";
    int rc = engine::RunApp(o, [](engine::Engine& e) {
        json quick = {{"autoClose", true}, {"loadLatency", 0.3}, {"duration", 2.0}};
        sdk::MediationSdk::SetScript({{"mediation", {{"initDelay", 0.0}, {"interstitial", quick}, {"rewarded", quick}}}});
        return kit::Boot(e);
    });
    std::string log = ReadText(out + "/log.txt");
    ASSERT_EQ(rc, 0) << log;
    EXPECT_EQ(log.find("[E]"), std::string::npos) << log;

    // A dump is one object; its scene is the list under "objects".
    auto objects = [&](const std::string& file) {
        json d = json::parse(ReadText(out + "/" + file), nullptr, false);
        return d.is_object() && d.contains("objects") ? d["objects"] : json();
    };
    json drive = objects("drive.json");
    json win = objects("win.json");
    ASSERT_TRUE(drive.is_array());
    ASSERT_TRUE(win.is_array());
    // Marks were laid in the turns, and the smoke objects made.
    EXPECT_GT(Field(drive, "Skidmarks", "Skidmarks", "numMarks").get<int>(), 0);
    EXPECT_TRUE(Active(drive, "Player/Car/WheelParticle"));
    // Won, on the level played, with the car braked to a halt.
    EXPECT_TRUE(Active(win, "Canvas/MenuWin"));
    EXPECT_FALSE(Active(win, "Canvas/MenuGame"));
    EXPECT_TRUE(Active(win, "Game/Map0"));
    EXPECT_EQ(Field(win, "Player/Car", "VehicleControl", "pleaseBreak"), true);
    EXPECT_LT(Field(win, "Player/Car", "VehicleControl", "speed").get<float>(), 1.f);
    for (const char* light : {"Player/Car/BrakeLightL", "Player/Car/BrakeLightR"}) {
        EXPECT_EQ(Field(win, light, "Light", "intensity"), 8.0) << light;
    }
    EXPECT_GE(Field(win, "Skidmarks", "Skidmarks", "numMarks").get<int>(), Field(drive, "Skidmarks", "Skidmarks", "numMarks").get<int>())
        << "marks are never cleared";

    for (const char* shot : {"1_turn", "2_turnaround", "3_marks", "4_win"}) {
        int w = 0, h = 0;
        EXPECT_TRUE(IsPng(out + "/" + shot + ".png", w, h)) << shot;
        EXPECT_EQ(w, 576) << shot;
        EXPECT_EQ(h, 1244) << shot;
    }
}

} // namespace
