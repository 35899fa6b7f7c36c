/*
 * Sends requests to the games service, builds their addresses and supplies the identifying values
 * they carry. Awake settles the base addresses, SendPost and SendGet start requests, and Update
 * polls those that have a completion action. The getters give an empty text when the hub part they
 * read is not there.
 */
#include "ads/request_manager.h"

#include "ads/ab_testing_manager.h"
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/device/device.h"
#include "kit/qx_config.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_log_categories.h"
#include "kit/qx_manager.h"
#include "sdk/advertising_id.h"

namespace {
bool EndsWithV(const std::string& s) { return s.size() >= 2 && s.compare(s.size() - 2, 2, "/v") == 0; }

void SetBase(std::string& slot, const std::string& value, const char* what) {
    // An empty setting keeps the address already in the slot.
    if (value.empty()) return;
    // Only a warning: the value is used all the same. The ending matters because the version
    // number is appended directly, so a base ending in "/v" with version 2 gives "/v2/".
    if (!EndsWithV(value))
        engine::Log::Warning(std::string("[Tessaron - Request] the games service address (") + what + ") should end in \"/v\": " +
                             engine::Log::Printable(value));
    slot = value;
}
} // namespace

void RequestManager::Awake() {
    QXManager* hub = QXMANAGER.Get();
    if (hub) hub->requestManager = this;
    if (hub && hub->qxConfig) {
        SetBase(URL_PROD, hub->qxConfig->gamesServiceUrlProd, "production");
        SetBase(URL_DEV, hub->qxConfig->gamesServiceUrlDev, "development");
    }
    // Comes after the configuration so that the environment variable wins, and it replaces both
    // addresses.
    if (const char* env = std::getenv(ENV_BASE_URL); env && *env) {
        SetBase(URL_PROD, env, ENV_BASE_URL);
        SetBase(URL_DEV, env, ENV_BASE_URL);
    }
}

void RequestManager::Start() {
    // The answer comes later, so the hub is looked up inside the callback. An empty identifier
    // leaves the stored one alone.
    sdk::AdvertisingId::RequestAdvertisingIdentifierAsync([](const std::string& id, bool, const std::string&) {
        if (id.empty()) return;
        QXManager* hub = QXMANAGER.Get();
        if (hub && hub->dataManager) hub->dataManager->SetAdvertisingId(id);
    });
}

void RequestManager::Update() {
    for (auto it = _requests.begin(); it != _requests.end(); ++it) {
        if (!it->first->isDone()) continue;
        auto request = std::move(it->first);
        auto action = std::move(it->second);
        // The entry is moved out and erased before its action runs: an action may send another
        // request, and the growing list would invalidate the iterator.
        _requests.erase(it);
        if (request->isNetworkError() || request->isHttpError()) {
            // A failure reaches the action as no value, which sets it apart from a successful
            // reply with an empty body.
            action(std::nullopt);
            DebugLog(std::string("[") + engine::HttpRequest::TypeName + "][ERROR] " + request->url() + " " + request->error());
        } else {
            action(request->text());
        }
        return;   // one completion a frame
    }
}

// The development address is used only when DEV_MODE is on and the caller does not ask for
// production.
std::string RequestManager::GetUrlEmptyStatic(const std::string& path, bool prod) {
    if (DEV_MODE && !prod) return URL_DEV + std::to_string(VERSION) + "/" + path;
    return URL_PROD + std::to_string(VERSION) + "/" + path;
}

// gets is appended as it stands, so it must bring its own leading "&", as in "&level=3".
std::string RequestManager::GetUrl(const std::string& path, const std::string& gets) {
    return GetUrlEmpty(path) + "?" + "&game_key=" + GetGameKey() + "&game_version=" + GetGameVersion() +
           "&game_ab_testing=" + GetGameAbTesting() + "&device_platform=" + "2" + "&device_key=" + GetDeviceKey() +
           "&device_advertising_id=" + GetAdvertisingId() + gets;
}

void RequestManager::SendPost(const std::string& uri, const std::string& data, OnComplete action) {
    auto request = engine::Http::Post(uri, data, {{"Content-Type", "application/json"}});
    // Only a request with an action is kept for Update; without one, its result is not looked at
    // here.
    if (action) _requests.emplace_back(std::move(request), std::move(action));
    DebugLog("[POST] " + uri + " = " + data);
}

void RequestManager::SendGet(const std::string& uri, OnComplete action) {
    auto request = engine::Http::Get(uri);
    if (action) _requests.emplace_back(std::move(request), std::move(action));
    DebugLog("[GET] " + uri);
}

std::string RequestManager::GetDeviceKey() { return QXConfig::deviceKey(); }

std::string RequestManager::GetGameKey() {
    QXManager* hub = QXMANAGER.Get();
    return hub && hub->qxConfig ? hub->qxConfig->gameQxId : std::string();
}

std::string RequestManager::GetGameVersion() { return engine::Device::Version(); }

std::string RequestManager::GetGameAbTesting() {
    QXManager* hub = QXMANAGER.Get();
    return hub && hub->abTestingManager ? hub->abTestingManager->GetPlayerSample() : std::string();
}

std::string RequestManager::GetAdvertisingId() {
    QXManager* hub = QXMANAGER.Get();
    return hub && hub->dataManager ? hub->dataManager->GetAdvertisingId() : std::string();
}

// Writes only when the configuration's active logs include the TSRequests category.
void RequestManager::DebugLog(const std::string& message) {
    QXManager* hub = QXMANAGER.Get();
    if (!hub || !hub->qxConfig || !HasFlag(hub->qxConfig->activeLogs, QXLogCategories::TSRequests)) return;
    engine::Log::Info("[Tessaron - Request]" + message);
}

ENGINE_REGISTER_COMPONENT(RequestManager, BaseManager)
