#pragma once
// Stand-in for the platform's advertising-identifier query: answers on a later
// frame, on the main thread, with an identifier, the tracking flag and an
// error text. By default the identifier is a random UUID made once per data
// folder (<data>/advertising-id). Scripted by "sdk.json", section
// "advertisingId": { "id": "...", "trackingEnabled": true, "error": "",
// "delay": 0.1 } (an "id" of "" answers with no identifier).
#include <functional>
#include <string>

namespace sdk {

class AdvertisingId {
public:
    using Callback = std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& error)>;
    static void RequestAdvertisingIdentifierAsync(Callback callback);
    // Queries asked so far in this engine run.
    static int Requests();
};

} // namespace sdk
