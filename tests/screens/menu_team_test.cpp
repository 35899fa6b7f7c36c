// The team screen of the shipped scene: cards unlocked by the saved level or a
// rewarded ad (scripted in the mediation stand-in), and cards dragged into the
// team slots through the event system.
#include <functional>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "engine/ui/canvas.h"
#include "kit/a_data_manager.h"
#include "screens/menu_team.h"
#include "screens_fixture.h"

using namespace screens_test;
using engine::Color;
using engine::Input;
using engine::Vector2;
using engine::Vector3;

namespace {

// Cards in the screen's order.
enum Card { kCop, kDog, kShield, kBear, kGoose, kGiant };
// Indexed by Card, so both must keep the same order. It differs from the in-game bar's order,
// where the giant comes third.
const char* const kKeys[6] = {"COPUNLOCK", "TEAMDOG", "TEAMSHIELD", "TEAMBEAR", "TEAMGOOSE", "TEAMGIANT"};

class MenuTeamTest : public ScreensTest {
public:
    // A launch at a saved level, with the rewarded ad's answer scripted.
    Game* LaunchAt(int level, bool reward = true) {
        // Level 1 is launched without writing anything, as on a new install. Other levels are
        // saved in a short run of their own before the real launch reads them.
        if (level != 1) {
            Start();
            ADataManager::SetInt("LEVEL", level);
            Stop();
        }
        return Launch({{"rewarded", {{"reward", reward}}}});
    }
    MenuTeam* team() { return menuHome()->menuTeam.Get(); }
    MenuTeamUnit* card(int i) { return team()->AllButton[i].Get(); }
    engine::RectTransform* slot(int i) { return team()->slot[i].Get(); }
    MenuTeamUnit* held(int i) { return team()->slotAvailable[i].Get(); }
    // The stored name has a "1" at its end: "TEAMDOG" is read from "TEAMDOG1". A missing key reads
    // as 0 too, so tests that care about a key never being written ask HasKey instead.
    static int StoredKey(const char* key) { return engine::Prefs::GetInt(std::string(key) + "1", 0); }

    // The Team button, then the screen's first frame.
    void OpenTeam() {
        ASSERT_TRUE(Tap(menuHome()->bTeam.Get()));
        eng().Frame();
        ASSERT_TRUE(Shown(team()));
    }

    static Vector2 WorldOf(const engine::Component* c) { return Vector2(c->transform()->position()); }
    // Pointer input takes screen coordinates, while the slots and cards give world positions, so
    // every target goes through this conversion.
    static Vector2 TopLeft(const Vector2& world) { return engine::ui::WorldToScreen(Vector3(world, 0.f)); }

    // Finger down on the card, four moves to `toWorld` (one a frame; out and
    // back when it is where the card is), and up unless `hold`.
    void Drag(MenuTeamUnit* c, const Vector2& toWorld, bool hold = false) {
        // Where the finger goes down. The card's centre is looked up at each call because an
        // earlier drop may have moved the card.
        Vector2 from;
        ASSERT_TRUE(engine::ui::ScreenCenterOf(c->gameObject(), from));
        Vector2 to = TopLeft(toWorld);
        Input::PointerDown(from.x, from.y);
        eng().Frame();
        std::vector<Vector2> path;
        // A card dropped on the slot it already sits in would give a path with almost no movement,
        // and no drag would begin. The extra point 150 pixels away makes it a real drag.
        if (glm::length(to - from) < 20.f) path.push_back(from + Vector2(0.f, 150.f));   // out and back
        // Quarter steps: from x = 100 to x = 300 the finger passes 150, 200, 250 and 300.
        for (int i = 1; i <= 4; ++i) path.push_back(from + (to - from) * (static_cast<float>(i) / 4.f));
        for (const Vector2& p : path) {
            Input::PointerMove(p.x, p.y);
            eng().Frame();
        }
        // The pointer is still down on return, so the caller must send the PointerUp itself.
        if (hold) return;
        Input::PointerUp(to.x, to.y);
        eng().Frame();
    }
    void DropOnSlot(MenuTeamUnit* c, int i) { Drag(c, WorldOf(slot(i))); }

    bool InPool(MenuTeamUnit* c) { return c->transform()->parent() == team()->characterBox->transform(); }
    bool BackShown() { return Shown(team()->bBack.Get()); }
    // Looks at the image's own active flag only, not at its parents, and counts an unset image as
    // not shown. Declaring it hides the base class's Shown, which the using line below brings
    // back.
    static bool Shown(const engine::Ref<engine::Image>& img) { return img && img->gameObject()->activeSelf(); }
    using ScreensTest::Shown;
};

TEST_F(MenuTeamTest, EveryReturnHomeUnlocksTheCardsTheSavedLevelAllows) {
    struct Case {
        int level;
        bool dog, shield, bear;
    } cases[] = {{1, false, false, false}, {2, true, false, false}, {5, true, true, false}, {7, true, true, true}};
    // The levels show where each card opens: the dog at 2, the shield by 5 and the bear by 7. The
    // data is cleared each time because an unlock from one row would carry over to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE("saved level " + std::to_string(c.level));
        FreshData();
        LaunchAt(c.level);
        EXPECT_EQ(StoredKey("TEAMDOG"), c.dog ? 1 : 0);
        EXPECT_EQ(StoredKey("TEAMSHIELD"), c.shield ? 1 : 0);
        EXPECT_EQ(StoredKey("TEAMBEAR"), c.bear ? 1 : 0);
        EXPECT_EQ(StoredKey("TEAMGOOSE"), 0) << "only an ad unlocks the goose";
        EXPECT_EQ(StoredKey("TEAMGIANT"), 0) << "only an ad unlocks the giant";
        OpenTeam();
        // In Card order. The cop is open at every level, and no saved level opens the goose or the
        // giant.
        const bool unlocked[6] = {true, c.dog, c.shield, c.bear, false, false};
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(kKeys[i]);
            EXPECT_EQ(card(i)->canMove, unlocked[i]);
            EXPECT_EQ(Shown(card(i)->Lock), !unlocked[i]);
            EXPECT_EQ(Shown(card(i)->Ads), !unlocked[i]);
        }
        // Banners on cards 1 to 3 until they unlock; none on the others.
        EXPECT_EQ(Shown(card(kDog)->BannerLevel), !c.dog);
        EXPECT_EQ(Shown(card(kBear)->BannerLevel), !c.bear);
        EXPECT_FALSE(Shown(card(kGoose)->BannerLevel));
    }

    // Level 2 reached while playing: the next return home unlocks the dog.
    FreshData();
    LaunchAt(1);
    Play();
    // Only the saved number changes here; the unlock must come from the state change below,
    // without a new launch.
    ADataManager::SetInt("LEVEL", 2);
    game()->SetState(States::Home);
    EXPECT_EQ(StoredKey("TEAMDOG"), 1);
    EXPECT_TRUE(card(kDog)->canMove);
    EXPECT_FALSE(engine::Prefs::HasKey("COPUNLOCK1")) << "the cop's key is never written";
}

TEST_F(MenuTeamTest, ALockedCardDoesNotMoveAndAPressAsksForARewardedAd) {
    for (bool reward : {true, false}) {
        SCOPED_TRACE(reward ? "ad rewarded" : "ad not rewarded");
        FreshData();
        LaunchAt(1, reward);
        OpenTeam();
        eng().Advance(0.5);   // the rewarded ad has loaded
        ASSERT_TRUE(ads()->IsRewardedAdReady());
        MenuTeamUnit* dog = card(kDog);
        EXPECT_TRUE(Shown(dog->Ads));
        EXPECT_TRUE(Shown(dog->Lock));
        EXPECT_TRUE(Shown(dog->BannerLevel));

        // Dragged toward a slot: the pointer-down asks for the ad, nothing moves or plays.
        Vector3 before = dog->transform()->position();
        // Without a reward the same drag is refused as well, so both rows check that a locked card
        // stays where it is.
        Drag(dog, WorldOf(slot(0)));
        EXPECT_EQ(dog->transform()->position(), before);
        EXPECT_EQ(held(0), nullptr);
        // The two counts are added because neither can be negative: a sum of 0 means that neither
        // sound was played.
        EXPECT_EQ(PlaysOf("WeaponReady") + PlaysOf("PickupCops"), 0);
        EXPECT_TRUE(sdk::MediationSdk::IsShowingAd()) << "the press asked for the ad";
        UntilAdClosed();
        eng().Frame();

        EXPECT_EQ(StoredKey("TEAMDOG"), reward ? 1 : 0);
        // One reward must change everything together: the stored key, the right to move, the lock,
        // the badge and the banner. Without the reward all of them stay as they were.
        EXPECT_EQ(dog->canMove, reward);
        EXPECT_EQ(Shown(dog->Ads), !reward);
        EXPECT_EQ(Shown(dog->Lock), !reward);
        EXPECT_EQ(Shown(dog->BannerLevel), !reward);
        if (reward) {
            DropOnSlot(dog, 0);
            EXPECT_EQ(held(0), dog) << "an unlocked card is draggable";
        }
    }

    // The cop card: unlocked from its first frame; a press asks for nothing.
    FreshData();
    LaunchAt(1);
    OpenTeam();
    eng().Advance(0.5);
    MenuTeamUnit* cop = card(kCop);
    EXPECT_TRUE(cop->canMove);
    EXPECT_FALSE(Shown(cop->Lock));
    EXPECT_FALSE(Shown(cop->Ads));
    EXPECT_FALSE(Shown(cop->BannerLevel));
    ASSERT_TRUE(Tap(cop));
    EXPECT_FALSE(sdk::MediationSdk::IsShowingAd());
    EXPECT_FALSE(engine::Prefs::HasKey("COPUNLOCK1"));
}

TEST_F(MenuTeamTest, ACardCloserThan250ReferenceUnitsLightsASlot) {
    LaunchAt(1);
    engine::ui::SetScreenSize(1248, 2688);   // one pixel per reference unit
    eng().Frame();
    OpenTeam();
    MenuTeamUnit* cop = card(kCop);
    Vector2 centre = WorldOf(slot(1));
    // Straight below the slot: its neighbours stay far out of reach.
    Drag(cop, centre - Vector2(0.f, 249.f), /*hold=*/true);
    EXPECT_TRUE(team()->slotActive[1]);
    EXPECT_FALSE(team()->slotActive[0]);
    EXPECT_FALSE(team()->slotActive[2]);
    // The slot's colour changes over time rather than at once, so it is read after 0.55 s. The
    // slotActive flag above is already right on the frame of the move.
    eng().Advance(0.55);
    EXPECT_EQ(team()->slotImage[1]->color, Color(0.f, 1.f, 0.f, 0.5f));

    // The finger is still down from the held drag, so this moves the same card one unit further
    // out. 249 lights the slot and 250 does not: the comparison is strict.
    Vector2 at250 = TopLeft(centre - Vector2(0.f, 250.f));
    Input::PointerMove(at250.x, at250.y);
    eng().Frame();
    EXPECT_FALSE(team()->slotActive[1]) << "exactly 250 is out of reach";
    eng().Advance(0.55);
    EXPECT_EQ(team()->slotImage[1]->color, Color(0.f, 0.f, 0.f, 0.36f));
    Input::PointerUp(at250.x, at250.y);
    eng().Frame();
    EXPECT_EQ(held(1), nullptr);
}

TEST_F(MenuTeamTest, DroppingACard) {
    // Each row sets up a line-up, drops one card and lists what every slot must then hold. The
    // rules that hold for any drop are checked in the loop after it.
    struct Case {
        const char* name;
        std::function<void(MenuTeamTest&)> before;   // the line-up before the drop
        int dragged;
        std::function<Vector2(MenuTeamTest&)> to;
        int slots[3];      // card in each slot afterwards, -1 empty
        int inPool;        // a card that must be back in the pool, -1 none
        const char* sound;
    };
    auto none = [](MenuTeamTest&) {};
    auto copInSlot0 = [](MenuTeamTest& t) { t.DropOnSlot(t.card(kCop), 0); };
    // The position is worked out only when the row runs. Each row launches anew, so no slot exists
    // yet when the table is built.
    auto onSlot = [](int i) { return [i](MenuTeamTest& t) { return WorldOf(t.slot(i)); }; };
    const Case cases[] = {
        {"onto an empty slot", none, kCop, onSlot(0), {kCop, -1, -1}, -1, "PickupCops"},
        {"onto a slot holding another card", copInSlot0, kDog, onSlot(0), {kDog, -1, -1}, kCop, "PickupCops"},
        {"from slot 0 to slot 1", copInSlot0, kCop, onSlot(1), {-1, kCop, -1}, -1, "PickupCops"},
        {"away from every slot", copInSlot0, kCop,
         [](MenuTeamTest& t) { return WorldOf(t.team()->characterBox.Get()); }, {-1, -1, -1}, kCop, "WeaponReady"},
        {"between two slots, both lit", none, kCop,
         [](MenuTeamTest& t) { return (WorldOf(t.slot(0)) + WorldOf(t.slot(1))) * 0.5f; }, {kCop, -1, -1}, -1,
         "PickupCops"},
        {"back onto its own slot", copInSlot0, kCop, onSlot(0), {kCop, -1, -1}, -1, "PickupCops"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshData();
        LaunchAt(2);   // the dog is unlocked
        OpenTeam();
        c.before(*this);
        // Taken after the line-up is in place and before the drag moves anything.
        Vector2 to = c.to(*this);
        // The row is picked by its name, so renaming it in the table without changing this text
        // would skip the check that both slots light up. Of two lit slots, the lower index takes
        // the card.
        if (std::string(c.name) == "between two slots, both lit") {
            Drag(card(c.dragged), to, /*hold=*/true);
            EXPECT_TRUE(team()->slotActive[0] && team()->slotActive[1]);
            Input::PointerUp(TopLeft(to).x, TopLeft(to).y);
            eng().Frame();
        } else {
            // Counted after the line-up was made, so the drop that put the cop into slot 0 is not
            // included.
            int soundBefore = PlaysOf(c.sound);
            // A card let go outside the slots plays "WeaponReady" once at the start and once on
            // its return to the pool. "PickupCops" comes only from the drop into a slot.
            Drag(card(c.dragged), to);
            // Begin drag plays "WeaponReady" too.
            EXPECT_EQ(PlaysOf(c.sound) - soundBefore, std::string(c.sound) == "WeaponReady" ? 2 : 1);
        }
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("slot " + std::to_string(i));
            EXPECT_EQ(held(i), c.slots[i] < 0 ? nullptr : card(c.slots[i]));
        }
        if (c.inPool >= 0) {
            EXPECT_TRUE(InPool(card(c.inPool)));
        }
        MenuTeamUnit* dropped = card(c.dragged);
        bool inSlot = held(0) == dropped || held(1) == dropped || held(2) == dropped;
        // Ties the two places together for every row: a card is either under the pool's box or
        // held by a slot, never both and never neither.
        EXPECT_EQ(InPool(dropped), !inSlot) << "a card in a slot is not in the pool, one out of every slot is";
        if (inSlot) {
            int s = held(0) == dropped ? 0 : held(1) == dropped ? 1 : 2;
            EXPECT_EQ(WorldOf(dropped), WorldOf(slot(s))) << "the card sits on its slot";
        }
        EXPECT_EQ(BackShown(), held(0) || held(1) || held(2)) << "back exactly while a slot holds a card";
    }
}

TEST_F(MenuTeamTest, AFourthSlotLightsButNeverTakesACard) {
    LaunchAt(1);
    OpenTeam();
    // A fourth slot below the pool's cards.
    engine::GameObject* extra = engine::World::Current()->CreateObject("TeamSlot3");
    auto* rt = extra->AddComponent<engine::RectTransform>();
    extra->AddComponent<engine::Image>();
    // Placed under the team screen without keeping its world position, so the size and anchored
    // position set next are relative to that screen.
    extra->transform()->SetParent(team()->transform(), false);
    rt->SetSizeDelta({300, 300});
    rt->SetAnchoredPosition({0, -1000});
    eng().Frame();
    MenuTeam* t = team();
    // The four lists are read by the same index, so a new slot needs an entry in each of them: its
    // rect, its image, the card it holds and its lit flag.
    t->slot.emplace_back(rt);
    t->slotImage.emplace_back(extra->GetComponent<engine::Image>());
    t->slotAvailable.emplace_back();
    t->slotActive.push_back(false);

    int readyBefore = PlaysOf("WeaponReady");
    Drag(card(kCop), WorldOf(rt), /*hold=*/true);
    EXPECT_TRUE(t->slotActive[3]);
    Vector2 p = TopLeft(WorldOf(rt));
    Input::PointerUp(p.x, p.y);
    eng().Frame();
    EXPECT_EQ(t->slotAvailable[3].Get(), nullptr);
    EXPECT_TRUE(InPool(card(kCop)));
    // One play when the drag begins and one when the card goes back, the same as for a drop away
    // from all slots, although this slot was lit.
    EXPECT_EQ(PlaysOf("WeaponReady") - readyBefore, 2);
    EXPECT_EQ(PlaysOf("PickupCops"), 0);
    EXPECT_FALSE(BackShown());
}

TEST_F(MenuTeamTest, BackShowsWithATeamAndClosesOnlyTheTeamScreen) {
    LaunchAt(2);
    OpenTeam();
    EXPECT_FALSE(BackShown()) << "empty slots: no way back yet";
    ASSERT_TRUE(Tap(menuHome()->bPlay.Get()));
    EXPECT_EQ(game()->state(), States::Home) << "the screen takes the touches meant for the home screen";
    DropOnSlot(card(kCop), 2);
    EXPECT_TRUE(BackShown());
    DropOnSlot(card(kDog), 1);
    // Takes out one of two cards, so the button must depend on whether any slot is filled, not on
    // the last card moved.
    Drag(card(kCop), WorldOf(team()->characterBox.Get()));
    EXPECT_TRUE(BackShown()) << "the dog is still in slot 1";
    Drag(card(kDog), WorldOf(team()->characterBox.Get()));
    EXPECT_FALSE(BackShown());

    DropOnSlot(card(kDog), 0);
    ASSERT_TRUE(Tap(team()->bBack.Get()));
    EXPECT_FALSE(Shown(team()));
    EXPECT_TRUE(Shown(menuHome()));
    EXPECT_EQ(game()->state(), States::Home);
    // Closing the screen must leave the slots as they are, since the in-game screen gets its
    // line-up from them.
    EXPECT_EQ(held(0), card(kDog)) << "the line-up stays for the run";
}

TEST_F(MenuTeamTest, TheRewardedBadgePulsesThreeTimesThenSettles) {
    LaunchAt(1);
    OpenTeam();
    engine::Transform* badge = card(kGoose)->Ads->transform();
    // Halfway through the first leg, which grows from 1 to 1.5: 1 + 0.5 * 0.25 / 0.5 = 1.25. The
    // next step ends at 1.5 s, the top of the third leg.
    eng().Advance(0.25);
    EXPECT_NEAR(badge->localScale().x, 1.25f, 0.05f);
    eng().Advance(1.25);   // three legs of 0.5 s: up, down, up
    EXPECT_NEAR(badge->localScale().x, 1.5f, 0.05f);
    // At 2.05 s the pulsing is over and the badge must be back at exactly 1, not left at the 1.5
    // where the third leg ended.
    eng().Advance(0.55);
    EXPECT_EQ(badge->localScale(), Vector3(1.f));
}

TEST_F(MenuTeamTest, AtTheWindowSizeEachSlotTakesTheCardDroppedOnIt) {
    // 576 x 1244: the slots lie under 250 pixels apart, but not 250 reference units.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        FreshData();
        LaunchAt(1);
        OpenTeam();
        // Makes sure the test can tell the two units apart. At this size 250 reference units are
        // only about 115 pixels (250 * 576 / 1248), so a reach measured in pixels would light the
        // neighbouring slots too.
        ASSERT_LT(glm::length(WorldOf(slot(1)) - WorldOf(slot(0))), 250.f);
        DropOnSlot(card(kCop), i);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(held(j), j == i ? card(kCop) : nullptr);
            EXPECT_EQ(team()->slotActive[j], j == i) << "only the slot under the card is lit";
        }
    }
}

TEST_F(MenuTeamTest, TheInGameLineUpShowsTheTeamsUnits) {
    // Level 2 is the lowest at which the dog can be dragged, which gives a team of two kinds.
    LaunchAt(2);
    OpenTeam();
    DropOnSlot(card(kDog), 0);
    DropOnSlot(card(kCop), 1);
    MenuGame* g = menuGame();
    ASSERT_EQ(g->menuTeam.Get(), team()) << "the scene gives the in-game screen the team screen";
    // Called directly, without starting a level, so the holders shown below come from the team
    // slots alone.
    g->TeamManagerButton();
    auto holder = [](engine::Ref<engine::Button>& b) { return b->transform()->parent()->parent()->gameObject(); };
    EXPECT_TRUE(holder(g->bAddCop)->activeSelf());
    EXPECT_TRUE(holder(g->bAddDog)->activeSelf());
    // The four kinds left out of the team must be hidden. The holder is again two levels above the
    // button.
    for (auto* b : {&g->bAddShield, &g->bAddBear, &g->bAddGoose, &g->bAddGiant}) EXPECT_FALSE(holder(*b)->activeSelf());
}

} // namespace
