// The layout pass lays out only what was marked since the last pass. Over the
// shipped screens, played through the automation scripts the way a player
// plays them (home, level 1 won, the bonus offer, level 2 lost, the team
// screen with a card dragged, the upgrade screen with unlocks), every tracked
// pass is followed by a full one: it must move or resize nothing, and the
// runs must end as they do without the check.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "script_run.h"
#include "squad_harness.h"

namespace {

struct Journey {
    const char* script;
    bool adPays;
    uint64_t seed;
    double adSeconds;
};
void PrintTo(const Journey& j, std::ostream* os) { *os << j.script; }

class LayoutTrackingJourney : public ::testing::TestWithParam<Journey> {
protected:
    void TearDown() override {
        engine::ui::SetLayoutCheck(false);
        engine::ui::ClearLayoutCheckMisses();
    }
};

TEST_P(LayoutTrackingJourney, AFullLayoutAfterEveryTrackedPassChangesNothing) {
    engine::Log::SetConsole(false);
    const Journey j = GetParam();
    squad_test::TempDir data("squad-layout-check");
    const std::string name = std::string("layout_check_") + j.script;
    const std::string out = script_run::FreshOutput(name.substr(0, name.size() - 4));
    script_run::Run run{script_run::PrepareScript(j.script, out), data.path, out};
    ASSERT_FALSE(run.script.empty());
    run.adPays = j.adPays;
    run.seed = j.seed;
    run.adSeconds = j.adSeconds;
    engine::ui::ClearLayoutCheckMisses();
    engine::ui::SetLayoutCheck(true);
    ASSERT_EQ(script_run::RunScript(run), 0) << run.Log();
    engine::ui::SetLayoutCheck(false);
    const auto& misses = engine::ui::LayoutCheckMisses();
    std::string first;
    for (size_t i = 0; i < misses.size() && i < 20; ++i) first += "\n  " + misses[i];
    EXPECT_TRUE(misses.empty()) << misses.size() << " elements a full layout moved:" << first;
}

INSTANTIATE_TEST_SUITE_P(ShippedScreens, LayoutTrackingJourney,
                         ::testing::Values(Journey{"end_to_end.txt", false, 1, 2.0}, Journey{"team.txt", true, 1, 2.0},
                                           Journey{"upgrades.txt", false, 1, 2.0}, Journey{"bonus_journey.txt", false, 2, 1.0}),
                         [](const ::testing::TestParamInfo<Journey>& info) {
                             std::string s = info.param.script;
                             s = s.substr(0, s.size() - 4);
                             std::string out;
                             bool up = true;
                             for (char c : s) {
                                 if (c == '_') { up = true; continue; }
                                 out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                                 up = false;
                             }
                             return out;
                         });

} // namespace
