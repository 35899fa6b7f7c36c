// The unit upgrade screen through the shipped scene: opening on the cop,
// browsing the showcase, unlocking and levelling up through the mediation
// stand-in's rewarded ads, the stat bars, and what reopening leaves behind.
#include <cmath>

#include "engine/core/transform.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/data_manager.h"
#include "kit/a_data_manager.h"
#include "screens/b_team_upgrade.h"
#include "screens/capsule.h"
#include "screens/menu_upgrade.h"
#include "screens_fixture.h"

using namespace screens_test;
using engine::Button;
using engine::Vector3;

namespace {

// The index is shared: entry i has to match allCapsules[i], the unit's template under Units/ and
// the name its level is saved under. Changing the order here breaks the showcase test.
const char* const kUnits[6] = {"Cop", "Dog", "Shield", "Bear", "Goose", "Giant"};
// Converts counted frames to seconds, which holds while eng().Frame() advances by the same
// sixtieth: 15 frames are 0.25 s.
constexpr float kFrame = 1.f / 60.f;

// Nothing is cached in the fixture. Each helper looks up the screen, capsule or showcase again on
// every call, so a test may Stop and Launch halfway and go on using the same helpers, as the
// unlock test does.
class MenuUpgradeTest : public ScreensTest {
public:
    MenuUpgrade* up() { return dynamic_cast<MenuUpgrade*>(game()->menuUpgrade.Get()); }
    // There is no range check, so i must stay within 0 to 5, and up() must have found the screen.
    Capsule* cap(int i) { return up()->allCapsules[i].Get(); }
    engine::GameObject* showcase() { return menuHome()->upgradeScene.Get(); }
    float camX() { return up()->unlockCam->transform()->position().x; }
    DataManager* data() { return QXBehaviour::DATAMANAGER.Get(); }

    // Saved progress written before the launch, as a past run left it.
    void Saved(std::initializer_list<const char*> unlocks, float spacing, std::initializer_list<std::pair<const char*, int>> levels = {}) {
        // The engine is started only long enough to write the preferences. Keys pass through
        // GetKey because the stored names carry a suffix: the unlock test reads UNLOCKDOG back as
        // UNLOCKDOG1.
        Start();
        for (const char* k : unlocks) engine::Prefs::SetFloat(ADataManager::GetKey(k), 1.f);
        // A spacing of 0 leaves the key absent instead of storing a zero, which is what a player
        // without unlocks would have.
        if (spacing) engine::Prefs::SetFloat(ADataManager::GetKey(DataManager::SPACING), spacing);
        for (auto& [unit, lvl] : levels) engine::Prefs::SetInt(ADataManager::GetKey(unit), lvl);
        Stop();
    }
    // Launched, with a rewarded ad loaded, and the upgrade screen open.
    void LaunchAndOpen(json patch = json::object()) {
        Launch(patch);
        eng().Advance(0.5);
        Open();
    }
    // A failed ASSERT inside a helper returns from that helper only. The test body carries on with
    // the failure recorded, so later checks may fail as a consequence.
    void Open() {
        ASSERT_TRUE(Tap(menuHome()->bUpgrades.Get()));
    }
    void Back() { ASSERT_TRUE(Tap(up()->bBack.Get())); }
    // One arrow press and the camera move to its end.
    void Next() {
        ASSERT_TRUE(Tap(up()->bNext.Get()));
        // 0.3 s outlasts both the 0.25 s camera move and the 0.24 s arrow turn. A shorter wait
        // would leave the arrows locked, and the next press would be refused.
        eng().Advance(0.3);
    }
    // Goes forward only. When the screen is already past the index, the loop does not run and the
    // ASSERT reports it.
    void BrowseTo(int index) {
        while (up()->currentIndex() < index) Next();
        ASSERT_EQ(up()->currentIndex(), index);
    }
    // A rewarded ad asked for by a tap, watched to its close.
    void Watch(Button* b) {
        eng().Advance(0.5);   // the next ad has loaded
        ASSERT_TRUE(Tap(b));
        UntilAdClosed();
        eng().Frame();
    }
    // Looks at the active flag of the object two levels above the button and ignores the parents
    // of that object. This lets a test ask about a spawn button while the in-game screen itself is
    // hidden behind the upgrade screen.
    bool HolderShown(Button* b) { return b->transform()->parent()->parent()->gameObject()->activeSelf(); }
    static float AngleBetween(const engine::Quaternion& a, const engine::Quaternion& b) {
        // A quaternion and its negative are the same rotation, hence the absolute value. Rounding
        // can push the dot product just above 1, where acos gives NaN, hence the cap. The dot is
        // the cosine of half the angle: a dot of 0 gives 90 degrees, doubled to 180.
        float d = std::min(1.f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
        return 2.f * std::acos(d) * 57.29578f;
    }
    // Degrees between the button's present local rotation and the given rest. The next arrow rests
    // at (0, 0, 0) and the previous one at (0, 0, 180), so each needs its own angles.
    static float Rest(const Button* b, const Vector3& euler) {
        return AngleBetween(b->transform()->localRotation(), engine::math::Euler(euler));
    }
};

TEST_F(MenuUpgradeTest, TheShowcaseIsARootOfTheSceneFarFromTheLevelsSeenOnlyByItsOwnCamera) {
    Launch();
    engine::GameObject* scene = showcase();
    ASSERT_NE(scene, nullptr) << "the home screen knows the showcase";
    EXPECT_EQ(scene->transform()->parent(), nullptr);
    EXPECT_FALSE(scene->activeSelf());
    EXPECT_LT(scene->transform()->position().y, -500.f) << "away from every level";

    auto* cam = up()->unlockCam ? up()->unlockCam->GetComponent<engine::Camera>() : nullptr;
    ASSERT_NE(cam, nullptr);
    const int layer = scene->layer;
    EXPECT_NE(layer, 0);
    // The mask has one bit per layer, and equality means that no other bit is set: for layer 3 it
    // would have to be exactly 8. The check on the main camera then needs that same bit to be
    // clear.
    EXPECT_EQ(cam->cullingMask, 1 << layer);
    ASSERT_NE(engine::Camera::main(), nullptr);
    EXPECT_EQ(engine::Camera::main()->cullingMask & (1 << layer), 0) << "the game's camera never draws the showcase";
    EXPECT_GT(cam->depth, engine::Camera::main()->depth) << "drawn after the game, under the screen";
    int renderers = 0;
    // The showcase is still inactive here, so the search has to take in inactive objects;
    // otherwise there would be nothing to check.
    for (auto* r : scene->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        ++renderers;
        EXPECT_EQ(r->gameObject()->layer, layer) << r->transform()->Path();
    }
    // The layer check in the loop passes by itself when no renderer is found. This floor, more
    // than one per unit on average, keeps it from being empty.
    EXPECT_GT(renderers, 6);

    ASSERT_EQ(up()->allCapsules.size(), 6u);
    const char* keys[6] = {"", "UNLOCKDOG", "UNLOCKSHIELD", "UNLOCKBEAR", "UNLOCKGOOSE", "UNLOCKGIANT"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kUnits[i]);
        Capsule* c = cap(i);
        ASSERT_NE(c, nullptr);
        if (i > 0) {
            EXPECT_EQ(c->unlockName, keys[i]);
            // The cop needs no unlock and has no entry in UNLOCK_KEYS, so the table runs one
            // behind the capsules: the dog is capsule 1 and key 0.
            EXPECT_EQ(c->unlockName, MenuUpgrade::UNLOCK_KEYS[i - 1]) << "CheckUnitUnlock reads these keys by name";
            EXPECT_GT(c->offset, cap(i - 1)->offset) << "along x in UnitId order";
            // Compared as one vector, so a single differing stat is enough. Two neighbours with
            // equal stats would make the bars stand still while browsing.
            EXPECT_NE(Vector3(c->speed, c->health, c->power), Vector3(cap(i - 1)->speed, cap(i - 1)->health, cap(i - 1)->power));
        }
        EXPECT_EQ(c->unlocked, i == 0) << "only the cop is available from the start";
        // The level key is the one the deployed unit reads.
        auto tpl = engine::Resources::Load<engine::Template>(std::string("Units/") + kUnits[i]);
        ASSERT_TRUE(tpl);
        std::string unitName;
        // "Cop" is here the component type looked for in all six templates, not the unit. If a
        // template has none, unitName stays empty and the comparison with the capsule's name
        // fails.
        for (auto& comp : tpl->json["components"])
            if (comp.value("type", "") == "Cop") unitName = comp.value("unitName", "");
        EXPECT_EQ(c->upgradeName, unitName);
        EXPECT_EQ(c->upgradeName, kUnits[i]);
        EXPECT_TRUE(c->baseAbility && c->upgrade_1 && c->upgrade_2);
        EXPECT_FALSE(c->upgrade_1->activeSelf());
        EXPECT_FALSE(c->upgrade_2->activeSelf());
        EXPECT_TRUE(c->upgrade_1Sprite && c->upgrade_2Sprite);
        EXPECT_NE(c->upgrade_1Sprite, c->upgrade_2Sprite);
        // Both additions count from the base value, not from each other. The second must therefore
        // be at least as large as the first, or level 2 would show less health than level 1.
        EXPECT_GE(c->health + c->upgradeStats_2.y, c->health + c->upgradeStats_1.y);
    }
}

TEST_F(MenuUpgradeTest, EveryOpeningStartsAtTheCopAtOnceWhereverItWasLeft) {
    // Each earned unlock also raises SPACING by 1, so five unlocks go together with a spacing of
    // 5.
    Saved({"UNLOCKDOG", "UNLOCKSHIELD", "UNLOCKBEAR", "UNLOCKGOOSE", "UNLOCKGIANT"}, 5);
    LaunchAndOpen();
    BrowseTo(5);
    EXPECT_FLOAT_EQ(camX(), cap(5)->offset);
    EXPECT_FALSE(up()->bNext->interactable) << "the giant is the last";
    Back();

    Open();
    // No time passes between the opening and these checks. A camera still travelling back from the
    // giant would be caught far from the cop's offset.
    EXPECT_EQ(up()->currentIndex(), 0);
    EXPECT_EQ(up()->currentCapsule(), cap(0));
    EXPECT_FLOAT_EQ(camX(), cap(0)->offset) << "placed, not moved";
    EXPECT_FALSE(engine::Tweens::IsTweening(up()->unlockCam->transform()));
    EXPECT_FALSE(up()->bPrevious->interactable);
    EXPECT_TRUE(up()->bNext->interactable);
    // The label speaks of the unlock and not of the level: the cop is at level 0 here and still
    // reads as maxed, with the button visible but not pressable.
    EXPECT_EQ(up()->tUnlock->text, "MAXED !");
    EXPECT_FALSE(up()->bUnlock->interactable);
    EXPECT_TRUE(Shown(up()->bUnlock.Get()));
    EXPECT_FALSE(up()->unlockIcon->activeSelf());
    EXPECT_FALSE(Shown(up()->characterScroll.Get()));

    // Left in the middle of a move: the move does not carry on after the reopening.
    ASSERT_TRUE(Tap(up()->bNext.Get()));
    Back();
    Open();
    // Twice the length of the camera move, so a tween that survived the closing would have brought
    // the camera to the dog by now.
    eng().Advance(0.5);
    EXPECT_FLOAT_EQ(camX(), cap(0)->offset);
    EXPECT_EQ(up()->currentIndex(), 0);
    EXPECT_FALSE(up()->bPrevious->interactable);
    // The arrow was caught in mid-turn as well. Stopping its tween is not enough; the rotation has
    // to be put back to its rest, or later turns would start from a crooked angle.
    EXPECT_LT(Rest(up()->bNext.Get(), {0, 0, 0}), 0.5f);
}

TEST_F(MenuUpgradeTest, BrowsingLocksTheArrowsAndHidesTheButtonsUntilTheCameraArrives) {
    LaunchAndOpen();
    Button* next = up()->bNext.Get();
    engine::Transform* cam = up()->unlockCam->transform();
    const float y = cam->position().y, z = cam->position().z;
    ASSERT_TRUE(Shown(up()->bUpgrade.Get())) << "the cop can level up";

    engine::Vector2 p;
    // The press is sent by hand, down in one frame and up in the next, so that the frame of the
    // click is known and the loop below can count from it.
    ASSERT_TRUE(engine::ui::ScreenCenterOf(next->gameObject(), p));
    engine::Input::PointerDown(p.x, p.y);
    eng().Frame();
    engine::Input::PointerUp(p.x, p.y);
    eng().Frame();   // the click, its tweens' first step
    EXPECT_FALSE(up()->bNext->interactable);
    EXPECT_FALSE(up()->bPrevious->interactable);
    EXPECT_FALSE(Shown(up()->bUnlock.Get()));
    EXPECT_FALSE(Shown(up()->bUpgrade.Get()));
    EXPECT_EQ(up()->currentIndex(), 1);

    // The arrow turns half a turn about x in 0.24 s, then rests again; the
    // camera reaches the dog in 0.25 s, keeping its height and distance.
    float turned = 0, turnTime = 0, camTime = 0;
    // Thirty frames are 0.5 s, well past both tweens. The values are overwritten in every frame in
    // which a tween still runs, so what remains afterwards is the last moving frame: its time is
    // the duration, and its angle is how close the arrow came to the half turn.
    for (int f = 1; f <= 30; ++f) {
        bool arrowMoving = engine::Tweens::IsTweening(next->transform());
        bool camMoving = engine::Tweens::IsTweening(cam);
        if (arrowMoving) {
            turned = AngleBetween(next->transform()->localRotation(), engine::math::Euler(180, 0, 0));
            turnTime = f * kFrame;
        }
        if (camMoving) {
            camTime = f * kFrame;
            EXPECT_FALSE(up()->bNext->interactable);
            EXPECT_FALSE(Shown(up()->bUnlock.Get()));
        }
        eng().Frame();
    }
    EXPECT_LT(turned, 5.f) << "at (180, y, z) by the end of the turn";
    // 0.24 s is 14.4 frames, so a whole count of frames cannot hit it exactly. The margin of 2.5
    // frames, about 0.04 s, takes up this rounding and the frame of the click.
    EXPECT_NEAR(turnTime, MenuUpgrade::ARROW_TIME, 2.5f * kFrame);
    EXPECT_NEAR(camTime, MenuUpgrade::MOVE_TIME, 2.5f * kFrame);
    EXPECT_LT(Rest(next, {0, 0, 0}), 0.5f);
    EXPECT_LT(Rest(up()->bPrevious.Get(), {0, 0, 180}), 0.5f);
    EXPECT_FLOAT_EQ(cam->position().x, cap(1)->offset);
    EXPECT_FLOAT_EQ(cam->position().y, y);
    EXPECT_FLOAT_EQ(cam->position().z, z);
    // Arrived at the locked dog.
    EXPECT_TRUE(up()->bNext->interactable);
    EXPECT_TRUE(up()->bPrevious->interactable);
    EXPECT_TRUE(Shown(up()->bUnlock.Get()));
    EXPECT_EQ(up()->tUnlock->text, "UNLOCK");
    EXPECT_TRUE(up()->bUnlock->interactable);
    EXPECT_TRUE(Shown(up()->unlockIcon.Get()));
    EXPECT_FALSE(Shown(up()->bUpgrade.Get())) << "a locked unit has no level-up";
    // The picture is set even though its button is hidden: the dog's level is 0, so the next
    // level's picture is the first one.
    EXPECT_EQ(up()->upgradeIcon->sprite, cap(1)->upgrade_1Sprite);

    // The previous arrow turns from its own rest, keeping its z half turn.
    Button* prev = up()->bPrevious.Get();
    ASSERT_TRUE(Tap(prev));
    eng().Advance(0.2);
    // Sampled 0.2 s into a 0.24 s turn, shortly before its end, which is why the margin is as wide
    // as 15 degrees. The second wait lets the arrow return to rest and the camera arrive.
    EXPECT_LT(AngleBetween(prev->transform()->localRotation(), engine::math::Euler(180, 0, 180)), 15.f);
    eng().Advance(0.2);
    EXPECT_LT(Rest(prev, {0, 0, 180}), 0.5f);
    EXPECT_EQ(up()->currentIndex(), 0);
    EXPECT_FLOAT_EQ(camX(), cap(0)->offset);
    EXPECT_FALSE(prev->interactable);

    BrowseTo(5);
    EXPECT_FALSE(up()->bNext->interactable);
    up()->NextCharacter();   // a press the arrow would refuse
    // The method has to hold the end by itself, without relying on the disabled arrow: index 6
    // would lie past the six capsules.
    EXPECT_EQ(up()->currentIndex(), 5);
}

TEST_F(MenuUpgradeTest, AnUnlockIsStoredOnlyForAnEarnedReward) {
    for (bool reward : {true, false}) {
        SCOPED_TRACE(reward ? "reward earned" : "closed without reward");
        // The first round stores an unlock. Without fresh data the second round would start with
        // the dog already available and prove nothing.
        FreshData();
        LaunchAndOpen({{"rewarded", {{"reward", reward}}}});
        Next();
        ASSERT_EQ(up()->currentCapsule(), cap(1));
        // Checked before the ad, so that a holder shown afterwards can only come from the reward.
        ASSERT_FALSE(HolderShown(menuGame()->bAddDog.Get()));

        Watch(up()->bUnlock.Get());
        // The stored name is spelled out instead of asking GetKey for it. The test thereby pins
        // the name itself: if it changed, progress saved by players under the old one would no
        // longer be found.
        const std::string key = std::string("UNLOCKDOG") + "1";
        if (!reward) {
            EXPECT_FALSE(engine::Prefs::HasKey(key));
            EXPECT_FALSE(engine::Prefs::HasKey(std::string("SPACING") + "1"));
            EXPECT_FALSE(cap(1)->unlocked);
            EXPECT_EQ(up()->tUnlock->text, "UNLOCK");
            EXPECT_FALSE(Shown(up()->bUpgrade.Get()));
            EXPECT_FALSE(HolderShown(menuGame()->bAddDog.Get()));
            continue;
        }
        EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(key, 0), 1.f);
        EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(std::string("SPACING") + "1", 0), 1.f);
        EXPECT_TRUE(cap(1)->unlocked);
        EXPECT_TRUE(HolderShown(menuGame()->bAddDog.Get())) << "its spawn button at once";
        EXPECT_EQ(up()->tUnlock->text, "MAXED !");
        EXPECT_FALSE(up()->bUnlock->interactable);
        EXPECT_FALSE(up()->unlockIcon->activeSelf());
        EXPECT_TRUE(Shown(up()->bUpgrade.Get()));

        // A restart keeps it: the in-game screen's first frame reads the unlocks.
        Stop();
        Launch();
        Play();
        EXPECT_TRUE(HolderShown(menuGame()->bAddDog.Get()));
        EXPECT_TRUE(cap(1)->unlocked);
    }
}

TEST_F(MenuUpgradeTest, TheFourthUnlockWidensTheSpawnBar) {
    Saved({"UNLOCKDOG", "UNLOCKSHIELD", "UNLOCKBEAR"}, 3);
    LaunchAndOpen();
    // OffsetMax().x has the opposite sign of the right offset named in the messages: a right
    // offset of -600 reads as +600 here. Three unlocks still fit, the fourth makes the content
    // wider.
    EXPECT_FLOAT_EQ(menuGame()->viewPortContent->OffsetMax().x, 0.f) << "right offset 0 at SPACING 3";
    BrowseTo(4);
    Watch(up()->bUnlock.Get());
    EXPECT_FLOAT_EQ(data()->GetSpacing(), 4.f);
    EXPECT_FLOAT_EQ(menuGame()->viewPortContent->OffsetMax().x, 600.f) << "right offset -600 at SPACING 4";
    EXPECT_TRUE(HolderShown(menuGame()->bAddGoose.Get()));
}

TEST_F(MenuUpgradeTest, LevelUpRaisesTheLevelOneAdAtATimeToTwo) {
    LaunchAndOpen();
    Capsule* cop = cap(0);
    engine::LogCapture log;
    ASSERT_TRUE(cop->baseAbility->activeSelf());
    EXPECT_EQ(up()->upgradeIcon->sprite, cop->upgrade_1Sprite);

    Watch(up()->bUpgrade.Get());
    EXPECT_TRUE(log.Contains("From capsule 1"));
    EXPECT_EQ(data()->GetUnitLvel("Cop"), 1);
    // The default of -1 tells a missing key apart from a stored 0.
    EXPECT_EQ(engine::Prefs::GetInt(std::string("Cop") + "1", -1), 1);
    EXPECT_FALSE(cop->baseAbility->activeSelf());
    EXPECT_TRUE(cop->upgrade_1->activeSelf());
    EXPECT_FALSE(cop->upgrade_2->activeSelf());
    EXPECT_TRUE(Shown(up()->bUpgrade.Get())) << "still one level to go";
    EXPECT_EQ(up()->upgradeIcon->sprite, cop->upgrade_2Sprite);

    Watch(up()->bUpgrade.Get());
    EXPECT_TRUE(log.Contains("From capsule 2"));
    EXPECT_EQ(data()->GetUnitLvel("Cop"), 2);
    // The upgrade parts add up while the base part is replaced: level 1 swaps the base for the
    // first part, and level 2 adds the second without taking the first away.
    EXPECT_TRUE(cop->upgrade_1->activeSelf());
    EXPECT_TRUE(cop->upgrade_2->activeSelf());
    EXPECT_FALSE(Shown(up()->bUpgrade.Get())) << "no level-up at 2";

    log.Clear();
    // Called directly, without button or ad, so the limit is proved in the capsule itself and not
    // just by the hidden button. The log was cleared first, so that the two earlier lines do not
    // count.
    cop->UpgradeUnit();
    EXPECT_EQ(data()->GetUnitLvel("Cop"), 2) << "2 is the last level";
    EXPECT_FALSE(log.ContainsSubstring("From capsule"));

}

TEST_F(MenuUpgradeTest, ALevelUpAdClosedWithoutRewardChangesNothing) {
    LaunchAndOpen({{"rewarded", {{"reward", false}}}});
    Watch(up()->bUpgrade.Get());
    EXPECT_EQ(data()->GetUnitLvel("Cop"), 0);
    EXPECT_FALSE(engine::Prefs::HasKey(std::string("Cop") + "1"));
    EXPECT_TRUE(Shown(up()->bUpgrade.Get()));
    EXPECT_TRUE(cap(0)->baseAbility->activeSelf());
}

TEST_F(MenuUpgradeTest, AReopenedScreenShowsTheLevelUpOfTheUnitItOpensOn) {
    // The cop is maxed, the dog is not; leaving on the dog must not leave its
    // level-up button on the cop.
    Saved({"UNLOCKDOG"}, 1, {{"Cop", 2}});
    LaunchAndOpen();
    EXPECT_FALSE(Shown(up()->bUpgrade.Get()));
    Next();
    ASSERT_TRUE(Shown(up()->bUpgrade.Get()));
    Back();
    Open();
    EXPECT_EQ(up()->currentIndex(), 0);
    EXPECT_FALSE(Shown(up()->bUpgrade.Get()));
    up()->bUpgrade->gameObject()->SetActive(true);   // even if it were pressed
    // The ad plays to its end as in the level-up test, and the level still has to stay at 2.
    Watch(up()->bUpgrade.Get());
    EXPECT_EQ(data()->GetUnitLvel("Cop"), 2);
}

TEST_F(MenuUpgradeTest, AStoredLevelPastTwoShowsNoLevelUp) {
    Saved({}, 0, {{"Cop", 3}});
    LaunchAndOpen();
    // The button must be hidden for 2 and everything above. A comparison with exactly 2 would
    // offer a level-up here.
    EXPECT_FALSE(Shown(up()->bUpgrade.Get()));
    EXPECT_TRUE(cap(0)->baseAbility->activeSelf()) << "an unknown level changes no part";
    EXPECT_FALSE(cap(0)->upgrade_1->activeSelf());
}

TEST_F(MenuUpgradeTest, SetStatsFillsTheBarsAndPreviewsForTheSavedLevel) {
    Launch();
    Open();
    eng().Frame();   // past the screen's first frame, which draws the cop
    Capsule* dog = cap(1);
    const Vector3 base(dog->speed, dog->health, dog->power);
    // The bars hold what the unit has now, the previews what the next level would give, as full
    // values from the base and not as differences. At level 1 the bar ends at base plus the first
    // addition and the preview at base plus the second. A locked or fully levelled unit has
    // nothing to preview, so its previews are 0.
    struct Case {
        const char* name;
        bool unlocked;
        int level;
        Vector3 bars, previews;
        const char* line;
    } cases[] = {
        {"locked, level 0", false, 0, base, Vector3(0.f), "Case 0"},
        {"unlocked, level 0", true, 0, base, base + dog->upgradeStats_1, "Case 0"},
        {"level 1", true, 1, base + dog->upgradeStats_1, base + dog->upgradeStats_2, "Case 1"},
        {"level 2: the second addition is from the base", true, 2, base + dog->upgradeStats_2, Vector3(0.f), "Case 2"},
    };
    auto fills = [](const engine::Ref<engine::Image>& a, const engine::Ref<engine::Image>& b, const engine::Ref<engine::Image>& c) {
        return Vector3(a->fillAmount(), b->fillAmount(), c->fillAmount());
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on the capsule directly, so that no ad is needed for each case.
        dog->unlocked = c.unlocked;
        data()->UpgradeUnit("Dog", c.level);
        const float before = up()->barFillerHealth->fillAmount();
        engine::LogCapture log;
        dog->SetStats();
        EXPECT_TRUE(log.Contains(c.line));
        eng().Advance(0.1);
        // The bars start where the previous case left them. Going from locked to unlocked at level
        // 0 does not move them, so the check for a fill in progress applies only when there is a
        // distance to cover.
        if (std::fabs(before - c.bars.y) > 0.01f) {
            float now = up()->barFillerHealth->fillAmount();
            EXPECT_GT(std::fabs(now - before), 0.f) << "on its way";
            EXPECT_GT(std::fabs(now - c.bars.y), 0.005f) << "not there before 0.25 s";
        }
        eng().Advance(0.16);   // 0.25 s and a frame
        Vector3 bars = fills(up()->barFillerSpeed, up()->barFillerHealth, up()->barFillerPower);
        Vector3 previews = fills(up()->addedSpeed, up()->addedHealth, up()->addedPower);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(bars[k], c.bars[k], 1e-4) << k;
            EXPECT_NEAR(previews[k], c.previews[k], 1e-4) << k;
        }
        // The previews blink between opaque and clear, 0.25 s a way.
        float lo = 1, hi = 0;
        // Forty frames are about 0.67 s, more than the 0.5 s of a full blink there and back, so
        // both ends are seen wherever the blink starts.
        for (int f = 0; f < 40; ++f) {
            eng().Frame();
            lo = std::min(lo, up()->addedHealth->color.a);
            hi = std::max(hi, up()->addedHealth->color.a);
        }
        EXPECT_LT(lo, 0.1f);
        EXPECT_GT(hi, 0.9f);
    }
    // A level outside 0 to 2 leaves the bars as they are, the previews still blinking.
    data()->UpgradeUnit("Dog", 7);
    engine::LogCapture log;
    dog->SetStats();
    eng().Advance(0.3);
    EXPECT_FALSE(log.ContainsSubstring("Case"));
    // The last case left the bars at level 2, so those values have to remain.
    EXPECT_NEAR(up()->barFillerSpeed->fillAmount(), dog->speed + dog->upgradeStats_2.x, 1e-4);
    EXPECT_TRUE(engine::Tweens::IsTweening(up()->addedSpeed.Get()));
}

TEST_F(MenuUpgradeTest, SetPropsShowsTheLevelsPartsAndTheNextPicture) {
    Launch();
    Capsule* c = cap(2);
    engine::Image* icon = up()->upgradeIcon.Get();
    // SetProps takes the level as an argument, so the parts can be tried on the shield without
    // unlocking it or saving anything.
    c->SetProps(1);
    EXPECT_FALSE(c->baseAbility->activeSelf());
    EXPECT_TRUE(c->upgrade_1->activeSelf());
    EXPECT_FALSE(c->upgrade_2->activeSelf());
    EXPECT_EQ(icon->sprite, c->upgrade_2Sprite);
    c->SetProps(2);
    EXPECT_TRUE(c->upgrade_2->activeSelf());
    EXPECT_EQ(icon->sprite, c->upgrade_2Sprite) << "level 2 leaves the picture";

    // Without a base part, level 0 only changes the picture.
    engine::GameObject* base = c->baseAbility.Get();
    base->SetActive(false);
    // Only the capsule's reference is dropped. The object stays in the scene and is watched
    // through the raw pointer: it was switched off above, and level 0 would switch it on again if
    // it could still reach it. The two upgrade parts remain on from level 2.
    c->baseAbility.Reset();
    c->SetProps(0);
    EXPECT_FALSE(base->activeSelf());
    EXPECT_TRUE(c->upgrade_1->activeSelf());
    EXPECT_TRUE(c->upgrade_2->activeSelf());
    EXPECT_EQ(icon->sprite, c->upgrade_1Sprite);
    c->SetProps(5);
    EXPECT_EQ(icon->sprite, c->upgrade_1Sprite);
    EXPECT_EQ(Capsule::SetAplha(engine::Color(0.2f, 0.3f, 0.4f, 0.f)), engine::Color(0.2f, 0.3f, 0.4f, 1.f));
}

TEST_F(MenuUpgradeTest, TenOpeningsPulseEachBadgeAndBlinkEachPreviewOnce) {
    Saved({"UNLOCKDOG"}, 1);
    LaunchAndOpen();
    engine::Transform* badges[2] = {up()->unlockIcon->transform(), up()->buttonUpgradeAdsIcon->transform()};
    const Vector3 rest[2] = {Vector3(1.f), Vector3(1.f)};   // the template's scale
    for (int i = 0; i < 10; ++i) {
        // The waits run through 0, 0.13 and 0.26 s, so the screen is closed at different points of
        // the pulse. A pulse restarted from the scale it was caught at would creep upwards with
        // each opening.
        eng().Advance(0.13 * (i % 3));   // caught mid-pulse
        Back();
        Open();
    }
    Next();   // the dog: the level-up badge is shown
    Tap(up()->bPrevious.Get());
    eng().Advance(0.3);
    for (int b = 0; b < 2; ++b) {
        float lo = 1e9f, hi = -1e9f;
        for (int f = 0; f < 70; ++f) {
            eng().Frame();
            lo = std::min(lo, badges[b]->localScale().x);
            hi = std::max(hi, badges[b]->localScale().x);
        }
        EXPECT_GE(lo, rest[b].x - 1e-4f) << b;
        EXPECT_LE(hi, rest[b].x + 0.25f + 1e-4f) << b;
        EXPECT_GT(hi - lo, 0.2f) << "still pulsing " << b;
    }
    EXPECT_FLOAT_EQ(camX(), cap(0)->offset);
    eng().Advance(0.5);   // the bar fills are over
    // One tween per object after eleven openings: each opening has to replace the endless blink or
    // pulse instead of adding another.
    for (engine::Image* p : {up()->addedSpeed.Get(), up()->addedHealth.Get(), up()->addedPower.Get()}) EXPECT_EQ(KillCount(p), 1);
    for (engine::Transform* b : badges) EXPECT_EQ(KillCount(b), 1);
}

TEST_F(MenuUpgradeTest, BackHidesTheScreenAndTheShowcaseAndShowsHome) {
    LaunchAndOpen();
    EXPECT_TRUE(Shown(up()));
    EXPECT_TRUE(showcase()->activeSelf());
    EXPECT_FALSE(Shown(menuHome()));
    Back();
    EXPECT_FALSE(up()->gameObject()->activeSelf());
    EXPECT_FALSE(showcase()->activeSelf());
    EXPECT_TRUE(Shown(menuHome()));
    // The upgrade screen is not a game state of its own, so the state reads Home before and after.
    EXPECT_EQ(game()->state(), States::Home);
}

TEST_F(MenuUpgradeTest, WithTheTeamVariantOffTheTeamStepsDoNothing) {
    LaunchAndOpen();
    ASSERT_FALSE(game()->AbTeamUpgrade());
    up()->IDSlot = {-1, -1, -1};
    up()->CheckTeam();
    EXPECT_TRUE(Shown(up()->bBack.Get())) << "the way back stays";
    engine::GameObject* avatar = engine::World::Current()->CreateObject("Avatar");
    auto* bt = avatar->AddComponent<BTeamUpgrade>();
    bt->ID = 0;
    up()->IDSlot = {0, -1, -1};
    up()->ChangeTeam(bt);
    EXPECT_EQ(up()->IDSlot[0], 0);
    // The unlock button of an available unit places nobody.
    up()->bUnlock->SetInteractable(true);
    // The button is enabled by force because the cop's is normally refused. The press must then
    // neither change the label nor request an ad.
    ASSERT_TRUE(Tap(up()->bUnlock.Get()));
    EXPECT_EQ(up()->tUnlock->text, "MAXED !");
    EXPECT_FALSE(sdk::MediationSdk::IsShowingAd());
}

} // namespace
