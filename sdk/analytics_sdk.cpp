/*
 * Records analytics events in memory and in an append-only file, and runs the dependency check on
 * a worker thread. The static methods share one process-wide State, which the system resets when
 * an engine starts. At most one worker exists at a time, and it is joined before a new check, a
 * new engine's reset and shutdown.
 */
#include "sdk/analytics_sdk.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "sdk/sdk_script.h"

namespace sdk {

namespace {
// workerMutex guards only the thread handle. The events and the folder have no lock, so they must
// not be touched from the continuation.
struct State {
    std::vector<AnalyticsEvent> events;
    std::string dataDir;
    std::atomic<bool> collection{false};   // switched from an SDK worker thread
    bool fileErrorLogged = false;
    std::mutex workerMutex;
    std::thread worker;
    DependencyStatus scripted = DependencyStatus::Available;
};
State& S() {
    static State s;
    return s;
}

// Each engine starts with an empty sink and takes its data folder.
class AnalyticsSdkSystem : public engine::EngineSystem {
public:
    void OnInit(const engine::EngineOptions& o) override {
        // Must come first: a continuation left from an earlier engine could otherwise switch
        // collection on after the reset below.
        AnalyticsSdk::WaitForDependencyCheck();
        AnalyticsSdk::Clear();
        AnalyticsSdk::SetDataDir(o.dataDir);
        S().collection = false;
        auto section = ReadScriptSection(o.dataDir, "analytics", "[Analytics SDK] ");
        std::string status = ScriptText(section, "dependencyStatus", "Available", "[Analytics SDK] ");
        // Any text other than "Available" counts as UnavailableOther.
        S().scripted = status == "Available" ? DependencyStatus::Available : DependencyStatus::UnavailableOther;
    }
    void OnShutdown() override { AnalyticsSdk::WaitForDependencyCheck(); }
};
} // namespace

ENGINE_REGISTER_SYSTEM(AnalyticsSdkSystem, 900)

void AnalyticsSdk::LogEvent(const std::string& name, const AnalyticsParameters& parameters) {
    State& s = S();
    // Stored before any file work, so Events() and Count() see the event even with no folder or a
    // failed write.
    s.events.push_back({name, parameters});
    if (s.dataDir.empty()) return;

    nlohmann::ordered_json line;
    line["event"] = name;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (auto& [k, v] : parameters) params[k] = v;
    line["parameters"] = std::move(params);

    std::error_code ec;
    std::filesystem::create_directories(s.dataDir, ec);
    std::ofstream out(FilePath(), std::ios::app);
    if (!out) {
        // Logged once, until SetDataDir clears the flag, so a bad folder does not produce an error
        // for each event.
        if (!s.fileErrorLogged) engine::Log::Error("[Analytics SDK] cannot write " + FilePath() + "; events are kept in memory only");
        s.fileErrorLogged = true;
        return;
    }
    // Invalid UTF-8 in a name must not stop the game: replace it.
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void AnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
    // Joins the previous worker, since assigning to a std::thread that is still joinable ends the
    // program. It runs before the lock below because it takes the same non-recursive mutex.
    WaitForDependencyCheck();
    State& s = S();
    DependencyStatus result = s.scripted;
    std::lock_guard<std::mutex> l(s.workerMutex);
    s.worker = std::thread([result, continuation = std::move(continuation)] {
        if (continuation) continuation(result);
    });
}

// Must not be called from the continuation: the worker would be waiting for itself.
void AnalyticsSdk::WaitForDependencyCheck() {
    State& s = S();
    std::lock_guard<std::mutex> l(s.workerMutex);
    if (s.worker.joinable()) s.worker.join();
}

void AnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) { S().collection = enabled; }
bool AnalyticsSdk::IsAnalyticsCollectionEnabled() { return S().collection; }

const std::vector<AnalyticsEvent>& AnalyticsSdk::Events() { return S().events; }

int AnalyticsSdk::Count(const std::string& name) {
    int n = 0;
    for (auto& e : S().events)
        if (e.name == name) ++n;
    return n;
}

void AnalyticsSdk::Clear() { S().events.clear(); }

void AnalyticsSdk::SetDataDir(const std::string& dir) {
    S().dataDir = dir;
    S().fileErrorLogged = false;
}

std::string AnalyticsSdk::FilePath() {
    return S().dataDir.empty() ? std::string() : (std::filesystem::path(S().dataDir) / "analytics.jsonl").string();
}

} // namespace sdk
