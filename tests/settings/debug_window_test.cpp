// The debug window on the shipped hub: the password popup, the cheats it
// guards, the two input entries, the A/B chooser's fresh start and the hooks.

#include <map>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/text.h"
#include "kit/qx_bootstrapper.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "sdk/haptics.h"
#include "sdk/mediation_sdk.h"
#include "settings/lang_selector.h"
#include "settings/setting_manager.h"
#include "settings/settings_debug_window.h"
#include "squad_harness.h"

namespace {

using engine::Color;

// The tests reach the window through the hub that the bootstrapper creates. The raw pointers are
// filled by Launch and belong to the running engine, so after Stop they must not be used until
// Launch has run again.
class DebugWindowTest : public squad_test::EngineTest {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it, which is why each
    // pointer is checked before the next one is read through it.
    void Launch() {
        Start();
        QXBootstrapper::ExecuteQXManager();
        eng().Frame();  // the panel's first frame wires the window
        hub_ = QXManager::instance.Get();
        ASSERT_TRUE(hub_);
        sm_ = hub_->settingManager.Get();
        ASSERT_TRUE(sm_);
        dw_ = sm_->debugWindow.Get();
        ASSERT_TRUE(dw_);
    }
    // The player's way in: the panel, then two taps on the version line.
    void Open() {
        // The panel gets a full second to appear. The two presses are then only 0.1 seconds apart,
        // which makes them count as a double tap.
        sm_->Show();
        eng().Frame(1.0);
        sm_->bVersion->Press();
        eng().Frame(0.1);
        sm_->bVersion->Press();
        ASSERT_TRUE(dw_->gameObject()->activeInHierarchy());
    }
    bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }
    Color PwdColor() { return dw_->pwdInput->textComponent->color; }
    void Type(const std::string& text) {
        // The tap gives the field the focus that TypeText needs; tests that only care about the
        // value call SetText instead and skip both steps.
        ASSERT_TRUE(squad_test::TapOn(eng(), dw_->pwdInput.Get()));
        engine::ui::TypeText(text);
        eng().Frame();
    }
    // The cheat entry with this title.
    engine::Button* Entry(const std::string& title) {
        // Looks at the direct children only and stops at the first matching name, so the result is
        // null for an unknown title and also for a match without a Button.
        for (engine::Transform* c : dw_->cheatsContent->transform()->children())
            if (c->gameObject()->name == title) return c->gameObject()->GetComponent<engine::Button>();
        return nullptr;
    }
    void Unlock() {
        // Takes the place of typing the password: the opened flag is stored directly and Reset
        // makes the window act on it.
        hub_->dataManager->SetDebugWindowOpened(true);
        dw_->Reset();
    }
    // Opens an input entry and confirms `text`; returns whether the input window closed.
    bool Enter(const std::string& title, const std::string& text) {
        // False normally means the text was refused and the input window is still open, so the
        // caller has to cancel it before the next entry. An unknown title also returns false,
        // after failing the expectation.
        engine::Button* b = Entry(title);
        EXPECT_TRUE(b) << title;
        if (!b) return false;
        b->Press();
        EXPECT_TRUE(Shown(dw_->customInputWindow));
        dw_->customInput->SetText(text);
        dw_->bInputOk->Press();
        return !Shown(dw_->customInputWindow);
    }
    // Reads the text the entry is prefilled with and cancels, so looking at a value never changes
    // it. The title must exist, as the button is used unchecked.
    std::string ShownValue(const std::string& title) {
        Entry(title)->Press();
        std::string v = dw_->customInput->text;
        dw_->bInputCancel->Press();
        return v;
    }
    AdsManager* ads() { return hub_->adsManager.Get(); }

    QXManager* hub_ = nullptr;
    SettingManager* sm_ = nullptr;
    SettingsDebugWindow* dw_ = nullptr;
};

TEST_F(DebugWindowTest, AWrongPasswordTurnsRedUntilTheNextKeystrokeAndIsNeverLogged) {
    Launch();
    // Capturing starts before the first keystroke, so the search at the end covers the wrong
    // password as well as the right one.
    engine::LogCapture cap;
    Open();
    EXPECT_TRUE(Shown(dw_->pwdPopup));
    EXPECT_FALSE(Shown(dw_->cheatsWindow));
    EXPECT_EQ(dw_->pwdInput->contentType, engine::ContentType::Password);

    Type("nope");
    EXPECT_EQ(dw_->pwdInput->text, "nope");
    // The mask is for display only: four typed characters show four stars while text keeps what
    // was typed.
    EXPECT_EQ(dw_->pwdInput->DisplayText(), "****");
    dw_->bPwdOk->Press();
    EXPECT_EQ(PwdColor(), SettingsDebugWindow::WRONG_PASSWORD);
    EXPECT_TRUE(Shown(dw_->pwdPopup));
    EXPECT_FALSE(hub_->dataManager->GetDebugWindowOpened());
    // One more keystroke is enough to bring back the typing colour; OK need not be pressed again.
    Type("x");
    EXPECT_EQ(PwdColor(), SettingsDebugWindow::TYPING);

    // Cancel closes; reopening starts from an empty field.
    dw_->bPwdCancel->Press();
    EXPECT_FALSE(dw_->gameObject()->activeSelf());
    Open();
    EXPECT_EQ(dw_->pwdInput->text, "");

    // The accepted password is the configuration's gameQxId, read here at run time so that the
    // test follows the shipped configuration.
    Type(hub_->qxConfig->gameQxId);
    EXPECT_EQ(dw_->pwdInput->text, hub_->qxConfig->gameQxId);
    dw_->bPwdOk->Press();
    EXPECT_FALSE(Shown(dw_->pwdPopup));
    EXPECT_TRUE(Shown(dw_->cheatsWindow));
    for (auto& l : cap.Lines()) EXPECT_EQ(l.text.find(hub_->qxConfig->gameQxId), std::string::npos) << l.text;
}

TEST_F(DebugWindowTest, AnEmptyGameIdentifierNeverOpensTheCheats) {
    Launch();
    // With the identifier cleared, the empty input equals it. A plain comparison would let it
    // through, so this pins the rule that an empty identifier matches nothing.
    hub_->qxConfig->gameQxId.clear();
    Open();
    dw_->pwdInput->SetText("");
    dw_->bPwdOk->Press();
    EXPECT_EQ(PwdColor(), SettingsDebugWindow::WRONG_PASSWORD);
    EXPECT_FALSE(Shown(dw_->cheatsWindow));
    EXPECT_FALSE(hub_->dataManager->GetDebugWindowOpened());
}

TEST_F(DebugWindowTest, AValidPasswordIsRememberedAcrossARestart) {
    Launch();
    Open();
    dw_->pwdInput->SetText(hub_->qxConfig->gameQxId);
    dw_->bPwdOk->Press();
    ASSERT_TRUE(Shown(dw_->cheatsWindow));
    dw_->bClose->Press();
    EXPECT_FALSE(dw_->gameObject()->activeSelf());

    // Launch builds a new hub and window, so what opens the cheats this time can only be the flag
    // kept in the store.
    Stop();
    Launch();
    Open();
    EXPECT_TRUE(Shown(dw_->cheatsWindow));
    EXPECT_FALSE(Shown(dw_->pwdPopup));
    EXPECT_FALSE(Shown(dw_->abInputWindow));
    EXPECT_FALSE(Shown(dw_->customInputWindow));
}

TEST_F(DebugWindowTest, CheatsListTheTemplateEntriesThenTheTwoInputs) {
    Launch();
    std::vector<std::string> names;
    // Children come in hierarchy order, so the comparison checks the entries' positions as well as
    // their names. The two input entries are already there although the window was never opened.
    for (engine::Transform* c : dw_->cheatsContent->transform()->children()) names.push_back(c->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"bMediationDebugger", "bChooseAB", "Change Interstitial Delay",
                                               "Change Timescale"}));
    EXPECT_EQ(Entry("Change Timescale")->GetComponentInChildren<engine::Text>(true)->text, "Change Timescale");
}

TEST_F(DebugWindowTest, InterstitialDelayShowsTheIntervalTakesAnOverrideAndANegativeRemovesIt) {
    Launch();
    Open();
    Unlock();
    // Without an override the entry shows the configured interval, and as "20" rather than with
    // decimals.
    EXPECT_EQ(ShownValue("Change Interstitial Delay"), "20");
    EXPECT_TRUE(Enter("Change Interstitial Delay", "5"));
    // The override is stored at once, but the running countdown is not touched; that is why
    // delayInterstitial() is read only after a reset.
    EXPECT_EQ(ads()->delayInterstitialOverride, 5.f);
    EXPECT_EQ(ShownValue("Change Interstitial Delay"), "5");
    // The countdown takes the override at its next restart.
    ads()->ResetInterstitialDelay();
    EXPECT_FLOAT_EQ(ads()->delayInterstitial(), 5.f);

    // A negative number is accepted, so the window closes, but it is a command and not a delay:
    // the shown value goes from 5 back to 20 rather than to -1.
    EXPECT_TRUE(Enter("Change Interstitial Delay", "-1"));
    EXPECT_EQ(ShownValue("Change Interstitial Delay"), "20");
    ads()->ResetInterstitialDelay();
    EXPECT_FLOAT_EQ(ads()->delayInterstitial(), 20.f);
}

TEST_F(DebugWindowTest, AnEntryThatDoesNotReadChangesNothingAndKeepsTheWindowOpen) {
    Launch();
    Open();
    Unlock();
    // An override of 7 is set first so that a refused text that still changed something, for
    // instance to 0, 5 or no override at all, would be noticed at the end.
    ASSERT_TRUE(Enter("Change Interstitial Delay", "7"));
    struct Case { const char* entry; const char* text; };
    // Several of these would pass a lenient number parser: " 5" has a leading blank, "0x10" is
    // hexadecimal, "inf" and "nan" are not finite, and "1e39" exceeds the largest float, about
    // 3.4e38. "-1" is refused for the time scale although the delay takes it.
    for (Case c : {Case{"Change Interstitial Delay", "5s"}, Case{"Change Interstitial Delay", ""},
                   Case{"Change Interstitial Delay", " 5"}, Case{"Change Interstitial Delay", "inf"},
                   Case{"Change Interstitial Delay", "1e39"}, Case{"Change Interstitial Delay", "0x10"},
                   Case{"Change Timescale", "abc"}, Case{"Change Timescale", "-1"}, Case{"Change Timescale", "101"},
                   Case{"Change Timescale", "nan"}}) {
        SCOPED_TRACE(std::string(c.entry) + " [" + c.text + "]");
        // A new capture for each case keeps the message of an earlier refusal from satisfying the
        // check for this one.
        engine::LogCapture cap;
        EXPECT_FALSE(Enter(c.entry, c.text));
        EXPECT_TRUE(cap.ContainsSubstring(std::string("[SettingsDebugWindow] ") + c.entry + ": "));
        // The refused entry has left the input window open, so it is closed here before the next
        // case presses its own entry.
        dw_->bInputCancel->Press();
    }
    EXPECT_EQ(ads()->delayInterstitialOverride, 7.f);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

TEST_F(DebugWindowTest, TimescaleZeroFreezesGameTimeWhileTheWindowStillWorks) {
    Launch();
    Open();
    Unlock();
    EXPECT_EQ(ShownValue("Change Timescale"), "1");
    ASSERT_TRUE(Enter("Change Timescale", "0"));
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    double before = engine::Time::time();
    eng().Advance(1.0);
    // An exact comparison is right here, because a scale of 0 adds nothing to game time however
    // long the engine runs.
    EXPECT_EQ(engine::Time::time(), before);
    // Taps and the double tap run on real time and clicks.
    dw_->bClose->Press();
    EXPECT_FALSE(dw_->gameObject()->activeSelf());
    Open();
    EXPECT_EQ(ShownValue("Change Timescale"), "0");
    ASSERT_TRUE(Enter("Change Timescale", "0.5"));
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    // The scale is set through a static call and not on an object of this test, so it is put back
    // to normal before the test ends.
    engine::Time::SetTimeScale(1);
}

TEST_F(DebugWindowTest, MediationDebuggerButtonOpensTheOverlayWhichTakesTheScreenUntilClosed) {
    Launch();
    Open();
    Unlock();
    // Closing first gives a known start, so the overlay seen after the press must come from that
    // press.
    sdk::MediationSdk::CloseMediationDebugger();
    ASSERT_FALSE(sdk::MediationSdk::IsMediationDebuggerShown());
    dw_->bMediationDebugger->Press();
    EXPECT_TRUE(sdk::MediationSdk::IsMediationDebuggerShown());
    // Input turns modal only when a frame has run after the overlay opens, and it is released the
    // same way after closing.
    eng().Frame();
    EXPECT_TRUE(engine::Input::Modal());
    EXPECT_EQ(sdk::MediationSdk::CallsNamed("ShowMediationDebugger").size(), 1u);
    sdk::MediationSdk::CloseMediationDebugger();
    eng().Frame();
    EXPECT_FALSE(sdk::MediationSdk::IsMediationDebuggerShown());
    EXPECT_FALSE(engine::Input::Modal());
}

TEST_F(DebugWindowTest, TheABChooserOffersControlAndTheSamplesAndIsOffWithoutSamples) {
    Launch();
    Open();
    Unlock();
    std::vector<std::string> options;
    for (auto& o : dw_->abDropdown->options) options.push_back(o.text);
    // Control always takes index 0 ahead of the configured samples; the test that chooses control
    // relies on that position.
    EXPECT_EQ(options, (std::vector<std::string>{"control", "fast", "slow"}));
    EXPECT_TRUE(dw_->bChooseAB->interactable);
    dw_->bChooseAB->Press();
    EXPECT_TRUE(Shown(dw_->abInputWindow));
    dw_->bAbCancel->Press();
    EXPECT_FALSE(Shown(dw_->abInputWindow));

    // A window wired on a configuration without samples leaves the chooser disabled.
    hub_->qxConfig->ABSamples.clear();
    // Wiring happens on a panel's first frame, so the existing window is of no use here: a second
    // panel is created after the samples are cleared, and the next frame wires it.
    engine::GameObject* other = engine::InstantiateTemplate("Screens/SettingsPanel", hub_->transform());
    eng().Frame();
    auto* w = other->GetComponent<SettingManager>()->debugWindow.Get();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->bChooseAB->interactable);
}

TEST_F(DebugWindowTest, ChoosingControlLeavesAStoreHoldingOnlyTheSampleAndQuits) {
    Launch();
    // The version becomes the prefix of the stored choice: version 3 and option "control" give
    // "3-control".
    hub_->qxConfig->ABVersion = 3;
    engine::Prefs::SetInt("COINS", 120);
    engine::Prefs::SetInt("LEVEL1", 4);
    Open();
    Unlock();
    dw_->bChooseAB->Press();
    dw_->abDropdown->SetValue(0);
    dw_->bAbOk->Press();
    EXPECT_TRUE(eng().quitRequested());
    // From here on the store ignores writes, which keeps the coins set again below from returning
    // after the wipe.
    EXPECT_TRUE(engine::Prefs::Sealed());
    // What other modules write before the process ends (quit-time commits
    // of the wallet and the session, a last frame) stays out of the store.
    engine::Prefs::SetInt("COINS", 120);
    eng().Frame();
    eng().Shutdown();
    // The path is fetched while the store is still open; the file itself is read only after Stop,
    // so the rows are what really reached the disk.
    std::string file = engine::Prefs::Path();
    Stop();
    auto rows = squad_test::PrefRows(file);
    // COINS and LEVEL1 were stored before the choice, so a single remaining row shows that they
    // were erased and not merely left unchanged.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.begin()->first, "QX_PLAYER_SAMPLE1");
    EXPECT_EQ(rows.begin()->second, "3-control");
}

TEST_F(DebugWindowTest, HooksAddEntriesAfterTheOthers) {
    Launch();
    Open();
    Unlock();
    int clicks = 0;
    std::string got;
    engine::Button* direct = SettingsDebugWindow::AddDirectCustomDebug("Give Coins", [&] { ++clicks; });
    // The first function receives the confirmed text and returns whether it is accepted, which
    // closes the window; the second supplies the prefilled text. Here the field opens with "Bob"
    // and confirming hands over "Ann".
    engine::Button* input = SettingsDebugWindow::AddInputCustomDebug(
        "Set Name", [&](const std::string& t) { got = t; return true; }, [] { return std::string("Bob"); });
    ASSERT_TRUE(direct && input);
    auto& kids = dw_->cheatsContent->transform()->children();
    // Four entries were there already, so the two hooks make six and the first of them sits at
    // index 4.
    ASSERT_EQ(kids.size(), 6u);
    EXPECT_EQ(kids[4]->gameObject()->name, "Give Coins");
    direct->Press();
    EXPECT_EQ(clicks, 1);
    input->Press();
    EXPECT_EQ(dw_->customInput->text, "Bob");
    dw_->customInput->SetText("Ann");
    dw_->bInputOk->Press();
    EXPECT_EQ(got, "Ann");
    EXPECT_FALSE(Shown(dw_->customInputWindow));
}

TEST_F(DebugWindowTest, TheVibrationSwitchGivesOneLightTapWhenTurnedOn) {
    Launch();
    // Vibration is set before the panel is shown, so the first press is known to switch it off and
    // the second to switch it on.
    hub_->qxConfig->Vibration = true;
    sm_->Show();
    // Drops what was recorded so far, so the plays counted below come only from the two presses.
    sdk::Haptics::Clear();
    sm_->bVibration->Press();  // off: nothing
    EXPECT_TRUE(sdk::Haptics::Plays().empty());
    eng().Frame(0.1);
    sm_->bVibration->Press();  // on again
    ASSERT_EQ(sdk::Haptics::Plays().size(), 1u);
    EXPECT_EQ(sdk::Haptics::Plays()[0].preset, static_cast<int>(sdk::HapticPreset::LightImpact));
}

TEST_F(DebugWindowTest, LanguageEntriesAreNamedByTheirCode) {
    Launch();
    std::vector<std::string> names;
    for (auto& s : sm_->langSelectors) names.push_back(s->gameObject()->name);
    // English leads and the others follow by code. The names join "Lang" and the code, so renaming
    // an entry breaks this lookup.
    EXPECT_EQ(names, (std::vector<std::string>{"LangEN", "LangDE", "LangES", "LangFR", "LangPT"}));
}

} // namespace
