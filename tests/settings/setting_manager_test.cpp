/*
 * Drives the settings panel by pressing its buttons and checks the widgets, the stored preferences
 * and the music source that react. Tests boot the hub through StartPanel(), then work on the
 * shared hub_ and sm_ pointers. Both point into the running engine, so after a Stop() they are
 * stale until StartPanel() fills them again. The panel's content starts inactive, so checks on
 * what is visible need Show() first.
 */
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/data/template.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "kit/qx_bootstrapper.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "kit/sound_manager.h"
#include "settings/i18n_manager.h"
#include "settings/i18n_resources_manager.h"
#include "settings/lang_selector.h"
#include "settings/setting_manager.h"
#include "settings/settings_debug_window.h"
#include "squad_harness.h"

namespace {

class SettingManagerTest : public squad_test::EngineTest {
protected:
    // Returns the panel instead of asserting on it, since gtest's fatal assertions need a void
    // function; callers check for null. Start() ends a running engine but keeps the data folder,
    // so a second call in one test acts as a relaunch on the stored preferences.
    SettingManager* StartPanel() {
        Start();
        QXBootstrapper::ExecuteQXManager();
        hub_ = QXManager::instance.Get();
        eng().Frame();  // the panel's first frame
        sm_ = hub_->settingManager.Get();
        return sm_;
    }
    // A missing button counts as hidden, and so does one under an inactive parent.
    static bool Shown(const engine::Ref<engine::Button>& b) { return b && b->gameObject()->activeInHierarchy(); }
    QXManager* hub_ = nullptr;
    SettingManager* sm_ = nullptr;
};

TEST_F(SettingManagerTest, ShowsSwitchesVersionAndTheLanguageList) {
    ASSERT_NE(StartPanel(), nullptr);
    EXPECT_FALSE(sm_->content->activeSelf());
    EXPECT_EQ(sm_->tVersion->text, "v1.0.0  sdk2.6.1");
    sm_->Show();
    EXPECT_TRUE(sm_->content->activeInHierarchy());
    EXPECT_FALSE(sm_->langsContent->gameObject()->activeSelf());
    EXPECT_TRUE(Shown(sm_->bSoundEffect));
    EXPECT_TRUE(Shown(sm_->bLang));
    EXPECT_TRUE(sm_->panelBts->activeSelf());

    // English is the panel's own entry; every other table gets a copy under the list.
    ASSERT_EQ(sm_->langSelectors.size(), 5u);
    std::vector<std::string> codes;
    for (auto& s : sm_->langSelectors) codes.push_back(s->_lang);
    EXPECT_EQ(codes, (std::vector<std::string>{"EN", "DE", "ES", "FR", "PT"}));
    for (auto& s : sm_->langSelectors) EXPECT_EQ(s->transform()->parent(), sm_->langsContent->transform());

    sm_->bLang->Press();
    EXPECT_TRUE(sm_->langsContent->gameObject()->activeSelf());
    // Index 3 is FR in the order checked above. One press has to store the language, close the
    // list and change the sprite on the row's button.
    sm_->langSelectors[3]->bLang->Press();
    EXPECT_EQ(hub_->dataManager->GetLanguage(), "FR");
    EXPECT_FALSE(sm_->langsContent->gameObject()->activeSelf());
    auto* i18n = hub_->i18nManager.Get();
    EXPECT_EQ(sm_->bLang->GetComponent<engine::Image>()->sprite, i18n->i18NResourcesManager->GetSprite("FR"));

    sm_->bClose->Press();
    EXPECT_FALSE(sm_->content->activeSelf());
    // Shown again so that the backdrop press has an open panel to close.
    sm_->Show();
    sm_->bCloseBlackBG->Press();
    EXPECT_FALSE(sm_->content->activeSelf());
}

TEST_F(SettingManagerTest, VersionLineCarriesTheSample) {
    ASSERT_NE(StartPanel(), nullptr);
    hub_->dataManager->SetPlayerSample("3-b");
    Stop();  // the next launch reads the stored sample
    ASSERT_NE(StartPanel(), nullptr);
    EXPECT_EQ(sm_->tVersion->text, "v1.0.0  sdk2.6.1 (3-b)");
}

TEST_F(SettingManagerTest, NoSwitchAndOneLanguageHidesTheRow) {
    ASSERT_NE(StartPanel(), nullptr);
    hub_->qxConfig->SoundEffect = hub_->qxConfig->SoundMusic = hub_->qxConfig->Vibration = false;
    // A reference to the live tables, so the erasures below reach the panel built next.
    auto& tables = hub_->i18nManager->i18NResourcesManager->i18ns;
    // A panel built on that configuration, from the same template.
    tables.erase("DE"), tables.erase("ES"), tables.erase("FR"), tables.erase("PT");
    ASSERT_EQ(tables.size(), 1u);
    engine::GameObject* other = engine::InstantiateTemplate("Screens/SettingsPanel", hub_->transform());
    eng().Frame();
    auto* sm = other->GetComponent<SettingManager>();
    // activeSelf reads each object's own flag, so an inactive parent cannot make these two checks
    // pass.
    EXPECT_FALSE(sm->panelBts->activeSelf());
    EXPECT_FALSE(sm->bLang->gameObject()->activeSelf());
}

TEST_F(SettingManagerTest, TwoVersionTapsWithinThreeTenthsOpenTheDebugWindow) {
    ASSERT_NE(StartPanel(), nullptr);
    ASSERT_TRUE(sm_->debugWindow);
    engine::GameObject* window = sm_->debugWindow->gameObject();
    EXPECT_FALSE(window->activeSelf());
    sm_->Show();
    struct Case { double gap; double scale; bool opens; };
    // The limit is exclusive: a gap of 0.29 opens the window, 0.30 does not. The gap is real time:
    // at scale 0 game time stands still, so a game-time gap would be 0 and the 0.30 case would
    // open it too.
    for (Case c : {Case{0.29, 1, true}, Case{0.30, 1, false}, Case{0.29, 0, true}, Case{0.30, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.gap << " " << c.scale);
        window->SetActive(false);
        engine::Time::SetTimeScale(c.scale);
        // A full second keeps the last tap of the previous case from pairing with the first tap of
        // this one.
        eng().Frame(1.0);
        sm_->bVersion->Press();
        EXPECT_FALSE(window->activeSelf());
        eng().Frame(c.gap);
        sm_->bVersion->Press();
        EXPECT_EQ(window->activeSelf(), c.opens);
    }
    engine::Time::SetTimeScale(1);
}

TEST_F(SettingManagerTest, SwitchesToggleTheirPreferenceTintAndMusic) {
    ASSERT_NE(StartPanel(), nullptr);
    sm_->Show();
    auto tint = [](const engine::Ref<engine::Button>& b) { return b->GetComponent<engine::Image>()->color; };
    EXPECT_EQ(tint(sm_->bSoundEffect), SettingManager::COLOR_ON);
    sm_->bSoundEffect->Press();
    EXPECT_FALSE(hub_->dataManager->GetSoundEffect());
    EXPECT_EQ(tint(sm_->bSoundEffect), SettingManager::COLOR_OFF);
    sm_->bVibration->Press();
    EXPECT_FALSE(hub_->dataManager->GetVibration());
    EXPECT_EQ(tint(sm_->bVibration), SettingManager::COLOR_OFF);

    // Music has to be playing first, or the isPlaying() check after the switch would prove
    // nothing.
    hub_->soundManager->PlayMusic("Music");
    engine::AudioSource* music = hub_->soundManager->GetMusicAudiosource();
    ASSERT_NE(music, nullptr);
    sm_->bSoundMusic->Press();
    EXPECT_FALSE(hub_->dataManager->GetSoundMusic());
    EXPECT_FALSE(music->isPlaying());
    // No second PlayMusic(): switching back on must restart the same source.
    sm_->bSoundMusic->Press();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(tint(sm_->bSoundMusic), SettingManager::COLOR_ON);
}

} // namespace
