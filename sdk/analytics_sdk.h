#pragma once
// Stand-in for the analytics-event SDK: events with ordered text or number
// parameters go to an in-memory sink (read by tests) and, when the engine has
// a data folder, to <data>/analytics.jsonl, one JSON object a line.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace sdk {

// Parameter values are texts or numbers; order is kept as given.
using AnalyticsParameters = std::vector<std::pair<std::string, nlohmann::ordered_json>>;

struct AnalyticsEvent {
    std::string name;
    AnalyticsParameters parameters;
};

enum class DependencyStatus { Available = 0, UnavailableOther = 1 };

class AnalyticsSdk {
public:
    // The start-up dependency check and fix: runs on a worker thread of the
    // SDK's task system, and so does the continuation, which must touch only
    // the SDK (the collection switch is atomic). The worker is joined when the
    // engine shuts down. sdk.json "analytics": { "dependencyStatus":
    // "Available" | "UnavailableOther" } scripts the result.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);
    // Waits for a running check (tests).
    static void WaitForDependencyCheck();

    static void LogEvent(const std::string& name, const AnalyticsParameters& parameters = {});

    // Collection switch of the real SDK; events are recorded either way, the
    // flag is kept so callers and tests can see it was switched on.
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool IsAnalyticsCollectionEnabled();

    // The in-memory sink, emptied whenever an engine is created.
    static const std::vector<AnalyticsEvent>& Events();
    static int Count(const std::string& name);
    static void Clear();

    // Folder of analytics.jsonl; set from the engine options at start-up.
    static void SetDataDir(const std::string& dir);
    static std::string FilePath();
};

} // namespace sdk
