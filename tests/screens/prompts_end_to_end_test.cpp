// Through the program's own loop, headless: a fresh install where the tap on
// Play goes through the tutorial hand (tests/screens/scripts/first_tap.txt),
// then a player back home at saved level 3 who is asked for a rating, gives
// three stars and sends the improvement window (rating.txt), and the next
// launch, which asks no more (rating_next.txt). Screenshots at 576 x 1244
// go to build/prompts_end_to_end/: hand.png, prompt.png, improvement.png.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "kit/boot.h"
#include "sdk/mediation_sdk.h"
#include "script_run.h"
#include "squad_harness.h"

namespace {

using nlohmann::json;
using script_run::Dump;
using script_run::PngSize;
using script_run::ReadFile;

// Runs a script on the data folder; `level` > 0 stores the saved level first.
int RunScript(const std::string& script, const std::string& out, const std::string& data, int level) {
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = data;
    o.seed = 1;
    o.seedSet = true;
    o.script = script_run::PrepareScript(script, out);
    o.logFile = out + "/" + script + ".log";
    EXPECT_FALSE(o.script.empty()) << script;
    return engine::RunApp(o, [level](engine::Engine& e) {
        sdk::MediationSdk::SetScript({{"mediation", {{"initDelay", 0.0}}}});
        if (level > 0) engine::Prefs::SetInt("LEVEL1", level);
        return kit::Boot(e);
    });
}

TEST(PromptsEndToEnd, HandOverPlayThenTheRatingPromptAtLevelThree) {
    engine::Log::SetConsole(false);
    const std::string out = script_run::FreshOutput("prompts_end_to_end");

    squad_test::TempDir fresh("squad-prompts-fresh");
    ASSERT_EQ(RunScript("first_tap.txt", out, fresh.path, 0), 0) << ReadFile(out + "/first_tap.txt.log");
    Dump home(out + "/1_home.json");
    EXPECT_EQ(home.Screen(), "MenuHome");
    EXPECT_TRUE(home.Active("Canvas/Finger"));
    EXPECT_FALSE(home.Active("Canvas/RatePopup"));
    Dump playing(out + "/2_playing.json");
    EXPECT_EQ(playing.Screen(), "MenuGame") << "the tap went through the hand to Play";
    EXPECT_TRUE(playing.Active("Canvas/Finger")) << "the hand stays for the run";

    squad_test::TempDir level3("squad-prompts-level3");
    ASSERT_EQ(RunScript("rating.txt", out, level3.path, 3), 0) << ReadFile(out + "/rating.txt.log");
    Dump prompt(out + "/3_prompt.json");
    EXPECT_TRUE(prompt.Active("Canvas/RatePopup/StarsWindow"));
    EXPECT_FALSE(prompt.Active("Canvas/Finger")) << "no hand past level 1";
    Dump improvement(out + "/4_improvement.json");
    EXPECT_TRUE(improvement.Active("Canvas/RatePopup/ImprovementWindow"));
    EXPECT_FALSE(improvement.Active("Canvas/RatePopup/StarsWindow"));
    Dump sent(out + "/5_sent.json");
    EXPECT_FALSE(sent.Active("Canvas/RatePopup"));
    EXPECT_EQ(ReadFile(level3.path + "/urls.jsonl"), "") << "no store page after the improvement window";

    ASSERT_EQ(RunScript("rating_next.txt", out, level3.path, 0), 0) << ReadFile(out + "/rating_next.txt.log");
    Dump next(out + "/6_next.json");
    EXPECT_EQ(next.Screen(), "MenuHome");
    EXPECT_FALSE(next.Active("Canvas/RatePopup"));

    for (const char* shot : {"hand", "prompt", "improvement"}) {
        int w = 0, h = 0;
        EXPECT_TRUE(PngSize(out + "/" + shot + ".png", w, h)) << shot;
        EXPECT_EQ(w, 576) << shot;
        EXPECT_EQ(h, 1244) << shot;
    }
}

} // namespace
