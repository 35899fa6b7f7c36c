// Skins: the tiles' states, the grid, selecting, buying and the random unlock.
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "progression/skin_module.h"
#include "progression_fixture.h"

using namespace progression_test;
using engine::Color;

namespace {

// Opens the two skin menus straight from the scene and works their tiles and buttons with taps.
// The tests compare what a tile shows, meaning its frame colour, lock and select button, with what
// SkinModule holds about unlocked and current skins. Selecting and the random unlock pass through
// an ad, so those tests tap, let the ad close and only then look for the result. A buy is paid
// from the coin wallet instead and leaves the current skin alone.
class SkinTest : public ProgressionTest {
public:
    // Looks for the derived component but returns the base type, so tests that need toUnlock or
    // bUnlock cast the result down again.
    SkinMenu* plainMenu() { return Menu<SMUnlockRandom>("SkinUnlockRandom"); }
    SkinMenu* buyMenu() { return Menu<SkinMenu>("SkinMenu"); }
    // Gives null both when the object is absent and when it lacks the component, so a caller has
    // to check the result.
    template <class T> T* Menu(const std::string& name) {
        engine::GameObject* go = world().Find("Canvas/MenuSkins/" + name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Opens a menu; its grid is built on its first frame.
    SkinMenu* Open(SkinMenu* m) {
        EXPECT_NE(m, nullptr);
        m->Display();
        eng().Frame();
        return m;
    }
    static const std::vector<engine::Ref<Skin>>& Skins() { return SkinModule::Instance()->skins; }
    static Color Frame(SkinButton* b) { return b->iSelect->color; }
    static bool Selectable(SkinButton* b) { return b->bSelect->interactable; }
    static bool Locked(SkinButton* b) { return b->iLock->activeSelf(); }
};

TEST_F(SkinTest, AFreshInstallHasOnlyTheFirstSkinSelectedAndTheOthersLocked) {
    Launch();
    EXPECT_FALSE(Shown(plainMenu())) << "no screen opens the skin menus";
    EXPECT_FALSE(Shown(buyMenu()));
    ASSERT_GE(Skins().size(), 4u);
    SkinMenu* m = Open(plainMenu());
    ASSERT_EQ(m->skinsBtn().size(), Skins().size());
    SkinButton* first = m->skinsBtn()[0].Get();
    EXPECT_EQ(Frame(first), first->colorActive);
    // A select button works only for a skin that is unlocked and not already current, so on a
    // fresh install no tile can be pressed.
    EXPECT_FALSE(Selectable(first));
    EXPECT_FALSE(Locked(first));
    // The unlock flag is stored under "SKIN" followed by the skin's key. Reading with a default of
    // 0 shows that the 1 was really written.
    EXPECT_EQ(engine::Prefs::GetInt("SKIN" + Skins()[0]->key, 0), 1);
    for (size_t i = 1; i < m->skinsBtn().size(); ++i) {
        SkinButton* b = m->skinsBtn()[i].Get();
        EXPECT_TRUE(Locked(b)) << i;
        EXPECT_FALSE(Selectable(b)) << i;
        // White is the frame of a tile that is not current; colorActive marks the current one.
        EXPECT_EQ(Frame(b), Color(1, 1, 1, 1)) << i;
        EXPECT_EQ(b->iSkin->sprite, Skins()[i]->sprite);
    }
}

TEST_F(SkinTest, TheGridHasRowsOfTwo) {
    struct Case { size_t skins; float height; };
    // Each row is 355 high and holds two tiles, the last one possibly just one: 5 skins need 3
    // rows, so 3 x 355 = 1065. No skins means no rows and a height of 0.
    for (Case c : {Case{5, 1065}, Case{4, 710}, Case{1, 355}, Case{0, 0}}) {
        SCOPED_TRACE(c.skins);
        FreshData();
        Launch();
        // The list is cut or padded before the menu opens, because the grid is built from it on
        // the first frame. Padding repeats the first skin, which is enough when only the number of
        // tiles matters.
        auto& skins = SkinModule::Instance()->skins;
        while (skins.size() > c.skins) skins.pop_back();
        while (skins.size() < c.skins) skins.push_back(skins[0]);
        SkinMenu* m = Open(buyMenu());
        EXPECT_FLOAT_EQ(m->_content->sizeDelta.y, c.height);
        // The content sits half its height down, -532.5 for three rows, so position and height
        // have to change together.
        EXPECT_FLOAT_EQ(m->_content->AnchoredPosition().y, -c.height * 0.5f);
        EXPECT_EQ(m->skinsBtn().size(), c.skins);
    }
}

TEST_F(SkinTest, APlainTileSelectsAfterTheInterstitial) {
    Launch();
    UntilAdsLoaded();
    // Unlocked before the menu opens, so the tile is already selectable when the grid is built.
    SkinModule::UnlockSkin(Skins()[2]->key);
    SkinMenu* m = Open(plainMenu());
    SkinButton* old = m->skinsBtn()[0].Get();
    SkinButton* tile = m->skinsBtn()[2].Get();
    ASSERT_TRUE(Selectable(tile));
    // An ad must really come up, since the test looks at the time between the tap and the ad's
    // close.
    ArmInterstitial();
    ASSERT_TRUE(Tap(tile->bSelect.Get()));
    EXPECT_TRUE(sdk::MediationSdk::IsShowingAd());
    EXPECT_EQ(SkinModule::GetCurrentSkinKey(), Skins()[0]->key) << "nothing before the ad closes";
    UntilAdClosed();
    EXPECT_EQ(SkinModule::GetCurrentSkinKey(), Skins()[2]->key);
    EXPECT_EQ(SkinModule::GetSkin(), Skins()[2].Get());
    EXPECT_EQ(Frame(tile), tile->colorActive);
    EXPECT_FALSE(Selectable(tile));
    EXPECT_EQ(Frame(old), Color(1, 1, 1, 1));
    EXPECT_TRUE(Selectable(old));
}

TEST_F(SkinTest, ABuyTakesExactlyItsCostAndDoesNotSelect) {
    // The values are offsets from the cost. For a cost of 100, -1 gives 99 coins, which are
    // refused and kept, and 0 gives 100, which are spent down to 0.
    for (int coins : {-1, 0}) {
        SCOPED_TRACE(coins == 0 ? "exactly the cost" : "one coin short");
        FreshData();
        Launch();
        SkinMenu* m = Open(buyMenu());
        auto* tile = dynamic_cast<BSkinButton*>(m->skinsBtn()[1].Get());
        ASSERT_NE(tile, nullptr);
        int cost = tile->data()->cost;
        ASSERT_GT(cost, 0);
        EXPECT_EQ(tile->tBuy->text, std::to_string(cost));
        CoinModule::AddCoins(cost + coins);
        ASSERT_TRUE(Tap(tile->bBuy.Get()));
        bool bought = coins == 0;
        EXPECT_EQ(CoinModule::Total(), bought ? 0 : cost - 1);
        EXPECT_EQ(SkinModule::IsSkinUnlocked(tile->data()->key), bought);
        EXPECT_EQ(Shown(tile->bBuy.Get()), !bought);
        EXPECT_EQ(Locked(tile), !bought);
        EXPECT_EQ(Selectable(tile), bought);
        EXPECT_EQ(SkinModule::GetCurrentSkinKey(), Skins()[0]->key) << "a buy does not select";
        if (!bought) continue;
        // Mended: the bought tile's select button selects like a plain tile's.
        ASSERT_TRUE(Tap(tile->bSelect.Get()));
        // The selection may have to wait for an ad here too, so the current key is read only after
        // it.
        UntilAdClosed();
        EXPECT_EQ(SkinModule::GetCurrentSkinKey(), tile->data()->key);
        EXPECT_EQ(Frame(tile), tile->colorActive);
    }
}

TEST_F(SkinTest, TheRandomUnlockSelectsAtOnceUntilNothingIsLeft) {
    Launch();
    UntilAdsLoaded();
    auto* m = static_cast<SMUnlockRandom*>(Open(plainMenu()));
    // Starts at 1 because the first skin is unlocked from the beginning; each round then unlocks
    // one more.
    for (size_t n = 1; n < Skins().size(); ++n) {
        SCOPED_TRACE(n);
        // The skin is drawn before the tap, so its key is known in advance and can be compared
        // with what the ad's end unlocks and selects.
        Skin* next = m->toUnlock();
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(SkinModule::IsSkinUnlocked(next->key));
        ASSERT_TRUE(Tap(m->bUnlock.Get()));
        ASSERT_TRUE(sdk::MediationSdk::IsShowingAd());
        UntilAdClosed();
        EXPECT_EQ(SkinModule::GetCurrentSkinKey(), next->key);
        EXPECT_TRUE(SkinModule::IsSkinUnlocked(next->key));
        eng().Advance(0.5);   // the next rewarded ad loads
    }
    EXPECT_EQ(m->toUnlock(), nullptr);
    EXPECT_EQ(SkinModule::GetSkinUnlockedCount(), static_cast<int>(Skins().size()));
    // Mended: nothing left, no ad asked for.
    ASSERT_TRUE(Tap(m->bUnlock.Get()));
    EXPECT_FALSE(sdk::MediationSdk::IsShowingAd());
}

TEST_F(SkinTest, ASkinBoughtWhileTheRewardedAdPlaysIsNotUnlockedTwice) {
    Launch();
    UntilAdsLoaded();
    for (size_t i = 3; i < Skins().size(); ++i) SkinModule::UnlockSkin(Skins()[i]->key);   // two left locked
    auto* m = static_cast<SMUnlockRandom*>(Open(plainMenu()));
    Skin* drawn = m->toUnlock();
    ASSERT_NE(drawn, nullptr);
    // Only indexes 1 and 2 are locked and one of them is drawn, so a new draw has a single
    // possible answer. That makes the random choice predictable.
    Skin* other = drawn == Skins()[1].Get() ? Skins()[2].Get() : Skins()[1].Get();
    ASSERT_TRUE(Tap(m->bUnlock.Get()));
    SkinModule::UnlockSkin(drawn->key);   // bought meanwhile
    UntilAdClosed();
    EXPECT_EQ(SkinModule::GetCurrentSkinKey(), other->key) << "a skin still locked is drawn again";
    EXPECT_EQ(m->toUnlock(), nullptr);
}

TEST_F(SkinTest, AStoredSelectionNamingNoSkinFallsBackToTheFirst) {
    // The plain "SKIN" key, with nothing after it, holds the key of the selected skin.
    Preset([] { engine::Prefs::SetString("SKIN", "NO SUCH SKIN"); });
    Launch();
    EXPECT_EQ(SkinModule::GetSkin(), Skins()[0].Get());
    SkinMenu* m = Open(plainMenu());
    // The fallback gives the game a skin to use, but it lights no tile: the stored key still
    // matches none of them.
    for (auto& b : m->skinsBtn()) EXPECT_NE(Frame(b.Get()), b->colorActive);
}

} // namespace
