// Every shipped level played through from a data folder at its saved level:
// a careful player (every pickup, then every crowd, weakest first, a measured
// squad in each) wins it; a careless one (straight to the strongest crowd,
// every unit in at once) loses it; one that sends nobody in never ends it. One test per level, so they run side by
// side; each prints its row of the table and keeps it in
// build/level_sweep/MapN.txt for the table test.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "level_player.h"

namespace {

using level_sweep::LevelPlayer;
using level_sweep::Outcome;
using States = Game::States;

constexpr int kLevels = 12;
constexpr double kCarefulLimit = 300;   // game seconds
constexpr double kCarelessLimit = 150;
constexpr double kIdleLimit = 60;
// A level won faster than this is over before it has begun.
constexpr double kShortestWin = 15;

std::string RowsDir() { return std::string(SQUAD_BINARY_DIR) + "/level_sweep"; }

const char* Name(States s) {
    switch (s) {
        case States::Win: return "Win";
        case States::Lose: return "Lose";
        case States::Playing: return "Playing";
        case States::Home: return "Home";
        default: return "None";
    }
}

class LevelSweep : public LevelPlayer, public ::testing::WithParamInterface<int> {};

TEST_P(LevelSweep, ACarefulPlayerWinsAndACarelessOneLoses) {
    const int level = GetParam() + 1;
    const std::string map = "Map" + std::to_string(GetParam());

    LaunchAtLevel(level);
    ASSERT_TRUE(PressPlay()) << "level " << level << " never started";
    ASSERT_EQ(LevelName(), map);
    const bool heli = Helicopter();
    Outcome careful = PlayCarefully(kCarefulLimit);

    LaunchAtLevel(level);
    ASSERT_TRUE(PressPlay());
    ASSERT_EQ(LevelName(), map);
    Outcome careless = PlayCarelessly(kCarelessLimit);

    // Nobody sent in: nothing clears a crowd, and with no unit down the
    // squad cannot fall either, so the level neither ends nor is won.
    LaunchAtLevel(level);
    ASSERT_TRUE(PressPlay());
    Outcome idle = PlayCarelessly(kIdleLimit, false);

    char row[256];
    // Level, vehicle, won in game seconds, units left, units the pickups
    // gave, careless player lost in game seconds.
    std::snprintf(row, sizeof row, "| %-5s | %-10s | %7.1f | %4d | %4d | %17.1f |", map.c_str(), heli ? "helicopter" : "car",
                  careful.seconds, careful.unitsLeft, careful.collected, careless.seconds);
    std::printf("%s careful: %s%s; careless: %s%s, %d units\n", row, Name(careful.state),
                careful.note.empty() ? "" : (" (" + careful.note + ")").c_str(), Name(careless.state),
                careless.note.empty() ? "" : (" (" + careless.note + ")").c_str(), careless.collected);
    std::filesystem::create_directories(RowsDir());
    std::ofstream(RowsDir() + "/" + map + ".txt") << row << "\n";

    EXPECT_EQ(careful.state, States::Win) << map << ": " << careful.note << " after " << careful.seconds << " s";
    EXPECT_GE(careful.seconds, kShortestWin) << map << " is won too quickly";
    EXPECT_GT(careful.unitsLeft, 0);
    EXPECT_EQ(careless.state, States::Lose) << map << ": " << careless.note << " after " << careless.seconds << " s";
    EXPECT_EQ(idle.state, States::Playing) << map << " ended with no unit sent in";
    EXPECT_EQ(idle.note, "time limit");
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSweep, ::testing::Range(0, kLevels),
                         [](const ::testing::TestParamInfo<int>& i) { return "Map" + std::to_string(i.param); });

} // namespace
