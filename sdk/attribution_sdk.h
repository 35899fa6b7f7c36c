#pragma once
// Stand-in for the attribution SDK: one instance per API key, a customer id,
// connect, named events, opt in and out, the impression-revenue subscription
// and the deferred deep link. The deep-link answer comes from a thread of the
// SDK's own after a scripted delay and reaches the listener through the
// main-thread queue, on the main thread. The thread is joined at shutdown.
//
// Scripted by "sdk.json" in the data folder, section "attribution":
//   { "deepLinkDelay": 0.3,                    seconds of real time
//     "deepLink": { "campaign_name": "...", ... } | null }   null: never answers
// Every call and answer goes to "attribution.jsonl" in the data folder and to
// Calls(). The API key is never recorded.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/sdk_script.h"

namespace sdk {

class AttributionSdk {
public:
    // The platform's name; records key their attribution data by it.
    static constexpr const char* PlatformName = "StandInAttribution";

    using DeepLinkData = std::map<std::string, std::string>;
    using DeepLinkListener = std::function<void(const DeepLinkData&)>;

    // The instance for `apiKey`, made on first use; none with no engine running.
    static AttributionSdk* GetInstance(const std::string& apiKey);
    static int InstanceCount();

    void SetCustomerUserId(const std::string& id);
    void Connect();
    void GetDeferredDeepLink(DeepLinkListener listener);
    void SubscribeForAdRevenue();
    void SendEvent(const std::string& eventName);
    void OptIn();
    void OptOut();

    const std::string& customerUserId() const { return customerUserId_; }
    bool connected() const { return connected_; }
    bool optedOut() const { return optedOut_; }

    // Scripting (tests) and records.
    static void SetScript(const nlohmann::json& section);
    static const std::vector<SdkCall>& Calls();
    static std::vector<SdkCall> CallsNamed(const std::string& name);
    // Names of the events sent so far, in order.
    static std::vector<std::string> Events();
    static std::string LogFile();

private:
    friend class AttributionSdkSystem;
    AttributionSdk() = default;
    std::string customerUserId_;
    bool connected_ = false;
    bool optedOut_ = false;
    bool revenueSubscribed_ = false;
};

} // namespace sdk
