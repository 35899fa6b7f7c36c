// The whole start-up, headless, on a fresh data folder, twice.
#include "game/game.h"
#include "kit/boot.h"
#include "squad_harness.h"

using engine::LogCapture;
using engine::Prefs;

namespace {

class BootTest : public squad_test::EngineTest {
protected:
    struct Run {
        int initLines = 0;
        int launchCount = 0;
        bool hasTimestamp = false;
        int timestamp = 0;
        Game::States state = Game::States::None;
        std::vector<std::string> levelsUnderGame;   // paths of objects with a Map directly under Game
    };
    // Boots, runs half a second, copies what the test needs into plain values and stops the
    // engine. The copying has to come before Stop(), after which the world and its objects are
    // gone.
    Run BootOnce() {
        Run r;
        // Made before Start(), so the initialize line logged during boot is counted.
        LogCapture cap;
        Start();
        EXPECT_TRUE(kit::Boot(eng()));
        eng().Advance(0.5);
        r.initLines = cap.Count("[Tessaron] QXManager : Initialize !");
        r.launchCount = Prefs::GetInt("QX_PLAYER_LAUNCH_COUNT1", 0);
        r.hasTimestamp = Prefs::HasKey("TIMESTAMP1");
        r.timestamp = Prefs::GetInt("TIMESTAMP1", 0);
        if (Game* g = QXBehaviour::GAME.Get()) r.state = g->state();
        for (auto& o : engine::DumpWorld(world())) {
            std::string path = o["path"];
            // Keeps direct children of Game: Game/Map0 has no slash from position 5 on and passes,
            // while a path such as Game/Map0/X has one and is skipped.
            if (path.rfind("Game/", 0) != 0 || path.find('/', 5) != std::string::npos) continue;
            for (auto& c : o["components"])
                if (c["type"] == "Map") r.levelsUnderGame.push_back(path);
        }
        Stop();   // quit steps, destruction, preferences written and closed
        return r;
    }
};

TEST_F(BootTest, FreshFolderThenASecondRun) {
    Run first = BootOnce();
    EXPECT_EQ(first.initLines, 1);
    EXPECT_EQ(first.launchCount, 1);
    EXPECT_TRUE(first.hasTimestamp);
    EXPECT_GT(first.timestamp, 0);
    EXPECT_EQ(first.state, Game::States::Home);
    EXPECT_EQ(first.levelsUnderGame, (std::vector<std::string>{"Game/Map0"}));
    EXPECT_TRUE(std::filesystem::exists(dataDir() + "/prefs.sqlite"));

    // Same data folder, no cleaning in between: the launch count goes on to 2, while the timestamp
    // must be the one the first run stored.
    Run second = BootOnce();
    EXPECT_EQ(second.initLines, 1);
    EXPECT_EQ(second.launchCount, 2);
    EXPECT_EQ(second.timestamp, first.timestamp);
    EXPECT_EQ(second.state, Game::States::Home);
    EXPECT_EQ(second.levelsUnderGame.size(), 1u);
}

} // namespace
