/*
 * Keeps attribution instances by key, records their calls, and answers deep-link queries after a
 * delay. The public methods find the system of the current engine and do little or nothing without
 * one. A deep-link query waits on its own thread and then posts to the main thread, where the
 * answer is recorded and the listener called. The system owns the instances, threads and recorder,
 * and Stop wakes and joins the threads before it closes the recorder.
 */
#include "sdk/attribution_sdk.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "sdk/mediation_sdk.h"

namespace sdk {

namespace {
const char* const kTag = "[AttributionSdk] ";
std::atomic<uint64_t> g_nextId{1};
using OJson = nlohmann::ordered_json;
} // namespace

class AttributionSdkSystem : public engine::EngineSystem {
public:
    AttributionSdkSystem() : id_(g_nextId++) {}
    ~AttributionSdkSystem() override { Stop(); }

    void OnInit(const engine::EngineOptions& o) override {
        script_ = ReadScriptSection(o.dataDir, "attribution", kTag);
        recorder_.Open(o.dataDir, "attribution.jsonl", kTag);
    }
    void OnShutdown() override { Stop(); }

    // Runs from both OnShutdown and the destructor; the second run finds no threads left to join.
    void Stop() {
        {
            // The flag changes under the mutex so that a thread between testing it and going to
            // sleep cannot miss the notification. The lock is released before the joins, because a
            // woken thread needs the mutex to leave its wait.
            std::lock_guard<std::mutex> l(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_)
            if (t.joinable()) t.join();
        threads_.clear();
        recorder_.Close();
    }

    // The deep link, answered from a thread of the SDK's own.
    void AskDeepLink(AttributionSdk::DeepLinkListener listener) {
        // Tells an explicit null, which means no answer, from an absent key, which keeps the
        // default answer.
        bool never = script_.contains("deepLink") && script_["deepLink"].is_null();
        AttributionSdk::DeepLinkData data = DefaultDeepLink();
        if (script_.contains("deepLink") && script_["deepLink"].is_object()) {
            data.clear();
            // Values that are not texts are stored as their JSON form, so a number 5 becomes "5"
            // and true becomes "true".
            for (auto& [k, v] : script_["deepLink"].items()) data[k] = v.is_string() ? v.get<std::string>() : v.dump();
        } else if (script_.contains("deepLink") && !never) {
            engine::Log::Warning(std::string(kTag) + "script: \"deepLink\" should be an object or null; using the default answer");
        }
        if (never) return;
        double delay = ScriptSeconds(script_, "deepLinkDelay", 0.3, kTag);
        uint64_t id = id_;
        // The script has been read by now and the thread gets copies, so a later SetScript neither
        // races with it nor changes this answer.
        threads_.emplace_back([this, id, delay, data, listener = std::move(listener)] {
            {
                std::unique_lock<std::mutex> l(mutex_);
                // Returns the predicate's value: true means Stop was called and the thread leaves
                // without answering, false means the full delay has passed.
                if (wake_.wait_for(l, std::chrono::duration<double>(delay), [this] { return stopping_; })) return;
            }
            // Captures the id and not this, because the queued function may run after the system
            // is gone. It looks the system up again and drops the answer if another engine's
            // system, with another id, has taken its place.
            engine::MainThread::Post([id, data, listener] {
                auto* s = Find();
                if (!s || s->id_ != id) return;
                OJson a = OJson::object();
                for (auto& [k, v] : data) a[k] = v;
                s->recorder_.Record("callback", "DeferredDeepLink", a);
                if (listener) listener(data);
            });
        });
    }

    static AttributionSdk::DeepLinkData DefaultDeepLink() {
        std::string lower = AttributionSdk::PlatformName;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return {{"ad_network", "organic"}, {"is_first_session", "true"}, {"clicked_" + lower + "_link", "false"}};
    }

    static AttributionSdkSystem* Find() {
        auto* e = engine::Engine::Current();
        return e ? e->GetSystem<AttributionSdkSystem>() : nullptr;
    }

    const uint64_t id_;
    nlohmann::json script_ = nlohmann::json::object();
    SdkRecorder recorder_;
    std::map<std::string, std::unique_ptr<AttributionSdk>> instances_;
    std::vector<std::string> events_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

ENGINE_REGISTER_SYSTEM(AttributionSdkSystem, 56)

namespace {
AttributionSdkSystem* Sys() { return AttributionSdkSystem::Find(); }
// Calls() returns a reference, so it needs a list that outlives the call even when no engine runs.
const std::vector<SdkCall>& NoCalls() {
    static const std::vector<SdkCall> none;
    return none;
}
OJson One(const char* key, const std::string& value) {
    OJson a;
    a[key] = value;
    return a;
}
} // namespace

AttributionSdk* AttributionSdk::GetInstance(const std::string& apiKey) {
    auto* s = Sys();
    if (!s) {
        engine::Log::Error(std::string(kTag) + "GetInstance called with no engine running; ignored");
        return nullptr;
    }
    // Indexing inserts an empty slot for a new key, so the size below already counts it: the first
    // key records created true and instances 1. The returned pointer belongs to the system and
    // stays valid as other keys are added, since the map holds unique_ptrs.
    auto& slot = s->instances_[apiKey];
    OJson a;
    a["created"] = !slot;
    a["instances"] = static_cast<int>(s->instances_.size());
    if (!slot) slot.reset(new AttributionSdk());
    s->recorder_.Record("call", "GetInstance", a);
    return slot.get();
}

int AttributionSdk::InstanceCount() {
    auto* s = Sys();
    return s ? static_cast<int>(s->instances_.size()) : 0;
}

void AttributionSdk::SetCustomerUserId(const std::string& id) {
    customerUserId_ = id;
    if (auto* s = Sys()) s->recorder_.Record("call", "SetCustomerUserId", One("customerUserId", id));
}

void AttributionSdk::Connect() {
    // Set even with no engine running; only the record depends on the system.
    connected_ = true;
    if (auto* s = Sys()) s->recorder_.Record("call", "Connect");
}

void AttributionSdk::GetDeferredDeepLink(DeepLinkListener listener) {
    if (auto* s = Sys()) {
        s->recorder_.Record("call", "GetDeferredDeepLink");
        s->AskDeepLink(std::move(listener));
    }
}

void AttributionSdk::SubscribeForAdRevenue() {
    auto* s = Sys();
    if (!s) return;
    s->recorder_.Record("call", "SubscribeForAdRevenue");
    // A repeated call on this instance is recorded, but the handlers are added once, so a payment
    // is not recorded twice through it.
    if (revenueSubscribed_) return;
    revenueSubscribed_ = true;
    // The revenue the mediation SDK reports from now on is recorded as received.
    auto record = [](const std::string& unit, const AdInfo& info) {
        // Looks the system up for each payment instead of capturing it, since the handler can
        // outlive the engine it was added under.
        if (auto* sys = Sys()) {
            OJson a;
            a["adUnitId"] = unit;
            a["adFormat"] = info.adFormat;
            a["networkName"] = info.networkName;
            a["revenue"] = info.revenue;
            sys->recorder_.Record("callback", "AdRevenue", a);
        }
    };
    MediationSdk::Interstitial().OnAdRevenuePaidEvent.Add(record);
    MediationSdk::Rewarded().OnAdRevenuePaidEvent.Add(record);
    MediationSdk::Banner().OnAdRevenuePaidEvent.Add(record);
}

void AttributionSdk::SendEvent(const std::string& eventName) {
    if (auto* s = Sys()) {
        s->recorder_.Record("call", "SendEvent", One("eventName", eventName));
        s->events_.push_back(eventName);
    }
}

void AttributionSdk::OptIn() {
    optedOut_ = false;
    if (auto* s = Sys()) s->recorder_.Record("call", "OptIn");
}

void AttributionSdk::OptOut() {
    optedOut_ = true;
    if (auto* s = Sys()) s->recorder_.Record("call", "OptOut");
}

void AttributionSdk::SetScript(const nlohmann::json& section) {
    // A section that is not an object becomes an empty one, which brings back the defaults.
    if (auto* s = Sys()) s->script_ = section.is_object() ? section : nlohmann::json::object();
}

const std::vector<SdkCall>& AttributionSdk::Calls() {
    auto* s = Sys();
    return s ? s->recorder_.Calls() : NoCalls();
}

std::vector<SdkCall> AttributionSdk::CallsNamed(const std::string& name) {
    auto* s = Sys();
    return s ? s->recorder_.Named(name) : std::vector<SdkCall>{};
}

std::vector<std::string> AttributionSdk::Events() {
    auto* s = Sys();
    return s ? s->events_ : std::vector<std::string>{};
}

std::string AttributionSdk::LogFile() {
    auto* s = Sys();
    return s ? s->recorder_.path() : std::string();
}

} // namespace sdk
