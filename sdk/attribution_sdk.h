#pragma once
// Stand-in for the attribution SDK.
namespace sdk {

class AttributionSdk {
public:
    // The platform's name; records key their attribution data by it.
    static constexpr const char* PlatformName = "StandInAttribution";
};

} // namespace sdk
