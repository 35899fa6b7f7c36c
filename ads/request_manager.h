#pragma once
// The kit's door to the games service: its URL forms, GET and POST requests,
// and the per-frame poll of the requests that want an answer (one completion a
// frame). Also asks the platform for the advertising identifier at start-up
// and offers the application and device facts the records carry.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/http.h"
#include "kit/base_manager.h"

class RequestManager : public BaseManager {
public:
    // The response body, or none when the request failed.
    using OnComplete = std::function<void(const std::optional<std::string>&)>;

    enum class e_Platforms : int { None = 0, Ios = 1, Android = 2 };

    // Base addresses of the games service, each ending in "/v"; set from the
    // configuration (and SQUAD_GAMES_SERVICE) when the manager is created.
    static inline std::string URL_PROD = "http://127.0.0.1:9/v";
    static inline std::string URL_DEV = "http://127.0.0.1:9/v";
    static constexpr int VERSION = 6;
    static inline bool DEV_MODE = false;
    // Overrides both base addresses when set.
    static constexpr const char* ENV_BASE_URL = "SQUAD_GAMES_SERVICE";

    static std::string GetUrlEmptyStatic(const std::string& path, bool prod);
    static std::string GetUrlEmpty(const std::string& path) { return GetUrlEmptyStatic(path, false); }
    // The query starts "?&" and its values go in as they are.
    static std::string GetUrl(const std::string& path, const std::string& gets = "");

    void SendPost(const std::string& uri, const std::string& data, OnComplete action = {});
    void SendGet(const std::string& uri, OnComplete action = {});

    static std::string GetDeviceKey();
    static std::string GetGameKey();
    static std::string GetGameVersion();
    static std::string GetGameAbTesting();
    static std::string GetAdvertisingId();
    static std::string GetDeviceAdvertisingId() { return GetAdvertisingId(); }
    static int GetDevicePlatform() { return 2; }
    static e_Platforms GetPlatform() { return e_Platforms::Android; }

    // The request line, only while request logging is on.
    static void DebugLog(const std::string& message);

    // Requests waiting for their one-a-frame completion, in table order.
    size_t PendingRequests() const { return _requests.size(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    std::vector<std::pair<std::shared_ptr<engine::HttpRequest>, OnComplete>> _requests;
};
