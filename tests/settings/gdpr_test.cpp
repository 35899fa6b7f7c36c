// The consent popup on the shipped hub, driven by clicks through the event
// system: the three steps, the two stored consents, the completion action,
// the privacy entries and the product name. Screenshots of steps 1 and 3 go
// to build/gdpr_popup/.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render_system.h"
#include "engine/ui/screen.h"
#include "kit/qx_bootstrapper.h"
#include "kit/qx_data_manager.h"
#include "settings/gdpr_manager.h"
#include "squad_harness.h"

using engine::Prefs;

namespace {

// Clicks go through the event system, so a button that is hidden or covered fails a test instead
// of being pressed anyway.
class GdprTest : public squad_test::EngineTest {
protected:
    // The hub alone, rendered offscreen so the steps can be photographed.
    GdprManager* Launch() {
        // The base class's Start is not used because the engine needs the render option; the
        // previous engine is therefore stopped and the store opened by hand before the new engine
        // is built.
        Stop();
        Prefs::Open(dataDir());
        engine::EngineOptions o;
        o.headless = true;
        o.render = true;
        o.dataDir = dataDir();
        engine_ = std::make_unique<engine::Engine>(o);
        QXBootstrapper::ExecuteQXManager();
        eng().Frame();
        // A missing hub yields null and a failed expectation rather than a crash here.
        GdprManager* g = QXManager::instance ? QXManager::instance->gdprManager.Get() : nullptr;
        EXPECT_TRUE(g);
        return g;
    }
    GdprManager* gdpr() { return QXManager::instance->gdprManager.Get(); }
    void Open() {
        gdpr()->Show([this] { ++actions; });
        eng().Frame();
    }
    bool Click(engine::Component* c) { return squad_test::TapOn(eng(), c); }
    // The step shown ("" when the popup is hidden).
    std::string Step() {
        // The number of each active step is appended, so two steps shown together would read "12".
        // Comparing with "1" therefore also proves that steps 2 and 3 are hidden.
        if (!gdpr()->canvas->gameObject()->activeSelf()) return "";
        std::string s;
        int i = 1;
        for (auto* st : {gdpr()->step1.Get(), gdpr()->step2.Get(), gdpr()->step3.Get()}) {
            if (st->activeSelf()) s += std::to_string(i);
            ++i;
        }
        return s;
    }
    // Keeps three states apart: -9 for a key never stored, 0 for a refusal and 1 for a consent.
    static int Stored(const char* key) { return Prefs::HasKey(key) ? Prefs::GetInt(key, -1) : -9; }
    void Shot(const std::string& name) {
        std::string dir = std::string(SQUAD_BINARY_DIR) + "/gdpr_popup";
        std::filesystem::create_directories(dir);
        auto* rs = engine::RenderSystem::Get();
        ASSERT_TRUE(rs);
        EXPECT_TRUE(rs->SaveScreenshot(dir + "/" + name + ".png"));
    }
    // Counts how often the completion action given to Show has run, which reveals a missing call
    // as well as a double one.
    int actions = 0;
};

TEST_F(GdprTest, AFreshStoreOpensStepOneWithBothSwitchesOnAndAcceptStoresBoth) {
    Launch();
    EXPECT_EQ(Step(), "") << "hidden after creation";
    Open();
    EXPECT_EQ(Step(), "1");
    EXPECT_TRUE(gdpr()->togAnalytics->isOn);
    EXPECT_TRUE(gdpr()->togAds->isOn);
    Shot("step1");
    ASSERT_TRUE(Click(gdpr()->bS1Accept.Get()));
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Stored("GDPR_ANALYTICS1"), 1);
    EXPECT_EQ(Stored("GDPR_ADS1"), 1);
    EXPECT_EQ(actions, 1);
}

TEST_F(GdprTest, RefusingAdvertisingThroughStepThree) {
    Launch();
    Open();
    ASSERT_TRUE(Click(gdpr()->bS1No.Get()));
    EXPECT_EQ(Step(), "2");
    ASSERT_TRUE(Click(gdpr()->bS2Next.Get()));
    EXPECT_EQ(Step(), "3");
    ASSERT_TRUE(Click(gdpr()->togAds.Get()));
    EXPECT_FALSE(gdpr()->togAds->isOn);
    EXPECT_TRUE(gdpr()->togAnalytics->isOn);
    Shot("step3");
    // Moving through the steps and flipping a switch completes nothing; the action waits for an
    // accept button.
    EXPECT_EQ(actions, 0);
    ASSERT_TRUE(Click(gdpr()->bS3Accept.Get()));
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Stored("GDPR_ANALYTICS1"), 1);
    EXPECT_EQ(Stored("GDPR_ADS1"), 0);
    EXPECT_EQ(actions, 1);

    // Stored refusals open the switches off; step 1 accept still stores both true.
    QXManager::instance->dataManager->SetGdprAnalytics(false);
    // Both stored values are 0 now, advertising from step 3 and analytics from the line above, and
    // Show takes the switches from the store again.
    Open();
    EXPECT_FALSE(gdpr()->togAnalytics->isOn);
    EXPECT_FALSE(gdpr()->togAds->isOn);
    ASSERT_TRUE(Click(gdpr()->bS1Accept.Get()));
    EXPECT_EQ(Stored("GDPR_ANALYTICS1"), 1);
    EXPECT_EQ(Stored("GDPR_ADS1"), 1);
    EXPECT_EQ(actions, 2);
}

TEST_F(GdprTest, BackShowsStepTwoAndStoresNothing) {
    Launch();
    Open();
    ASSERT_TRUE(Click(gdpr()->bS1No.Get()));
    ASSERT_TRUE(Click(gdpr()->bS2Next.Get()));
    // Analytics is switched off and then left through Back. Neither key exists afterwards, and the
    // accept on step 2 stores 1 in spite of that switch.
    ASSERT_TRUE(Click(gdpr()->togAnalytics.Get()));
    ASSERT_TRUE(Click(gdpr()->bS3Back.Get()));
    EXPECT_EQ(Step(), "2");
    EXPECT_EQ(Stored("GDPR_ANALYTICS1"), -9);
    EXPECT_EQ(Stored("GDPR_ADS1"), -9);
    ASSERT_TRUE(Click(gdpr()->bS2Accept.Get()));
    EXPECT_EQ(Stored("GDPR_ANALYTICS1"), 1);
    EXPECT_EQ(actions, 1);
}

TEST_F(GdprTest, ProductNameAndPrivacyEntries) {
    Launch();
    EXPECT_EQ(gdpr()->texts.size(), 1u);
    for (auto& t : gdpr()->texts) {
        EXPECT_EQ(t->text.find("[GAME]"), std::string::npos);
        EXPECT_NE(t->text.find("Squad Patrol"), std::string::npos) << t->text;
    }
    ASSERT_EQ(gdpr()->privacies.size(), 19u);
    EXPECT_EQ(gdpr()->privacies[0].label, "Quillix");
    std::vector<std::string> hidden;
    for (auto& p : gdpr()->privacies)
        if (!p.display) hidden.push_back(p.label);
    EXPECT_EQ(hidden, (std::vector<std::string>{"Partner 02", "Partner 12", "Partner 13"}));
    auto* grid = gdpr()->gridPrivacies->transform();
    // Entries that are not displayed get no button: 19 entries less the 3 hidden ones leave 16
    // children.
    ASSERT_EQ(grid->childCount(), 16);
    // Each button opens its entry's page.
    Open();
    ASSERT_TRUE(Click(gdpr()->bS1No.Get()));
    // The first child belongs to privacies[0] because that entry is not among the hidden ones;
    // with a hidden entry in front, the two indexes would differ.
    auto* first = grid->GetChild(0)->gameObject();
    EXPECT_TRUE(first->activeSelf());
    // The device layer is pointed at the test's directory just for this click, so the opened link
    // is recorded in urls.jsonl there and can be read back.
    engine::Device::SetDataDir(dataDir());
    ASSERT_TRUE(Click(first->GetComponent<engine::Button>()));
    engine::Device::SetDataDir("");
    std::ifstream in(dataDir() + "/urls.jsonl");
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find(gdpr()->privacies[0].link), std::string::npos) << line;
}

// A step opened without Show has no action: its accept stores and hides.
TEST_F(GdprTest, AStepOpenedWithoutShowCompletesWithoutAnAction) {
    Launch();
    gdpr()->ShowStep2();
    eng().Frame();
    EXPECT_EQ(Step(), "2");
    ASSERT_TRUE(Click(gdpr()->bS2Accept.Get()));
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Stored("GDPR_ADS1"), 1);
}

} // namespace
