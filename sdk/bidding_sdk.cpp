/*
 * Simulates bid requests whose answers come from a script on a later frame. LoadAd hands the
 * request to the system, where Load settles the outcome and queues it, OnBeginFrame picks the
 * entries that are due, and Answer records the result and calls the request's success or failure
 * handler. The caller owns the request and the queue only watches it, so dropping or destroying it
 * cancels the answer.
 */
#include "sdk/bidding_sdk.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace sdk {

namespace {
const char* const kTag = "[BiddingSdk] ";
using OJson = nlohmann::ordered_json;
using Json = nlohmann::json;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Pending {
    double due;
    int64_t notBeforeFrame;
    // Breaks ties between equal due times, so such requests are answered in the order they were
    // loaded.
    uint64_t seq;
    std::weak_ptr<BidRequest> request;
    bool fill;
    std::string text;
};
} // namespace

class BiddingSdkSystem : public engine::EngineSystem {
public:
    void OnInit(const engine::EngineOptions& o) override {
        script_ = ReadScriptSection(o.dataDir, "bidding", kTag);
        recorder_.Open(o.dataDir, "bidding.jsonl", kTag);
    }
    void OnBeginFrame() override {
        const double now = engine::Time::unscaledTimeD();
        const int64_t frame = engine::Time::frameCount();
        // Answers one entry a round, earliest first: due times 1.2 and 1.1 are answered as 1.1,
        // then 1.2. The search restarts each time because a callback may load again and change
        // pending_. Such a new entry has to wait for the next frame, so the loop comes to an end.
        for (;;) {
            auto best = pending_.end();
            for (auto it = pending_.begin(); it != pending_.end(); ++it) {
                if (it->due > now + 1e-9 || it->notBeforeFrame > frame) continue;
                if (best == pending_.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq)) best = it;
            }
            if (best == pending_.end()) return;
            // Moved out and erased before the answer, as a callback that appends to pending_ could
            // invalidate the iterator.
            Pending p = std::move(*best);
            pending_.erase(best);
            Answer(p);
        }
    }
    void OnShutdown() override {
        // Requests still waiting are dropped without calling their handlers.
        pending_.clear();
        recorder_.Close();
    }

    // A request's setting: its slot's, else its kind's, else the top level's.
    Json Setting(const BidRequest& r, const std::string& key) const {
        // The contains checks are required, since indexing a const JSON object with an absent key
        // is undefined. A key present with null still ends the search: a slot's null hides the
        // value of its kind and gives the caller's default.
        if (script_.contains("slots") && script_["slots"].is_object() && script_["slots"].contains(r.slotId_)) {
            const Json& s = script_["slots"][r.slotId_];
            if (s.is_object() && s.contains(key)) return s[key];
        }
        const char* kind = r.kind_ == BidRequest::Kind::Video ? "video" : "banner";
        if (script_.contains(kind) && script_[kind].is_object() && script_[kind].contains(key)) return script_[kind][key];
        if (script_.contains(key)) return script_[key];
        return nullptr;
    }
    bool Bool(const BidRequest& r, const std::string& key, bool def) {
        Json v = Setting(r, key);
        if (v.is_null()) return def;
        if (v.is_boolean()) return v.get<bool>();
        engine::Log::Warning(std::string(kTag) + "script: \"" + key + "\" should be true or false; using the default");
        return def;
    }
    std::string Text(const BidRequest& r, const std::string& key, const std::string& def) {
        Json v = Setting(r, key);
        if (v.is_null()) return def;
        if (v.is_string()) return v.get<std::string>();
        engine::Log::Warning(std::string(kTag) + "script: \"" + key + "\" should be a text; using the default");
        return def;
    }
    double Seconds(const BidRequest& r, const std::string& key, double def) {
        // Puts the single value found under its own key, so that ScriptSeconds can read it as if
        // from a flat section.
        Json wrap = Json::object();
        wrap[key] = Setting(r, key);
        if (wrap[key].is_null()) return def;
        return ScriptSeconds(wrap, key, def, kTag);
    }

    void Load(const std::shared_ptr<BidRequest>& r) {
        OJson a = Describe(*r);
        if (r->destroyed_) {
            a["ignored"] = "destroyed";
            recorder_.Record("call", "LoadAd", a);
            return;
        }
        recorder_.Record("call", "LoadAd", a);
        // Tested after the call is recorded, so a request that gets no answer still shows in
        // Calls().
        if (Bool(*r, "neverAnswer", false)) return;
        bool fill = Bool(*r, "fill", true);
        // The outcome is fixed here, at load time, and a later SetScript does not alter it.
        // Without a scripted response, slot "a" at 320 by 50 answers "bid:a:320x50".
        std::string text = fill ? Text(*r, "response", "bid:" + r->slotId_ + ":" + std::to_string(r->width_) + "x" + std::to_string(r->height_))
                                : Text(*r, "error", "No bid");
        double latency = Seconds(*r, "latency", 0.3);
        // Each call adds its own entry, so loading a request twice gives two answers. The frame
        // bound keeps the handler from running inside LoadAd, even with a latency of 0.
        pending_.push_back({engine::Time::unscaledTimeD() + latency, engine::Time::frameCount() + 1, nextSeq_++, r, fill, text});
    }

    void Answer(const Pending& p) {
        // The lock also keeps the request alive while its handler runs, even if the handler
        // releases the caller's last reference.
        auto r = p.request.lock();
        if (!r || r->destroyed_) return;
        OJson a = Describe(*r);
        if (p.fill) {
            a["responseText"] = p.text;
            recorder_.Record("callback", "OnSuccess", a);
            if (r->onSuccess) r->onSuccess(BidResponse{p.text});
        } else {
            a["errorText"] = p.text;
            recorder_.Record("callback", "OnFailure", a);
            if (r->onFailure) r->onFailure(BidError{204, p.text});
        }
    }

    // Gives the request fields the same names in the creation, load, destroy and answer records.
    static OJson Describe(const BidRequest& r) {
        OJson a;
        a["kind"] = r.kind_ == BidRequest::Kind::Video ? "video" : "banner";
        a["width"] = r.width_;
        a["height"] = r.height_;
        a["slotId"] = r.slotId_;
        a["network"] = r.network_.mediationPlatform;
        return a;
    }

    static BiddingSdkSystem* Find() {
        auto* e = engine::Engine::Current();
        return e ? e->GetSystem<BiddingSdkSystem>() : nullptr;
    }

    Json script_ = Json::object();
    SdkRecorder recorder_;
    std::vector<Pending> pending_;
    uint64_t nextSeq_ = 1;
    // Held by the system, so both switches are off again under a new engine.
    bool initialized_ = false;
    bool geo_ = false;
};

ENGINE_REGISTER_SYSTEM(BiddingSdkSystem, 57)

namespace {
BiddingSdkSystem* Sys() { return BiddingSdkSystem::Find(); }
} // namespace

std::shared_ptr<BidRequest> BidRequest::CreateVideo(int width, int height, const std::string& slotId, const BidNetworkInfo& network) {
    // The request must be owned by a shared_ptr from the start, because LoadAd calls
    // shared_from_this.
    std::shared_ptr<BidRequest> r(new BidRequest());
    r->kind_ = Kind::Video;
    r->width_ = width;
    r->height_ = height;
    r->slotId_ = slotId;
    r->network_ = network;
    if (auto* s = Sys()) s->recorder_.Record("call", "CreateVideoRequest", BiddingSdkSystem::Describe(*r));
    return r;
}

std::shared_ptr<BidRequest> BidRequest::CreateBanner(int width, int height, const std::string& slotId, const BidNetworkInfo& network) {
    std::shared_ptr<BidRequest> r(new BidRequest());
    r->kind_ = Kind::Banner;
    r->width_ = width;
    r->height_ = height;
    r->slotId_ = slotId;
    r->network_ = network;
    if (auto* s = Sys()) s->recorder_.Record("call", "CreateBannerRequest", BiddingSdkSystem::Describe(*r));
    return r;
}

void BidRequest::LoadAd() {
    auto* s = Sys();
    if (!s) {
        engine::Log::Error(std::string(kTag) + "LoadAd called with no engine running; ignored");
        return;
    }
    // The system keeps only a weak hold: a request nobody keeps never answers.
    s->Load(shared_from_this());
}

void BidRequest::DestroyFetchManager() {
    // Leaves queued entries in place: Answer sees the flag when they fall due and skips them, and
    // later loads are recorded as ignored.
    destroyed_ = true;
    if (auto* s = Sys()) s->recorder_.Record("call", "DestroyFetchManager", BiddingSdkSystem::Describe(*this));
}

// Both parameter names follow PlatformName in lower case, so changing that name changes the keys
// callers look up.
std::string BiddingSdk::ResponseParameter() { return Lower(PlatformName) + "_ad_response"; }
std::string BiddingSdk::ErrorParameter() { return Lower(PlatformName) + "_ad_error"; }

void BiddingSdk::Initialize(const std::string& appId) {
    if (auto* s = Sys()) {
        OJson a;
        a["appId"] = appId;
        s->recorder_.Record("call", "Initialize", a);
        s->initialized_ = true;
    }
}

bool BiddingSdk::IsInitialized() {
    auto* s = Sys();
    return s && s->initialized_;
}

void BiddingSdk::SetUseGeoLocation(bool on) {
    if (auto* s = Sys()) {
        OJson a;
        a["enabled"] = on;
        s->recorder_.Record("call", "SetUseGeoLocation", a);
        s->geo_ = on;
    }
}

void BiddingSdk::SetScript(const nlohmann::json& section) {
    if (auto* s = Sys()) s->script_ = section.is_object() ? section : nlohmann::json::object();
}

const std::vector<SdkCall>& BiddingSdk::Calls() {
    // Static because a reference to it is returned when no engine runs.
    static const std::vector<SdkCall> none;
    auto* s = Sys();
    return s ? s->recorder_.Calls() : none;
}

std::vector<SdkCall> BiddingSdk::CallsNamed(const std::string& name) {
    auto* s = Sys();
    return s ? s->recorder_.Named(name) : std::vector<SdkCall>{};
}

std::string BiddingSdk::LogFile() {
    auto* s = Sys();
    return s ? s->recorder_.path() : std::string();
}

} // namespace sdk
