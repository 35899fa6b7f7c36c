// The chest room: when Play opens it, where the chests stand, what each
// opening does, leaving it, and the rewards the chests show.
#include "engine/anim/animator.h"
#include "engine/camera/camera_brain.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "game/cam.h"
#include "progression/chest_manager.h"
#include "progression/reward.h"
#include "progression_fixture.h"

using namespace progression_test;
using engine::Vector3;

namespace {

// Plays levels until the chest room is due, then checks its opening, its chests, their rewards and
// the way out. OpenRoom is the usual start: two won levels, then a press on Play, which shows the
// room instead of starting the level. The first chest opened is free and later ones go through a
// rewarded ad, so the order of Open calls matters in these tests. The third opening shows the
// unique reward. The Next button clears the room and leads home, where Play works as usual again.
class ChestRoomTest : public ProgressionTest {
public:
    ChestManager* room() { return ChestManager::Instance(); }
    RewardController* controller() { return world().Find("ChestRoom/Rewards/Controller")->GetComponent<RewardController>(); }
    engine::Transform* camera() { return QXBehaviour::CAM->qxCamera->transform(); }
    bool RoomOpen() { return room()->canvas()->activeSelf(); }
    // Home after a level played out; the bonus offer, if any, declined at once.
    void LevelThenHome(States end) {
        PlayOut(end);
        // Hidden directly and not through the decline button, so no interstitial comes between;
        // Play has to be back for PressPlay.
        if (Shown(offer())) offer()->Hide();
        eng().Frame();
    }
    void PressPlay() {
        ASSERT_TRUE(Shown(playButton()));
        ASSERT_TRUE(Tap(menuHome()->bPlay.Get()));
        // Play may go through an ad first, so the result is judged after that has closed.
        UntilAdClosed();
    }
    // A room after two won levels.
    void OpenRoom() {
        Launch();
        UntilAdsLoaded();
        LevelThenHome(States::Win);
        LevelThenHome(States::Win);
        PressPlay();
        ASSERT_TRUE(RoomOpen());
    }
    UI_ChestButton* ButtonOf(int i) { return room()->buttons()[i].Get(); }
    Chest* ChestOf(int i) { return room()->chests()[i]->GetComponent<Chest>(); }
    // Raises the click event itself instead of tapping the screen, so a test can press a button
    // that a finger could no longer reach, such as one under an ad.
    void Open(int i) { ButtonOf(i)->OnClick.Raise(); }
    std::string NextText() { return room()->_nextText->text; }
    float NextAlpha() { return room()->_nextButton->GetComponent<engine::Image>()->color.a; }
};

TEST_F(ChestRoomTest, PlayOpensTheRoomAfterEverySecondWonLevel) {
    Launch();
    UntilAdsLoaded();
    std::vector<bool> rooms;
    // Win, lose, win: the room; then win, win: the room again.
    for (States end : {States::Win, States::Lose, States::Win, States::Win, States::Win}) {
        LevelThenHome(end);
        // A room still open from the round before would spoil the later rounds, so the loop stops
        // here.
        if (RoomOpen()) {
            ADD_FAILURE() << "left open";
            break;
        }
        PressPlay();
        rooms.push_back(RoomOpen());
        if (RoomOpen()) {
            EXPECT_EQ(game()->state(), States::Home) << "the room does not start the level";
            EXPECT_EQ(room()->chests().size(), 3u);
            EXPECT_EQ(room()->buttons().size(), 3u);
            EXPECT_FALSE(Shown(menuHome())) << "the room takes the home screen's place";
            ASSERT_TRUE(Tap(room()->_nextButton.Get()));
            UntilAdClosed();
            EXPECT_FALSE(RoomOpen());
            EXPECT_TRUE(Shown(menuHome()));
            // The room was just shown, so this second press finds none due and starts the level.
            PressPlay();
        }
        EXPECT_EQ(game()->state(), States::Playing) << "Play starts the level when no room is due";
        eng().Frames(5);
        EXPECT_EQ(game()->state(), States::Playing) << "and it stays there";
    }
    // Wins are what count: the loss leaves the tally at one, the next win makes two and opens the
    // room, and the last two wins open it again.
    EXPECT_EQ(rooms, (std::vector<bool>{false, false, true, false, true}));
}

TEST_F(ChestRoomTest, TheChestsStandInARowBeforeTheRaisedCamera) {
    Launch();
    // The camera's pose at scene load, before the rig takes it.
    auto rig = engine::Resources::Load<engine::Template>("Cam/CameraRig");
    ASSERT_TRUE(rig);
    auto& pose = rig->json["children"][0]["transform"];
    Vector3 p0(pose["position"][0], pose["position"][1], pose["position"][2]);
    engine::Quaternion q0 = engine::math::Euler(pose["rotation"][0], pose["rotation"][1], pose["rotation"][2]);
    UntilAdsLoaded();
    LevelThenHome(States::Win);
    LevelThenHome(States::Win);
    PressPlay();
    ASSERT_TRUE(RoomOpen());
    // The pose the camera had at scene load, raised by 10; the rig leaves it there.
    eng().Frames(10);
    EXPECT_LT(glm::length(camera()->position() - (p0 + Vector3(0, 10, 0))), 1e-3f);
    EXPECT_LT(engine::math::Angle(camera()->rotation(), q0), 1e-2f);
    Vector3 f = camera()->forward(), r = camera()->right(), p = camera()->position();
    const float offsets[] = {-2.5f, 0.f, 2.5f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        engine::Transform* c = room()->chests()[i]->transform();
        // The forward vector is flattened but not normalised, so the 14 shrinks as the camera
        // tilts: with a forward of (0, -0.6, 0.8) the chests stand 11.2 away. They are 2.5 apart
        // along the camera's right and 1 below it.
        Vector3 want = p + Vector3(f.x, 0, f.z) * 14.f + r * offsets[i] - Vector3(0, 1, 0);
        EXPECT_LT(glm::length(c->position() - want), 1e-3f);
        // The facing, unlike the distance, is normalised, so the chests stand upright however far
        // the camera looks down.
        EXPECT_LT(glm::length(c->forward() - glm::normalize(Vector3(-f.x, 0, -f.z))), 1e-3f) << "facing the camera";
        EXPECT_EQ(c->parent(), room()->transform());
        // In front of the camera and on screen.
        Vector3 s = QXBehaviour::CAM->qxCamera->WorldToViewportPoint(c->position());
        EXPECT_GT(s.z, 0);
        EXPECT_GT(s.x, 0);
        EXPECT_LT(s.x, 1);
        EXPECT_GT(s.y, 0);
        EXPECT_LT(s.y, 1);
    }
}

TEST_F(ChestRoomTest, TheFirstChestIsFreeTheOthersCostARewardedAd) {
    OpenRoom();
    int last = 0, rewards = 0;
    room()->OnShowLastReward.Add([&](Chest*) { ++last; });
    room()->OnShowReward.Add([&](Chest*) { ++rewards; });
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ButtonOf(i)->_videoImage->enabled()) << "no badge before the free chest";
    EXPECT_EQ(NextText(), "NO THANKS");
    EXPECT_FLOAT_EQ(NextAlpha(), 0);

    Open(0);
    EXPECT_FALSE(sdk::MediationSdk::IsShowingAd());
    EXPECT_TRUE(ChestOf(0)->opened);
    // An opened chest's button is hidden through its first child; the button object itself stays
    // and can still be asked.
    EXPECT_FALSE(ButtonOf(0)->transform()->GetChild(0)->gameObject()->activeSelf());
    EXPECT_TRUE(ButtonOf(1)->_videoImage->enabled());
    EXPECT_TRUE(ButtonOf(2)->_videoImage->enabled());

    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(NextText(), "NO THANKS");
        // A real tap this time, which also proves that the button can be reached on screen. The ad
        // must be showing before the test waits for it to close.
        ASSERT_TRUE(Tap(ButtonOf(i)->button()));
        ASSERT_TRUE(sdk::MediationSdk::IsShowingAd());
        UntilAdClosed();
        EXPECT_TRUE(ChestOf(i)->opened);
        // Gives the room half a second to settle before the label is read or the next chest is
        // tapped.
        eng().Advance(0.5);
    }
    EXPECT_EQ(NextText(), "NEXT");
    EXPECT_FLOAT_EQ(NextAlpha(), 1);
    EXPECT_EQ(room()->currentOpenCount(), 3);
    // The scene's controller holds a unique reward: the hidden item is on.
    EXPECT_TRUE(room()->useHiddenItem());
    // Three openings raise three events: two ordinary ones through OnShowReward and the last
    // through OnShowLastReward, never both for the same chest.
    EXPECT_EQ(last, 1) << "the third opening is the hidden item's";
    EXPECT_EQ(rewards, 2);
}

TEST_F(ChestRoomTest, AChestOpensOnceWhateverIsTapped) {
    OpenRoom();
    int shown = 0;
    room()->OnShowReward.Add([&](Chest*) { ++shown; });
    Open(0);
    Open(0);   // a double tap
    EXPECT_EQ(room()->currentOpenCount(), 1);
    Open(1);
    ASSERT_TRUE(sdk::MediationSdk::IsShowingAd());
    // The chest is not open yet but waits for its ad, so the second press must be ignored.
    // Otherwise the count below would be 3 instead of 2.
    Open(1);   // while its ad plays
    UntilAdClosed();
    EXPECT_EQ(room()->currentOpenCount(), 2);
    EXPECT_EQ(shown, 2);
}

TEST_F(ChestRoomTest, AFailedAdLeavesTheChestClosed) {
    Launch({{"rewarded", {{"fill", false}}}});
    UntilAdsLoaded();
    LevelThenHome(States::Win);
    LevelThenHome(States::Win);
    PressPlay();
    // Uses up the free opening, so that the next chest needs the ad that cannot be filled.
    Open(0);
    Open(1);
    EXPECT_FALSE(ChestOf(1)->opened);
    EXPECT_FALSE(ChestOf(1)->pending) << "it can be tried again";
    // The button stays visible, so the player can still press it.
    EXPECT_TRUE(ButtonOf(1)->transform()->GetChild(0)->gameObject()->activeSelf());
}

TEST_F(ChestRoomTest, WithNoRewardLeftTheButtonsGoAndNextShows) {
    OpenRoom();
    // Emptied after the room has opened, because a room with no rewards would not open in the
    // first place.
    controller()->_rewards.clear();
    Open(0);
    eng().Frame();
    EXPECT_TRUE(room()->buttons().empty());
    EXPECT_EQ(NextText(), "NEXT");
    EXPECT_FLOAT_EQ(NextAlpha(), 1);
    EXPECT_FALSE(room()->CanShowReward());
}

TEST_F(ChestRoomTest, LeavingClearsTheRoom) {
    OpenRoom();
    Open(0);
    // A copy, since the room empties its own list on leaving. A Ref turns false once its object is
    // destroyed, which is what the loop below checks.
    std::vector<engine::Ref<engine::GameObject>> chests = room()->chests();
    // Armed before the tap, so that leaving goes through an ad and the room can be seen waiting
    // behind it.
    ArmInterstitial();
    ASSERT_TRUE(Tap(room()->_nextButton.Get()));
    EXPECT_TRUE(sdk::MediationSdk::IsShowingAd());
    EXPECT_TRUE(RoomOpen()) << "through the interstitial";
    UntilAdClosed();
    eng().Frame();
    EXPECT_FALSE(RoomOpen());
    EXPECT_TRUE(room()->chests().empty());
    EXPECT_TRUE(room()->buttons().empty());
    EXPECT_EQ(room()->currentOpenCount(), 0);
    for (auto& c : chests) EXPECT_FALSE(c) << "destroyed";
    EXPECT_EQ(game()->state(), States::Home);
    EXPECT_TRUE(Shown(menuHome()));
    // The room holds the camera still while it is open; with the brain left disabled, the next
    // level would play with a camera that does not follow.
    EXPECT_TRUE(QXBehaviour::CAM->qxCamera->GetComponent<engine::CameraBrain>()->enabled()) << "the rig has the camera again";
    PressPlay();
    EXPECT_EQ(game()->state(), States::Playing);
}

TEST_F(ChestRoomTest, AnOpenedChestPopsItsRewardHalfASecondAfterItsLidOpens) {
    OpenRoom();
    Open(0);
    Chest* c = ChestOf(0);
    engine::GameObject* box = c->_rewardContainer.Get();
    // The container is active from the start and merely scaled to 0, so activeSelf alone does not
    // say whether the reward can be seen.
    ASSERT_TRUE(box->activeSelf());
    EXPECT_FLOAT_EQ(box->transform()->localScale().x, 0);
    std::string title = c->_text->text;
    // The draw is random, so either ordinary reward will do, but the unique one must not come from
    // a first chest.
    EXPECT_TRUE(title == "100 COINS" || title == "A STAR") << title;
    EXPECT_TRUE(c->_image->sprite);
    eng().Advance(0.45);
    EXPECT_FLOAT_EQ(box->transform()->localScale().x, 0) << "waits 0.5 s";
    float peak = 0;
    // Thirty frames cover the whole pop, which overshoots to 1.2 and settles at 1. Sampling once a
    // frame can miss the exact peak, hence the tolerance.
    for (int i = 0; i < 30; ++i) {
        eng().Frame();
        peak = std::max(peak, box->transform()->localScale().x);
    }
    EXPECT_NEAR(peak, 1.2f, 0.03f);
    EXPECT_FLOAT_EQ(box->transform()->localScale().x, 1.f);
}

TEST_F(ChestRoomTest, TheLastChestShowsTheUniqueRewardAndTheItemPulsesFromTheSetUp) {
    OpenRoom();
    engine::Transform* item = room()->_itemImage->transform();
    EXPECT_TRUE(room()->_itemImage->enabled());
    // Both start outside the range expected of the pulse, 1 to 1.3, so the first frame replaces
    // them.
    float lo = 2, hi = 0;
    for (int i = 0; i < 90; ++i) {
        eng().Frame();
        lo = std::min(lo, item->localScale().x);
        hi = std::max(hi, item->localScale().x);
    }
    EXPECT_NEAR(lo, 1.f, 0.01f);
    EXPECT_GT(hi, 1.2f);
    EXPECT_LE(hi, 1.3f + 1e-4f);
    // Enabled again: one pulse, not two stacked.
    room()->EnableItem(true);
    eng().Advance(0.6);
    // KillCount tells how many animations it ended on the item. A second pulse stacked on the
    // first would make it 2.
    EXPECT_EQ(KillCount(item), 1);

    // Starts with chest 2 to show that the free opening and the unique reward follow the order of
    // opening, not the place in the row. Chest 1 is opened last and holds the gem.
    for (int i : {2, 0, 1}) {
        if (i != 2) {
            ASSERT_TRUE(Tap(ButtonOf(i)->button()));
            UntilAdClosed();
            eng().Advance(0.5);
        } else {
            Open(i);
        }
    }
    EXPECT_EQ(ChestOf(1)->_text->text, "SECRET GEM") << "the third chest opened holds it";
}

TEST_F(ChestRoomTest, EmptyRewardsNeverOpenTheRoom) {
    Launch();
    UntilAdsLoaded();
    engine::GameObject* go = Spawn({{"name", "Empty"}, {"components", {{{"type", "RewardController"}}}}});
    // The spawned controller has no rewards, and after its first frame the room has nothing to
    // give although the scene's own controller is still there.
    eng().Frame();
    ASSERT_NE(go->GetComponent<RewardController>(), nullptr);
    EXPECT_FALSE(room()->CanShowReward());
    LevelThenHome(States::Win);
    LevelThenHome(States::Win);
    PressPlay();
    EXPECT_FALSE(RoomOpen());
    // Two wins would normally bring the room; with nothing to show, Play starts the level at once.
    EXPECT_EQ(game()->state(), States::Playing);
}

TEST_F(ChestRoomTest, ARewardControllerWithoutARoomDoesNothing) {
    Launch();
    // Destroyed immediately, so that the room is already gone when the controller below comes up.
    engine::DestroyImmediate(world().Find("ChestRoom"));
    ASSERT_EQ(ChestManager::Instance(), nullptr);
    // Starts before the spawn, because the message may come as early as the controller's own
    // start.
    engine::LogCapture cap;
    Spawn({{"name", "Lonely"}, {"components", {{{"type", "RewardController"}}}}});
    eng().Frame();
    EXPECT_TRUE(cap.Contains("RewardController: no chest room in the scene; it gives nothing"));
}

} // namespace
