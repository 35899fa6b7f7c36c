#pragma once
// Stand-in for the ad-bidding SDK: video and banner bid requests answered
// after a scripted delay with a response text or an error, on the main thread
// and never inside the call that asked; a destroyed request never answers.
//
// Scripted by "sdk.json" in the data folder, section "bidding":
//   { "latency": 0.3,
//     "video": { <bid settings> }, "banner": { ... },
//     "slots": { "<slot id>": { <bid settings> } } }
// Bid settings (a slot's own override its kind's): fill (bool), response
// (text), error (text), latency (s), neverAnswer (bool).
// Every call and answer goes to "bidding.jsonl" in the data folder and to Calls().
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/sdk_script.h"

namespace sdk {

// Who asks for the bid: the mediation platform.
struct BidNetworkInfo {
    std::string mediationPlatform;
};

struct BidResponse {
    std::string responseText;
};

struct BidError {
    int code = 0;
    std::string errorText;
};

class BidRequest : public std::enable_shared_from_this<BidRequest> {
public:
    enum class Kind { Video, Banner };

    static std::shared_ptr<BidRequest> CreateVideo(int width, int height, const std::string& slotId, const BidNetworkInfo& network);
    static std::shared_ptr<BidRequest> CreateBanner(int width, int height, const std::string& slotId, const BidNetworkInfo& network);

    std::function<void(const BidResponse&)> onSuccess;
    std::function<void(const BidError&)> onFailure;

    void LoadAd();
    // Banner requests: stops the request's fetching; it never answers after this.
    void DestroyFetchManager();

    Kind kind() const { return kind_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& slotId() const { return slotId_; }
    bool destroyed() const { return destroyed_; }

private:
    friend class BiddingSdkSystem;
    BidRequest() = default;
    Kind kind_ = Kind::Video;
    int width_ = 0, height_ = 0;
    std::string slotId_;
    BidNetworkInfo network_;
    bool destroyed_ = false;
};

class BiddingSdk {
public:
    // The platform's name; the mediation SDK's adapter reads the bid from the
    // local extra parameters named after it.
    static constexpr const char* PlatformName = "Amazon";
    static std::string ResponseParameter();   // "amazon_ad_response"
    static std::string ErrorParameter();      // "amazon_ad_error"

    static void Initialize(const std::string& appId);
    static bool IsInitialized();
    static void SetUseGeoLocation(bool on);

    static void SetScript(const nlohmann::json& section);
    static const std::vector<SdkCall>& Calls();
    static std::vector<SdkCall> CallsNamed(const std::string& name);
    static std::string LogFile();
};

} // namespace sdk
