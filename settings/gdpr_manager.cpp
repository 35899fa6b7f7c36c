/*
 * Runs a consent popup of three steps under one canvas and stores two choices, analytics and ads.
 * Awake wires the buttons and fills the list of privacy links; Show loads the switches and opens
 * step 1. The buttons then move between steps through ShowStep or end in Accept or AcceptChoice.
 * Both of these store the choices, hide the popup and run the action given to Show.
 */
#include "settings/gdpr_manager.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/codecs.h"
#include "engine/device/device.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"

GdprManager::GdprManager() {
    // The makers' entry first, then the advertising and measurement partners.
    // Placeholders: the real list is filled when the partners are signed.
    privacies.emplace_back("Quillix", "https://quillix.example.com/privacy", true);
    // With the first entry this makes 19 entries, of which 16 are shown. The number is padded to
    // two digits, so 7 gives "Partner 07".
    const int kPartners = 18;
    for (int i = 1; i <= kPartners; ++i) {
        char label[32], link[80];
        std::snprintf(label, sizeof label, "Partner %02d", i);
        std::snprintf(link, sizeof link, "https://partner%02d.example.com/privacy", i);
        // The 2nd, 12th and 13th partners are kept in the list but not shown.
        privacies.emplace_back(label, link, i != 2 && i != 12 && i != 13);
    }
}

// The strings are the names by which a field or method is found at run time, so renaming one
// breaks whatever refers to it by that name.
void GdprManager::Reflect(engine::TypeBuilder<GdprManager>& t) {
    t.Field("canvas", &GdprManager::canvas)
        .Field("pfBPrivacy", &GdprManager::pfBPrivacy)
        .Field("gridPrivacies", &GdprManager::gridPrivacies)
        .Field("step1", &GdprManager::step1)
        .Field("step2", &GdprManager::step2)
        .Field("step3", &GdprManager::step3)
        .Field("bS1Accept", &GdprManager::bS1Accept)
        .Field("bS1No", &GdprManager::bS1No)
        .Field("bS2Accept", &GdprManager::bS2Accept)
        .Field("bS2Next", &GdprManager::bS2Next)
        .Field("bS3Accept", &GdprManager::bS3Accept)
        .Field("bS3Back", &GdprManager::bS3Back)
        .Field("togAnalytics", &GdprManager::togAnalytics)
        .Field("togAds", &GdprManager::togAds)
        .Field("texts", &GdprManager::texts)
        .Method("Accept", &GdprManager::Accept)
        .Method("ShowStep2", &GdprManager::ShowStep2)
        .Method("ShowStep3", &GdprManager::ShowStep3)
        .Method("HideAllSteps", &GdprManager::HideAllSteps);
}

void GdprManager::Awake() {
    if (QXManager* hub = QXMANAGER.Get()) hub->gdprManager = this;
    // Meant to run once: each call adds another full set of entries to the grid.
    InitPrivacies();
    HideAllSteps();
    const std::string product = engine::Device::ProductName();
    for (auto& t : texts) {
        engine::Text* label = t.Get();
        if (!label) continue;
        std::string s = label->text;
        // The 6 is the length of "[GAME]". The search resumes behind the inserted name, so a name
        // that itself held the marker could not loop forever. With "Foo", "[GAME] and [GAME]" is
        // replaced at 0, searched again from 3 and replaced at 8.
        for (size_t at = 0; (at = s.find("[GAME]", at)) != std::string::npos; at += product.size()) s.replace(at, 6, product);
        label->SetText(s);
    }
    // Buttons left unset are skipped, so a layout may omit some of them.
    auto bind = [this](const engine::Ref<engine::Button>& b, std::function<void()> fn) {
        if (b) b->onClick.AddListener(this, std::move(fn));
    };
    bind(bS1Accept, [this] { Accept(); });
    // Declining here stores nothing; it leads on to step 2, from which step 3 with the switches is
    // reached.
    bind(bS1No, [this] { ShowStep(step2.Get()); });
    bind(bS2Accept, [this] { Accept(); });
    bind(bS2Next, [this] { ShowStep(step3.Get()); });
    bind(bS3Accept, [this] { AcceptChoice(); });
    bind(bS3Back, [this] { ShowStep(step2.Get()); });
}

void GdprManager::InitPrivacies() {
    if (!pfBPrivacy || !gridPrivacies) {
        // Leaving both unset counts as a layout without a list and is silent; just one of them set
        // is reported.
        if (pfBPrivacy || gridPrivacies) engine::Log::Warning("GdprManager: pfBPrivacy or gridPrivacies is not set; no privacy entries");
        return;
    }
    for (const Privacy& p : privacies) {
        if (!p.display) continue;
        engine::GameObject* go = engine::Instantiate(pfBPrivacy, gridPrivacies->transform());
        if (!go) continue;
        go->SetActive(true);
        if (auto* label = go->GetComponentInChildren<engine::Text>(true)) label->SetText(p.label);
        if (auto* b = go->GetComponent<engine::Button>()) {
            // The handler keeps its own copy of the link, so it does not depend on the privacies
            // vector staying unchanged.
            std::string link = p.link;
            b->onClick.AddListener(this, [link] { engine::Device::OpenURL(link); });
        }
    }
}

void GdprManager::Show(std::function<void()> action) {
    QXManager* hub = QXMANAGER.Get();
    QXDataManager* data = hub ? hub->dataManager.Get() : nullptr;
    // The switches are set without notifying, so filling them in does not look like a player's
    // change. With no data manager both start on.
    if (togAnalytics) togAnalytics->SetIsOnWithoutNotify(data ? data->GetGdprAnalytics() : true);
    if (togAds) togAds->SetIsOnWithoutNotify(data ? data->GetGdprAds() : true);
    _action = std::move(action);
    ShowStep(step1.Get());
}

void GdprManager::ShowStep(engine::GameObject* step) {
    // HideAllSteps also switches the canvas off, so the canvas has to be activated after it. A
    // null step leaves the canvas on with no step visible.
    HideAllSteps();
    if (canvas) canvas->gameObject()->SetActive(true);
    if (step) step->SetActive(true);
}

void GdprManager::HideAllSteps() {
    if (canvas) canvas->gameObject()->SetActive(false);
    for (auto* s : {step1.Get(), step2.Get(), step3.Get()})
        if (s) s->SetActive(false);
}

// Stores true for both choices whatever the switches show. Without a data manager nothing is
// stored, yet the popup still closes and the action runs.
void GdprManager::Accept() {
    if (QXManager* hub = QXMANAGER.Get(); hub && hub->dataManager) {
        hub->dataManager->SetGdprAnalytics(true);
        hub->dataManager->SetGdprAds(true);
    }
    HideAllSteps();
    Finish();
}

void GdprManager::AcceptChoice() {
    if (QXManager* hub = QXMANAGER.Get(); hub && hub->dataManager) {
        // A switch that is not set in the layout counts as refused, although Show would display a
        // default of on.
        hub->dataManager->SetGdprAnalytics(togAnalytics && togAnalytics->isOn);
        hub->dataManager->SetGdprAds(togAds && togAds->isOn);
    }
    // Hidden before Finish, so the popup is already closed when the action runs.
    HideAllSteps();
    Finish();
}

void GdprManager::Finish() {
    // A step opened through ShowStep without Show has no action to run.
    if (_action) _action();
}

ENGINE_REGISTER_COMPONENT(GdprManager, BaseManager)
