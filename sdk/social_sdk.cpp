/*
 * Simulates a social SDK whose answers come from a script section. The static SocialSdk calls look
 * up the running engine's SocialSdkSystem and work on its state, so without an engine they do
 * nothing or return empty results. Init stores the listeners and a due time; OnBeginFrame later
 * settles the outcome, records it and runs the completion listener.
 */
#include "sdk/social_sdk.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace sdk {

namespace {
const char* const kTag = "[SocialSdk] ";
using OJson = nlohmann::ordered_json;
} // namespace

class SocialSdkSystem : public engine::EngineSystem {
public:
    void OnInit(const engine::EngineOptions& o) override {
        script_ = ReadScriptSection(o.dataDir, "social", kTag);
        recorder_.Open(o.dataDir, "social.jsonl", kTag);
    }
    // Polls for the end of a pending Init. Example: Init at 1.0 s on frame 60 with a delay of 0.2
    // completes on the first frame after 60 whose time has reached 1.2 s. The frame test keeps a
    // zero delay from completing in the frame of the call.
    void OnBeginFrame() override {
        if (!pendingInit_) return;
        if (engine::Time::unscaledTimeD() + 1e-9 < initDue_ || engine::Time::frameCount() <= initFrame_) return;
        pendingInit_ = false;
        // Read now and not in Init, so a SetScript made during the wait still decides the outcome.
        // On failure both flags end up false and a later Init is accepted.
        initialized_ = ScriptBool(script_, "initSucceeds", true, kTag);
        OJson a;
        a["initialized"] = initialized_;
        recorder_.Record("callback", "OnInitComplete", a);
        // Runs after a failure too; the listener has to ask IsInitialized for the result, which is
        // already set here.
        if (onInit_) onInit_();
    }
    void OnShutdown() override { recorder_.Close(); }

    static SocialSdkSystem* Find() {
        auto* e = engine::Engine::Current();
        return e ? e->GetSystem<SocialSdkSystem>() : nullptr;
    }

    nlohmann::json script_ = nlohmann::json::object();
    SdkRecorder recorder_;
    bool initialized_ = false;
    bool pendingInit_ = false;
    double initDue_ = 0;
    int64_t initFrame_ = 0;
    std::function<void()> onInit_;
    std::function<void(bool)> onHide_;
};

ENGINE_REGISTER_SYSTEM(SocialSdkSystem, 58)

namespace {
// Pass nullptr for plain queries, which then stay silent without an engine; a name makes the lost
// call an error in the log.
SocialSdkSystem* Sys(const char* call) {
    auto* s = SocialSdkSystem::Find();
    if (!s && call) engine::Log::Error(std::string(kTag) + call + " called with no engine running; ignored");
    return s;
}
} // namespace

bool SocialSdk::IsInitialized() {
    auto* s = Sys(nullptr);
    return s && s->initialized_;
}

void SocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) {
    auto* s = Sys("Init");
    if (!s) return;
    // Starts as an empty object so that a call without details is recorded as {} and not as null.
    OJson a = OJson::object();
    if (s->pendingInit_ || s->initialized_) a["ignored"] = "already initialising or initialised";
    s->recorder_.Record("call", "Init", a);
    // A repeated call is recorded but keeps the first call's listeners and due time.
    if (s->pendingInit_ || s->initialized_) return;
    s->onInit_ = std::move(onInitComplete);
    s->onHide_ = std::move(onHideUnity);
    s->pendingInit_ = true;
    s->initFrame_ = engine::Time::frameCount();
    s->initDue_ = engine::Time::unscaledTimeD() + ScriptSeconds(s->script_, "initDelay", 0.2, kTag);
}

void SocialSdk::ActivateApp() {
    auto* s = Sys("ActivateApp");
    if (!s) return;
    OJson a = OJson::object();
    if (!s->initialized_) a["ignored"] = "not initialised";
    s->recorder_.Record("call", "ActivateApp", a);
}

void SocialSdk::SetGameShown(bool shown) {
    auto* s = Sys("SetGameShown");
    if (!s) return;
    OJson a;
    a["isGameShown"] = shown;
    s->recorder_.Record("callback", "OnHideUnity", a);
    if (s->onHide_) s->onHide_(shown);
}

void SocialSdk::SetScript(const nlohmann::json& section) {
    if (auto* s = Sys("SetScript")) s->script_ = section.is_object() ? section : nlohmann::json::object();
}

const std::vector<SdkCall>& SocialSdk::Calls() {
    // Static, so the returned reference stays valid when there is no engine.
    static const std::vector<SdkCall> none;
    auto* s = Sys(nullptr);
    return s ? s->recorder_.Calls() : none;
}

std::vector<SdkCall> SocialSdk::CallsNamed(const std::string& name) {
    auto* s = Sys(nullptr);
    return s ? s->recorder_.Named(name) : std::vector<SdkCall>{};
}

} // namespace sdk
