#pragma once
// Stand-in for the social SDK: initialise with a completion listener and a
// game-visibility listener, is-initialised, activate the application. The
// initialisation completes on a later frame, on the main thread.
//
// Scripted by "sdk.json" in the data folder, section "social":
//   { "initDelay": 0.2, "initSucceeds": true }
// Every call and answer goes to "social.jsonl" in the data folder and to Calls().
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/sdk_script.h"

namespace sdk {

class SocialSdk {
public:
    static constexpr const char* Name = "StandInSocial";

    static bool IsInitialized();
    static void Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHideUnity);
    static void ActivateApp();
    // The platform's side: the game is covered (false) or shown again (true).
    static void SetGameShown(bool shown);

    static void SetScript(const nlohmann::json& section);
    static const std::vector<SdkCall>& Calls();
    static std::vector<SdkCall> CallsNamed(const std::string& name);
};

} // namespace sdk
