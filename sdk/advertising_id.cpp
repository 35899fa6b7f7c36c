/*
 * Answers identifier queries from a queue that an engine system checks at the start of a frame.
 * Request stores the callback with a due time and an earliest frame, OnBeginFrame takes out the
 * entries that are ready, and Answer builds the result from the script or from InstallId.
 */
#include "sdk/advertising_id.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"
#include "engine/device/device.h"
#include "sdk/sdk_script.h"

namespace sdk {

namespace {

namespace fs = std::filesystem;
const char* const kTag = "[AdvertisingId] ";

// Reuses the stored id only if it still parses as a UUID once line ends are trimmed; otherwise a
// new one replaces the file's content. With no data folder, each call gives a different id.
std::string InstallId(const std::string& dataDir) {
    if (dataDir.empty()) return engine::Device::NewUuid();
    fs::path p = fs::path(dataDir) / "advertising-id";
    std::string stored;
    if (engine::ReadFile(p.string(), stored)) {
        while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) stored.pop_back();
        if (engine::Device::IsUuid(stored)) return stored;
    }
    std::string id = engine::Device::NewUuid();
    std::error_code ec;
    // The error code keeps a failure from throwing; the id is returned even if it could not be
    // stored.
    fs::create_directories(dataDir, ec);
    std::ofstream(p) << id << '\n';
    return id;
}

struct Pending {
    double due;
    int64_t notBeforeFrame;
    AdvertisingId::Callback cb;
};

class AdvertisingIdSystem : public engine::EngineSystem {
public:
    void OnInit(const engine::EngineOptions& o) override {
        dataDir_ = o.dataDir;
        script_ = ReadScriptSection(dataDir_, "advertisingId", kTag);
    }
    void OnBeginFrame() override {
        double now = engine::Time::unscaledTimeD();
        int64_t frame = engine::Time::frameCount();
        std::vector<Pending> due;
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->due <= now + 1e-9 && it->notBeforeFrame <= frame) {
                due.push_back(std::move(*it));
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
        // Callbacks run only after the scan, because one that asks again appends to pending_ and
        // would invalidate the iterator.
        for (auto& p : due) Answer(p.cb);
    }
    void OnShutdown() override { pending_.clear(); }

    void Request(AdvertisingId::Callback cb) {
        ++requests_;
        double delay = ScriptSeconds(script_, "delay", 0.1, kTag);
        // Even with a delay of 0, a query made in frame 10 is answered in frame 11 at the
        // earliest, never inside the caller's own call.
        pending_.push_back({engine::Time::unscaledTimeD() + delay, engine::Time::frameCount() + 1, std::move(cb)});
    }
    void Answer(const AdvertisingId::Callback& cb) {
        // The presence of "id" decides, not its content, so an empty text in the script is passed
        // on and InstallId is not run.
        std::string id = script_.contains("id") ? ScriptText(script_, "id", "", kTag) : InstallId(dataDir_);
        bool tracking = ScriptBool(script_, "trackingEnabled", true, kTag);
        std::string error = ScriptText(script_, "error", "", kTag);
        if (cb) cb(id, tracking, error);
    }

    std::string dataDir_;
    nlohmann::json script_ = nlohmann::json::object();
    std::vector<Pending> pending_;
    int requests_ = 0;
};

AdvertisingIdSystem* Sys() {
    auto* e = engine::Engine::Current();
    return e ? e->GetSystem<AdvertisingIdSystem>() : nullptr;
}

} // namespace

ENGINE_REGISTER_SYSTEM(AdvertisingIdSystem, 55)

void AdvertisingId::RequestAdvertisingIdentifierAsync(Callback callback) {
    if (auto* s = Sys()) s->Request(std::move(callback));
    else engine::Log::Error(std::string(kTag) + "queried with no engine running; no answer");
}

int AdvertisingId::Requests() {
    auto* s = Sys();
    return s ? s->requests_ : 0;
}

} // namespace sdk
