// The shipped game, headless: "Maps/Map0" played from Playing with the
// player's own weapons: its crowd cleared by the on-foot cop alone (the cop
// runs at the protesters with the stick, hits them, and walks back into the
// car at its first impact after the last one falls), and cleared by grenades
// thrown with the in-game screen's weapon button at the car's weapon target.
// Both end in Win.
#include <cstdlib>

#include "engine/prefs/prefs.h"
#include "engine/render/render_system.h"
#include "game/cop_player.h"
#include "game/grenade.h"
#include "game/mvt_controller.h"
#include "kit/boot.h"
#include "engine/ui/selectable.h"
#include "screens/menu_game.h"
#include "scene_fixture.h"

using namespace game_test;
using engine::Vector3;
using States = Game::States;

namespace {

class WeaponsEndToEnd : public SquadTest {
protected:
    // Launch on saved level 1, Home, then Playing, then into Map0's crowd zone.
    Crowd* PlayIntoTheCrowd(bool render = false) {
        LaunchShipped(render);
        if (HasFatalFailure()) return nullptr;
        auto crowds = game()->map()->gameObject()->GetComponentsInChildren<Crowd>();
        EXPECT_EQ(crowds.size(), 1u);
        if (crowds.empty()) return nullptr;
        Crowd* c = crowds[0];
        DriveTo(c->transform()->position() + Vector3(0, 0, -5));
        EXPECT_TRUE(spawner()->inZone);
        return c;
    }

    // The nearest living protester of the crowd, or none.
    Protester* Nearest(Crowd* c, const Vector3& from) {
        Protester* best = nullptr;
        float d = 1e9f;
        for (auto& r : c->allProtesters)
            if (Protester* p = r.Get(); p && glm::distance(p->transform()->position(), from) < d) {
                d = glm::distance(p->transform()->position(), from);
                best = p;
            }
        return best;
    }
    // Runs the on-foot cop at the nearest protester until it is in reach.
    void RunCopAt(Crowd* c) {
        Protester* p = Nearest(c, cop()->transform()->position());
        if (!p) {
            stick()->EndScripted();
            return;
        }
        Vector3 d = p->transform()->position() - cop()->transform()->position();
        d.y = 0;
        if (glm::length(d) < cop()->stopDistance * 0.6f) stick()->EndScripted();
        else stick()->BeginScripted(engine::Vector2(d.x, d.z) / glm::length(d));
    }
    // The in-game screen's weapon button, shown as the weapon bonus shows it.
    void PressWeapon() {
        MenuGame* m = menu();
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(m->bWeapon);
        m->bWeapon->gameObject()->SetActive(true);
        ASSERT_TRUE(m->bWeapon->interactable) << "still cooling down";
        m->bWeapon->Press();
    }
};

} // namespace

TEST_F(WeaponsEndToEnd, Map0ClearedByTheOnFootCopAlone) {
    Crowd* crowd = PlayIntoTheCrowd();
    ASSERT_NE(crowd, nullptr);
    const size_t protesters = crowd->allProtesters.size();
    ASSERT_GT(protesters, 0u);
    player()->GoOut();   // the on-foot button
    ASSERT_TRUE(player()->isOut);
    ASSERT_TRUE(cop()->gameObject()->activeSelf());
    for (int i = 0; i < 60 * 60 && !crowd->crowdDead; ++i) {
        RunCopAt(crowd);
        eng().Frame();
    }
    ASSERT_TRUE(crowd->crowdDead);
    EXPECT_EQ(PlaysStartingWith("DeathMan"), static_cast<int>(protesters));
    EXPECT_GE(PlaysStartingWith("Punch"), 4 * static_cast<int>(protesters));   // health 4, damage 1
    // Back in the car at the next impact, then the win 1.5 s after the crowd.
    eng().Advance(0.7);
    EXPECT_FALSE(player()->isOut);
    EXPECT_FALSE(cop()->gameObject()->activeSelf());
    eng().Advance(1.0);
    EXPECT_EQ(game()->state(), States::Win);
    EXPECT_EQ(QXBehaviour::DATAMANAGER->GetLevel(), 2);
}

TEST_F(WeaponsEndToEnd, Map0ClearedByGrenades) {
    Crowd* crowd = PlayIntoTheCrowd();
    ASSERT_NE(crowd, nullptr);
    int thrown = 0;
    for (; thrown < 12 && !crowd->crowdDead; ++thrown) {
        ASSERT_NE(player()->mvtController->ClosestTarget(), nullptr);
        PressWeapon();
        eng().Advance(5.1);   // the weapon button's cooldown
    }
    EXPECT_TRUE(crowd->crowdDead);
    EXPECT_EQ(PlaysStartingWith("Launch") - PlaysStartingWith("LaunchMissile"), thrown);
    EXPECT_EQ(game()->state(), States::Win);
    // The car's own return point is never a casualty.
    EXPECT_TRUE(world().Find("Player/Car/FinalTarget")->activeSelf());
}

// The on-foot cop fighting Map0's crowd, then a grenade thrown into what is
// left of it, seen from the game's cameras.
TEST_F(WeaponsEndToEnd, ScreenshotsOfTheOnFootCopAndABlast) {
    Crowd* crowd = PlayIntoTheCrowd(true);
    auto* rs = engine::RenderSystem::Get();
    if (!rs || !rs->HasContext()) GTEST_SKIP() << "no GL context";
    ASSERT_NE(crowd, nullptr);
    const char* env = std::getenv("SQUAD_WEAPONS_PNG");
    std::string base = env ? env : std::string(SQUAD_BINARY_DIR) + "/weapons_game";
    player()->GoOut();
    for (int i = 0; i < 150; ++i) {
        RunCopAt(crowd);
        eng().Frame();
    }
    EXPECT_TRUE(rs->SaveScreenshot(base + "_cop.png"));   // the on-foot camera
    stick()->EndScripted();
    player()->GoOut();   // back into the car
    eng().Advance(2.0);  // the car camera settles
    ASSERT_FALSE(crowd->crowdDead);
    PressWeapon();
    eng().Advance(0.55);
    EXPECT_TRUE(rs->SaveScreenshot(base + "_grenade.png"));   // in flight, with its trail
    eng().Advance(0.55);
    EXPECT_TRUE(rs->SaveScreenshot(base + "_blast.png"));
}
