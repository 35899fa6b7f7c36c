/*
 * Simulates an ad mediation SDK for interstitial, rewarded and banner ads, answering a game's
 * calls from a JSON script. The static MediationSdk functions forward to the running engine's
 * MediationSdkSystem, or use an empty Detached object when there is none. Loads and shows work on
 * per-unit state in units_, and delayed answers wait in pending_. A fullscreen ad occupies the
 * single showing_ slot until it closes. Step advances all this once a frame, while HandlePointer
 * and Draw handle taps and the picture.
 */
#include "sdk/mediation_sdk.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"

namespace sdk {

namespace {

namespace fs = std::filesystem;
using OJson = nlohmann::ordered_json;

const char* const kTag = "[MediationSdk] ";
// Load and Show receive these as const char* and compare pointers, so callers must pass these very
// constants and not an equal literal. Once the format is held in a std::string, the same test
// compares text.
const char* const kFormatInter = "INTER";
const char* const kFormatRewarded = "REWARDED";
const char* const kFormatBanner = "BANNER";

// Error codes the game may see.
constexpr int kErrNoFill = 204;
// Reported by loads only. A show before initialisation gives kErrNotReady instead.
constexpr int kErrNotInitialised = -5;
constexpr int kErrNotReady = -23;
constexpr int kErrAnotherAdShowing = -24;
// Used both when an ad refuses to appear and when it stops after it was displayed.
constexpr int kErrDisplayFailed = -4205;

// Numbers the systems, so an initialisation answer posted for an earlier engine's system can be
// told from one for the current system.
std::atomic<uint64_t> g_nextSystemId{1};

// Loads, countdowns and rewards are all timed on the unscaled clock, so a changed time scale does
// not stretch or stop them.
double Now() { return engine::Time::unscaledTimeD(); }
int64_t Frame() { return engine::Time::frameCount(); }

OJson InfoJson(const AdInfo& a) {
    OJson j;
    j["adUnitIdentifier"] = a.adUnitIdentifier;
    j["adFormat"] = a.adFormat;
    j["networkName"] = a.networkName;
    j["networkPlacement"] = a.networkPlacement;
    j["placement"] = a.placement;
    j["creativeIdentifier"] = a.creativeIdentifier;
    j["revenue"] = a.revenue;
    return j;
}
OJson ErrorJson(const ErrorInfo& e) {
    OJson j;
    j["code"] = e.code;
    j["message"] = e.message;
    return j;
}

// One ad unit in one format. The phase goes from Idle to Loading to Ready, and back to Idle after
// a failed load or when a fullscreen ad is shown. A banner that has loaded stays Ready.
struct UnitState {
    std::string id;
    std::string format;
    enum Phase { Idle, Loading, Ready } phase = Idle;
    AdInfo ad;
    std::map<std::string, size_t> uses;   // per setting: entries of a list used so far
    std::map<std::string, std::string> localExtras;
    int served = 0;
    // Banners.
    bool created = false;
    bool shown = false;
    // Limits revenue to one payment per banner load, however often the banner is hidden and shown
    // again. A finished load clears it.
    bool paidForLoad = false;
    std::string bannerPlacement;
    BannerPosition position = BannerPosition::BottomCenter;
};

// The fullscreen ad accepted by Show, with its script settings read once, so a later SetScript
// does not alter it. It is active from the call but displayed only from a later frame. Assigning a
// default Showing frees the slot.
struct Showing {
    bool active = false;
    std::string unit;
    std::string format;
    AdInfo ad;
    bool displayed = false;
    double displayedAt = 0;
    int64_t displayedFrame = 0;
    // In seconds since displayedAt, not since the show call; rewardAt and clickAt are measured the
    // same way.
    double duration = 5;
    bool autoClose = true;
    bool rewardOn = true;
    double rewardAt = 5;
    Reward reward;
    bool rewardSent = false;
    // A negative value means that no scripted click happens.
    double clickAt = -1;
    bool clickSent = false;
    bool closeRequested = false;
    bool failAfterDisplayed = false;
    bool hiddenTwice = false;
    bool rewardAfterHidden = false;
    bool hiddenAfterFail = false;
    // This and pressOnAd remember where the current press began, so a release counts only when it
    // ends in the same region.
    bool pressOnClose = false;
    bool pressOnAd = false;
};

// A queued action that runs once both its time and its frame have come. Among entries due at the
// same time, the lower seq runs first, which keeps the order of queueing.
struct Pending {
    double due;
    int64_t notBeforeFrame;
    uint64_t seq;
    std::function<void()> fn;
};

struct Layout {
    engine::ScreenRect area, closeButton, header, progress, rewardBand, banner;
};

// Derives all rectangles from the screen size, with y growing downwards. For 576 by 1244: s is
// 69.12 and m is 17.28, so the header is 103.68 high and the close button starts at x 489.6. The
// banner keeps a 320 to 50 shape: 576 * 50 / 320 gives a height of 90, starting at y 1154. Drawing
// and hit tests both use this function, so a change here moves both together.
Layout ComputeLayout(float w, float h) {
    Layout l;
    l.area = {0, 0, w, h};
    float s = 0.12f * std::min(w, h);
    float m = 0.03f * w;
    l.header = {0, 0, w, s + 2 * m};
    l.closeButton = {w - s - m, m, s, s};
    l.progress = {m, s + 2 * m + m, w - 2 * m, 0.012f * h};
    l.rewardBand = {m, h - 0.14f * h, w - 2 * m, 0.06f * h};
    float bh = w * 50.f / 320.f;
    l.banner = {0, h - bh, w, bh};
    return l;
}

// All four edges count as inside.
bool Inside(const engine::ScreenRect& r, const engine::Vector2& p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

} // namespace

// The SDK's state for one engine run.
class MediationSdkSystem : public engine::EngineSystem {
public:
    MediationSdkSystem() : id_(g_nextSystemId++) {}
    ~MediationSdkSystem() override { Stop(); }

    // The data folder must be stored before the script and the log are opened, since both paths
    // are built from it.
    void OnInit(const engine::EngineOptions& o) override {
        headless_ = o.headless;
        width_ = static_cast<float>(o.windowWidth);
        height_ = static_cast<float>(o.windowHeight);
        dataDir_ = o.dataDir;
        LoadScriptFile();
        OpenLog();
        // The callback holds this, so Stop has to remove it before the system is destroyed.
        overlayToken_ = engine::Overlays::Add(100000, [this](engine::OverlaySink& sink) { Draw(sink); });
    }
    void OnBeginFrame() override {
        // Step runs first, so the modal flag below already reflects an ad that appeared or closed
        // in this frame.
        Step();
        // A displayed ad owns the screen: taps on it never reach the game below.
        engine::Input::SetModal((showing_.active && showing_.displayed) || debuggerShown_);
    }
    void OnInput() override { HandlePointer(); }
    void OnShutdown() override { Stop(); }

    // ----- records -----
    void Record(const char* kind, const std::string& name, OJson args) {
        CallRecord r;
        r.time = Now();
        r.frame = Frame();
        r.kind = kind;
        r.name = name;
        // The log line keeps its keys in insertion order, while the record holds a plain Json, so
        // the arguments are converted through text. This has to happen before args is moved into
        // the line.
        r.args = Json::parse(args.dump());
        calls_.push_back(r);
        if (log_.is_open()) {
            OJson line;
            line["time"] = r.time;
            line["frame"] = r.frame;
            // The kind serves as the key, so a line reads like
            // {"time":1.5,"frame":90,"call":"LoadBanner","args":{...}}, with "callback" in its
            // place for events.
            line[kind] = name;
            line["args"] = std::move(args);
            log_ << line.dump() << '\n';
            // Flushing each line lets the log be read while the game runs, and keeps the lines
            // written so far if the process dies.
            log_.flush();
        }
        if (verbose_) engine::Log::Info(std::string(kTag) + kind + " " + name + " " + r.args.dump());
    }

    // ----- script -----
    void SetScript(const Json& j) {
        // Accepts either a whole script with a "mediation" section or the contents of that section
        // alone. Whatever comes in, script_ ends up as an object, which the lookups below count
        // on.
        if (j.is_object() && j.contains("mediation")) {
            if (j["mediation"].is_object()) script_ = j["mediation"];
            else {
                engine::Log::Error(std::string(kTag) + "the script's \"mediation\" section is not an object; using the defaults");
                script_ = Json::object();
            }
        } else if (j.is_object()) {
            script_ = j;
        } else {
            engine::Log::Error(std::string(kTag) + "the script is not a JSON object; using the defaults");
            script_ = Json::object();
        }
        // With a new script, each badly typed setting may warn once more. The list positions in
        // UnitState::uses are kept.
        warned_.clear();
    }

    // A unit's setting: its own, else its format's, else none.
    Json Setting(const UnitState& u, const std::string& key) const {
        // Units are looked up by id alone, so one id used in two formats shares this section.
        if (script_.contains("units") && script_["units"].is_object() && script_["units"].contains(u.id)) {
            const Json& s = script_["units"][u.id];
            // An explicit null on the unit ends the search here, so the caller's default applies
            // and not the format's value.
            if (s.is_object() && s.contains(key)) return s[key];
        }
        std::string section = u.format == kFormatInter ? "interstitial" : u.format == kFormatRewarded ? "rewarded" : "banner";
        if (script_.contains(section) && script_[section].is_object() && script_[section].contains(key)) return script_[section][key];
        // Null stands for "not set"; the typed readers below turn it into their default without a
        // warning.
        return nullptr;
    }
    // Lists give one entry per use, the last one repeating.
    Json Next(UnitState& u, const std::string& key) {
        // Reading advances the list, so this must be called once per use. With "fill": [false,
        // true] the first load fails and later ones fill: the index is 0, then 1, then 2 cut back
        // to 1. A value that is not a list is returned as it is.
        Json v = Setting(u, key);
        if (!v.is_array()) return v;
        // Handled before size() - 1 is computed, which would wrap round for an empty list.
        if (v.empty()) return nullptr;
        size_t& i = u.uses[key];
        Json e = v[std::min(i, v.size() - 1)];
        ++i;
        return e;
    }
    void WarnType(const UnitState& u, const std::string& key, const char* expected) {
        std::string k = u.id + "/" + key;
        // insert reports whether the entry is new, so each setting of a unit warns once until the
        // next SetScript.
        if (warned_.insert(k).second)
            engine::Log::Warning(std::string(kTag) + "script: \"" + key + "\" of " + u.id + " should be " + expected + "; using the default");
    }
    bool Bool(UnitState& u, const std::string& key, bool def, bool sequence = false) {
        // Only sequence settings may be lists. For the others a list is a wrong type: it warns and
        // gives the default.
        Json v = sequence ? Next(u, key) : Setting(u, key);
        if (v.is_null()) return def;
        if (v.is_boolean()) return v.get<bool>();
        WarnType(u, key, "true or false");
        return def;
    }
    double Number(UnitState& u, const std::string& key, double def, bool sequence = false) {
        Json v = sequence ? Next(u, key) : Setting(u, key);
        if (v.is_null()) return def;
        if (v.is_number()) {
            double d = v.get<double>();
            // Infinity and NaN are refused here, so the time arithmetic built on these numbers
            // stays finite.
            if (std::isfinite(d)) return d;
        }
        WarnType(u, key, "a number");
        return def;
    }
    // A whole number in [lo, hi]; anything else (1e20, 2.5) warns and gives the default.
    int Integer(UnitState& u, const std::string& key, int def, int lo, int hi) {
        Json v = Setting(u, key);
        if (v.is_null()) return def;
        if (v.is_number()) {
            double d = v.get<double>();
            // The range is tested before the cast, because converting a double that does not fit
            // an int is undefined. 3.0 is accepted as 3.
            if (d >= lo && d <= hi && d == std::floor(d)) return static_cast<int>(d);
        }
        WarnType(u, key, ("a whole number from " + std::to_string(lo) + " to " + std::to_string(hi)).c_str());
        return def;
    }
    // A number that is zero or more: negative revenues and rewards are refused.
    double NonNegative(UnitState& u, const std::string& key, double def, bool sequence = false) {
        // A negative list entry gives the default but still uses up its place in the list.
        double d = Number(u, key, def, sequence);
        if (d >= 0) return d;
        WarnType(u, key, "zero or more");
        return def;
    }
    std::string Text(UnitState& u, const std::string& key, const std::string& def) {
        Json v = Setting(u, key);
        if (v.is_null()) return def;
        if (v.is_string()) return v.get<std::string>();
        WarnType(u, key, "a text");
        return def;
    }
    double TopNumber(const char* key, double def) const {
        // For settings of the script as a whole. A negative number becomes 0, and a wrong type
        // gives the default without a warning.
        if (script_.contains(key) && script_[key].is_number()) return std::max(0.0, script_[key].get<double>());
        return def;
    }

    // ----- initialisation -----
    void InitializeSdk() {
        OJson a = OJson::object();
        // A repeated call is recorded with its reason and changes nothing. It must also not reach
        // the thread start below: assigning to a std::thread that is still joinable ends the
        // program.
        if (initRequested_) {
            a["ignored"] = "already initialising or initialised";
            Record("call", "InitializeSdk", a);
            return;
        }
        Record("call", "InitializeSdk", a);
        initRequested_ = true;
        initFrame_ = Frame();
        initReadyAt_ = Now() + TopNumber("initDelay", 0.3);
        SdkConfiguration cfg;
        // Only an explicit false makes initialisation fail; a missing or wrongly typed value
        // counts as success.
        cfg.isSuccessfullyInitialized = !(script_.contains("initSucceeds") && script_["initSucceeds"].is_boolean() && !script_["initSucceeds"].get<bool>());
        cfg.countryCode = script_.contains("countryCode") && script_["countryCode"].is_string() ? script_["countryCode"].get<std::string>() : "US";
        cfg.consentFlowUserGeography = ConsentFlowUserGeography::Other;
        if (script_.contains("consentGeography")) {
            const Json& g = script_["consentGeography"];
            // The range test keeps the cast within the three geographies. A value such as 5 fails
            // it, matches none of the texts below, and leaves Other in place with a warning.
            if (g.is_number_integer() && g >= 0 && g <= 2) cfg.consentFlowUserGeography = static_cast<ConsentFlowUserGeography>(g.get<int>());
            else if (g == "gdpr") cfg.consentFlowUserGeography = ConsentFlowUserGeography::Gdpr;
            else if (g == "unknown") cfg.consentFlowUserGeography = ConsentFlowUserGeography::Unknown;
            else if (g != "other") engine::Log::Warning(std::string(kTag) + "script: \"consentGeography\" should be \"gdpr\", \"other\", \"unknown\" or 0..2; using \"other\"");
        }
        // The handshake runs on the SDK's own thread; its answer comes back
        // through the main-thread queue like any SDK callback.
        uint64_t id = id_;
        // The thread copies the id and the configuration and does not touch the system, which may
        // be gone by the time the posted answer runs. The answer looks the system up again and
        // compares ids, so a newer engine ignores an answer meant for an older one.
        worker_ = std::thread([id, cfg] {
            engine::MainThread::Post([id, cfg] {
                if (auto* s = Find(); s && s->id_ == id) s->InitAnswer(cfg);
            });
        });
    }
    void InitAnswer(const SdkConfiguration& cfg) {
        // Only stores the answer. DeliverInitIfDue raises the event once the scripted delay has
        // passed too.
        initAnswer_ = cfg;
        initAnswered_ = true;
    }
    void DeliverInitIfDue() {
        if (!initRequested_ || initialized_) return;
        if (Now() + 1e-9 < initReadyAt_) return;
        // The answer needs two frames: after a call in frame 10, Step joins the thread in frame 11
        // and the posted answer is drained in frame 12. The explicit frame test holds the event
        // back even when the thread's answer arrives sooner.
        if (!initAnswered_ || Frame() < initFrame_ + 2) return;
        // Set before the event is raised, so a listener can start loading ads at once.
        initialized_ = true;
        config_ = initAnswer_;
        OJson a;
        a["isSuccessfullyInitialized"] = config_.isSuccessfullyInitialized;
        a["countryCode"] = config_.countryCode;
        a["consentFlowUserGeography"] = static_cast<int>(config_.consentFlowUserGeography);
        Record("callback", "OnSdkInitializedEvent", a);
        onInitialized_.Raise(config_);
    }

    // ----- queue -----
    void Later(double delay, std::function<void()> fn) {
        // Requiring the next frame means that fn never runs inside the call that queued it, even
        // with a delay of zero. Negative delays count as zero.
        pending_.push_back({Now() + std::max(0.0, delay), Frame() + 1, nextSeq_++, std::move(fn)});
    }
    void RunDue() {
        // Searches for the earliest due entry again after each run, since the action just run may
        // have queued more. Those new entries wait for the next frame, so the loop comes to an
        // end.
        for (;;) {
            auto best = pending_.end();
            for (auto it = pending_.begin(); it != pending_.end(); ++it) {
                // The small allowance keeps a rounding error in the clock from putting an entry
                // off by a frame.
                if (it->due > Now() + 1e-9 || it->notBeforeFrame > Frame()) continue;
                if (best == pending_.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq)) best = it;
            }
            if (best == pending_.end()) return;
            // The action is moved out and its entry erased before it runs. It may call Later,
            // which can reallocate pending_ and would leave best dangling.
            auto fn = std::move(best->fn);
            pending_.erase(best);
            fn();
        }
    }

    UnitState& Unit(const std::string& id, const std::string& format) {
        // The key joins format and id, as in "INTER|abc", so one id can be loaded separately in
        // two formats. A missing unit is created. The returned reference stays valid when others
        // are added, because units_ is a std::map.
        auto key = format + "|" + id;
        auto& u = units_[key];
        u.id = id;
        u.format = format;
        return u;
    }

    // ----- loads -----
    void Load(const std::string& unitId, const char* format) {
        auto& u = Unit(unitId, format);
        OJson a;
        a["adUnitId"] = unitId;
        const char* callName = format == kFormatInter ? "LoadInterstitial" : format == kFormatRewarded ? "LoadRewardedAd" : "LoadBanner";
        // A load under way or an ad in hand is not replaced. The ignored call is recorded, but no
        // event follows it.
        if (u.phase != UnitState::Idle) {
            a["ignored"] = u.phase == UnitState::Loading ? "already loading" : "already loaded";
            Record("call", callName, a);
            return;
        }
        Record("call", callName, a);
        StartLoad(u);
    }
    void StartLoad(UnitState& u) {
        // The outcome is decided here and only delivered after the latency, so a script set in
        // between does not change it.
        u.phase = UnitState::Loading;
        double latency = std::max(0.0, Number(u, "loadLatency", 1.0));
        bool sdkReady = initialized_ && config_.isSuccessfullyInitialized;
        // The order of the tests matters: a load refused before initialisation does not read
        // "fill", so it uses up no entry of a scripted list.
        bool fill = sdkReady && Bool(u, "fill", true, true);
        std::string unitId = u.id;
        std::string format = u.format;
        ErrorInfo err;
        if (!sdkReady) err = {kErrNotInitialised, "The SDK is not initialised"};
        else if (!fill) err = {Integer(u, "loadErrorCode", kErrNoFill, INT_MIN, INT_MAX), Text(u, "loadErrorMessage", "No fill")};
        AdInfo ad;
        if (fill) {
            ad.adUnitIdentifier = unitId;
            ad.adFormat = format;
            ad.networkName = Text(u, "network", "StandInNetwork");
            ad.networkPlacement = Text(u, "networkPlacement", "standin-" + unitId);
            // The counter rises with each filled load, even when the script names a creative. By
            // default the first ad is "creative-1" and the second "creative-2".
            ad.creativeIdentifier = Text(u, "creativeId", "creative-" + std::to_string(++u.served));
            double defRevenue = format == kFormatInter ? 0.002 : format == kFormatRewarded ? 0.01 : 0.0003;
            // Revenue may be a list, and moves on once per filled load; failed loads leave it
            // where it is.
            ad.revenue = NonNegative(u, "revenue", defRevenue, true);
        }
        // Captures the id and format and finds the unit again on delivery, so it holds copies and
        // no reference into units_.
        Later(latency, [this, unitId, format, fill, err, ad] {
            auto& st = Unit(unitId, format);
            if (st.phase != UnitState::Loading) return;
            if (fill) {
                // The state changes before the event is raised, so a listener may check for the ad
                // or show it straight away.
                st.phase = UnitState::Ready;
                st.ad = ad;
                if (format == kFormatBanner) st.ad.placement = st.bannerPlacement;
                st.paidForLoad = false;
                OJson a;
                a["adUnitId"] = unitId;
                a["adInfo"] = InfoJson(ad);
                Record("callback", Prefix(format) + "OnAdLoadedEvent", a);
                LoadedEvent(format).Raise(unitId, ad);
                // Covers a banner that was shown before its load finished; for one shown after
                // loading, ShowBanner queues the payment.
                if (format == kFormatBanner) PayBannerIfShown(st);
            } else {
                // Back to Idle before the event, so a listener can ask for another load at once
                // instead of being ignored as "already loading".
                st.phase = UnitState::Idle;
                OJson a;
                a["adUnitId"] = unitId;
                a["error"] = ErrorJson(err);
                Record("callback", Prefix(format) + "OnAdLoadFailedEvent", a);
                LoadFailedEvent(format).Raise(unitId, err);
            }
        });
    }
    static std::string Prefix(const std::string& format) {
        return format == kFormatInter ? "Interstitial." : format == kFormatRewarded ? "Rewarded." : "Banner.";
    }
    engine::Event<const std::string&, const AdInfo&>& LoadedEvent(const std::string& f) {
        return f == kFormatInter ? inter_.OnAdLoadedEvent : f == kFormatRewarded ? rewarded_.OnAdLoadedEvent : banner_.OnAdLoadedEvent;
    }
    engine::Event<const std::string&, const ErrorInfo&>& LoadFailedEvent(const std::string& f) {
        return f == kFormatInter ? inter_.OnAdLoadFailedEvent : f == kFormatRewarded ? rewarded_.OnAdLoadFailedEvent : banner_.OnAdLoadFailedEvent;
    }
    FullscreenAdCallbacks& Callbacks(const std::string& f) {
        // Any format other than INTER gives the rewarded callbacks, so this must not be used for
        // banners. The casts give both branches the shared base type.
        return f == kFormatInter ? static_cast<FullscreenAdCallbacks&>(inter_) : static_cast<FullscreenAdCallbacks&>(rewarded_);
    }

    bool IsReady(const std::string& unitId, const char* format) {
        // Uses find and not Unit, so merely asking does not create a unit, which would also appear
        // as a row in the debugger.
        auto it = units_.find(std::string(format) + "|" + unitId);
        return initialized_ && it != units_.end() && it->second.phase == UnitState::Ready;
    }

    // ----- shows -----
    void Show(const std::string& unitId, const std::string& placement, const char* format) {
        auto& u = Unit(unitId, format);
        OJson a;
        a["adUnitId"] = unitId;
        a["placement"] = placement;
        Record("call", format == kFormatInter ? "ShowInterstitial" : "ShowRewardedAd", a);
        // Works on a copy, so the placement of this show is not written back to the unit's loaded
        // ad.
        AdInfo info = u.ad;
        info.adUnitIdentifier = unitId;
        info.adFormat = format;
        info.placement = placement;
        std::string f = format;
        if (!initialized_ || u.phase != UnitState::Ready) {
            FailDisplay(unitId, f, {kErrNotReady, "The ad is not ready"}, info, false);
            return;
        }
        // The unit is left Ready here, so its ad can still be shown after the other one has gone.
        if (showing_.active) {
            FailDisplay(unitId, f, {kErrAnotherAdShowing, "Another ad is on screen"}, info, false);
            return;
        }
        // A shown ad is used up; the next one needs a new load.
        u.phase = UnitState::Idle;
        // Read after the phase was reset, so an ad that fails to display is used up as well and
        // needs a new load.
        if (Bool(u, "displayFail", false, true)) {
            FailDisplay(unitId, f, {kErrDisplayFailed, "The ad could not be displayed"}, info, Bool(u, "hiddenAfterFail", false));
            return;
        }
        Showing s;
        s.active = true;
        s.unit = unitId;
        s.format = f;
        s.ad = info;
        s.duration = std::max(0.0, Number(u, "duration", 5.0));
        // Without a script setting, a headless run closes the ad by itself after its duration,
        // while other runs wait for a close.
        s.autoClose = Bool(u, "autoClose", headless_);
        s.rewardOn = Bool(u, "reward", true, true);
        // Falls back to the ad's duration, so by default the reward comes due when the ad has run
        // to its end.
        s.rewardAt = std::max(0.0, Number(u, "rewardAt", s.duration));
        s.reward = {Text(u, "rewardLabel", "coins"), Integer(u, "rewardAmount", 1, 0, INT_MAX)};
        s.clickAt = Number(u, "clickAt", -1);
        s.failAfterDisplayed = Bool(u, "failAfterDisplayed", false);
        s.hiddenTwice = Bool(u, "hiddenTwice", false);
        s.rewardAfterHidden = Bool(u, "rewardAfterHidden", false);
        s.hiddenAfterFail = Bool(u, "hiddenAfterFail", false);
        showing_ = s;
        // StepShowing waits for a later frame than this one, so the displayed event never arrives
        // in the frame of the call.
        showFrame_ = Frame();
    }
    void FailDisplay(const std::string& unitId, const std::string& format, ErrorInfo err, AdInfo info, bool thenHidden) {
        // Failures too are reported from the queue, on the next frame at the earliest. With
        // thenHidden, the hidden event follows directly after the failure.
        Later(0, [this, unitId, format, err, info, thenHidden] {
            OJson a;
            a["adUnitId"] = unitId;
            a["error"] = ErrorJson(err);
            a["adInfo"] = InfoJson(info);
            Record("callback", Prefix(format) + "OnAdDisplayFailedEvent", a);
            Callbacks(format).OnAdDisplayFailedEvent.Raise(unitId, err, info);
            if (thenHidden) Hidden(unitId, format, info);
        });
    }
    void Hidden(const std::string& unitId, const std::string& format, const AdInfo& info) {
        OJson a;
        a["adUnitId"] = unitId;
        a["adInfo"] = InfoJson(info);
        // A listener may show the next ad from here, which overwrites showing_. Callers therefore
        // pass a copy of the ad's data and not showing_ itself.
        Record("callback", Prefix(format) + "OnAdHiddenEvent", a);
        Callbacks(format).OnAdHiddenEvent.Raise(unitId, info);
    }
    void Simple(const char* name, engine::Event<const std::string&, const AdInfo&>& ev, const std::string& unitId, const std::string& format, const AdInfo& info) {
        OJson a;
        a["adUnitId"] = unitId;
        a["adInfo"] = InfoJson(info);
        // The name is completed by the format's prefix, for example "Rewarded." and
        // "OnAdClickedEvent".
        Record("callback", Prefix(format) + name, a);
        ev.Raise(unitId, info);
    }
    void SendReward(const Showing& s) {
        OJson a;
        a["adUnitId"] = s.unit;
        a["reward"] = {{"label", s.reward.label}, {"amount", s.reward.amount}};
        a["adInfo"] = InfoJson(s.ad);
        Record("callback", "Rewarded.OnAdReceivedRewardEvent", a);
        rewarded_.OnAdReceivedRewardEvent.Raise(s.unit, s.reward, s.ad);
    }

    void StepShowing() {
        // Does nothing until the frame after the show. From then on each call takes one step:
        // display the ad, then on later frames check for failure, click, reward and close.
        if (!showing_.active || Frame() <= showFrame_) return;
        Showing& s = showing_;
        if (!s.displayed) {
            s.displayed = true;
            s.displayedAt = Now();
            s.displayedFrame = Frame();
            auto& cb = Callbacks(s.format);
            // The copy serves both events, so the second one does not depend on what listeners of
            // the first did.
            Showing copy = s;
            Simple("OnAdDisplayedEvent", cb.OnAdDisplayedEvent, copy.unit, copy.format, copy.ad);
            Simple("OnAdRevenuePaidEvent", cb.OnAdRevenuePaidEvent, copy.unit, copy.format, copy.ad);
            // Ending the step here gives the ad at least one frame on screen, even with a duration
            // of zero.
            return;
        }
        if (s.failAfterDisplayed) {
            Showing copy = s;
            // The slot is freed before the event, so a listener can show another ad in response to
            // the failure.
            showing_ = Showing{};
            OJson a;
            a["adUnitId"] = copy.unit;
            ErrorInfo err{kErrDisplayFailed, "The ad stopped playing"};
            a["error"] = ErrorJson(err);
            a["adInfo"] = InfoJson(copy.ad);
            Record("callback", Prefix(copy.format) + "OnAdDisplayFailedEvent", a);
            Callbacks(copy.format).OnAdDisplayFailedEvent.Raise(copy.unit, err, copy.ad);
            if (copy.hiddenAfterFail) Hidden(copy.unit, copy.format, copy.ad);
            return;
        }
        // Measured once, so click, reward and close in this step are all judged by the same time.
        double elapsed = Now() - s.displayedAt;
        if (s.clickAt >= 0 && !s.clickSent && elapsed + 1e-9 >= s.clickAt) {
            s.clickSent = true;
            Showing copy = s;
            Simple("OnAdClickedEvent", Callbacks(copy.format).OnAdClickedEvent, copy.unit, copy.format, copy.ad);
        }
        if (!showing_.active) return;
        bool rewarded = showing_.format == kFormatRewarded;
        // Comes before the close test, so a reward and an automatic close that fall due together
        // arrive in that order. With duration and rewardAt both 5, the step at 5 seconds sends the
        // reward and then hides the ad. If the player closes at 3 seconds, the reward is not sent.
        if (rewarded && showing_.rewardOn && !showing_.rewardSent && !showing_.rewardAfterHidden && elapsed + 1e-9 >= showing_.rewardAt) {
            showing_.rewardSent = true;
            SendReward(showing_);
        }
        if (!showing_.active) return;
        // A requested close works at any time after the ad is displayed; the duration matters only
        // with autoClose.
        bool close = showing_.closeRequested || (showing_.autoClose && elapsed + 1e-9 >= showing_.duration);
        if (!close) return;
        Showing copy = showing_;
        // The ad is off screen before anyone hears of it, so a listener may show the next one.
        showing_ = Showing{};
        Hidden(copy.unit, copy.format, copy.ad);
        // A scripted oddity: the hidden event arrives a second time, so a game's handling of
        // duplicates can be tried.
        if (copy.hiddenTwice) Hidden(copy.unit, copy.format, copy.ad);
        // Uses the values taken before the slot was freed. The late reward still requires that
        // rewardAt was reached, so an ad closed early gives none.
        if (rewarded && copy.rewardOn && copy.rewardAfterHidden && elapsed + 1e-9 >= copy.rewardAt) SendReward(copy);
    }

    // ----- banners -----
    void CreateBanner(const std::string& unitId, BannerPosition pos) {
        auto& u = Unit(unitId, kFormatBanner);
        OJson a;
        a["adUnitId"] = unitId;
        a["position"] = pos == BannerPosition::BottomCenter ? "bottom_center" : "top_center";
        Record("call", "CreateBanner", a);
        u.created = true;
        u.position = pos;
        // Creating a banner starts its load. Repeating the call updates the position, and loads
        // again only if the last load failed.
        if (u.phase == UnitState::Idle) StartLoad(u);
    }
    void PayBannerIfShown(UnitState& u) {
        // Called both when a load finishes and after a show, so the payment comes with whichever
        // is later. The tests let the other call pass without paying twice.
        if (!u.shown || u.phase != UnitState::Ready || u.paidForLoad) return;
        u.paidForLoad = true;
        u.ad.placement = u.bannerPlacement;
        OJson a;
        a["adUnitId"] = u.id;
        a["adInfo"] = InfoJson(u.ad);
        Record("callback", "Banner.OnAdRevenuePaidEvent", a);
        banner_.OnAdRevenuePaidEvent.Raise(u.id, u.ad);
    }
    void ShowBanner(const std::string& unitId, bool show) {
        auto& u = Unit(unitId, kFormatBanner);
        OJson a;
        a["adUnitId"] = unitId;
        if (!u.created) a["ignored"] = "no banner was created for this unit";
        Record("call", show ? "ShowBanner" : "HideBanner", a);
        if (!u.created) return;
        u.shown = show;
        if (show) {
            std::string id = unitId;
            // Queued so that the revenue event does not arrive inside the ShowBanner call. The
            // unit is examined again then, so a banner hidden in the meantime is not paid for.
            Later(0, [this, id] { PayBannerIfShown(Unit(id, kFormatBanner)); });
        }
    }
    const UnitState* ShownBanner() const {
        // Takes the first match in key order, so one banner is drawn and tapped even if several
        // units are shown.
        for (auto& [k, u] : units_)
            if (u.format == kFormatBanner && u.created && u.shown && u.phase == UnitState::Ready) return &u;
        return nullptr;
    }

    // ----- the player -----
    AdScreen Screen() const {
        AdScreen sc;
        Layout l = ComputeLayout(width_, height_);
        sc.area = l.area;
        sc.closeButton = l.closeButton;
        // The rectangles are filled in even when no ad is visible; the remaining fields keep their
        // defaults.
        if (!showing_.active || !showing_.displayed) return sc;
        sc.visible = true;
        sc.adUnitIdentifier = showing_.unit;
        sc.format = showing_.format;
        sc.title = "Advertisement";
        sc.closeLabel = "Close";
        double elapsed = Now() - showing_.displayedAt;
        sc.secondsLeft = std::max(0.0, showing_.duration - elapsed);
        // Rounds up, as a countdown does: 4.2 seconds left reads "5", and 0 is reached only at the
        // end. Taking off 1e-9 keeps a tiny rounding excess over 3 from reading "4".
        sc.countdown = std::to_string(static_cast<int>(std::ceil(sc.secondsLeft - 1e-9)));
        if (showing_.format == kFormatRewarded) {
            if (showing_.rewardSent) sc.rewardLine = "Reward earned: " + std::to_string(showing_.reward.amount) + " " + showing_.reward.label;
            else {
                double left = std::max(0.0, showing_.rewardAt - elapsed);
                sc.rewardLine = "Reward in " + std::to_string(static_cast<int>(std::ceil(left - 1e-9))) + " s";
            }
        }
        return sc;
    }
    // ----- the mediation debugger: one row per ad unit, coloured by its state -----
    void ShowDebugger() {
        Record("call", "ShowMediationDebugger", OJson::object());
        debuggerShown_ = true;
        // Forgets an earlier press, so a release that follows the opening cannot close the
        // debugger by itself.
        debuggerPressOnClose_ = false;
    }
    void CloseDebugger() {
        OJson a = OJson::object();
        if (!debuggerShown_) a["ignored"] = "the mediation debugger is not shown";
        Record("call", "CloseMediationDebugger", a);
        debuggerShown_ = false;
    }
    void HandleDebuggerPointer(const Layout& l) {
        for (const auto& e : engine::Input::RawFrameEvents()) {
            // A press outside the button clears the flag, so closing takes both a press and a
            // release on the button.
            if (e.kind == engine::InputEvent::PointerDown) debuggerPressOnClose_ = Inside(l.closeButton, e.position);
            else if (e.kind == engine::InputEvent::PointerUp) {
                if (debuggerPressOnClose_ && Inside(l.closeButton, e.position)) CloseDebugger();
                debuggerPressOnClose_ = false;
            }
        }
    }
    void DrawDebugger(std::vector<engine::OverlayVertex>& v, const Layout& l, float w, float h) {
        Quad(v, l.area, {0.96f, 0.96f, 0.97f, 1});
        Quad(v, l.header, {0.2f, 0.24f, 0.32f, 1});
        // Title placeholder ("Mediation Debugger").
        Quad(v, {l.header.x + 0.04f * w, l.header.y + l.header.h * 0.4f, 0.55f * w, l.header.h * 0.2f}, {0.9f, 0.9f, 0.9f, 1});
        // The SDK's own line: green once initialised.
        float m = 0.04f * w, rowH = 0.055f * h, y = l.header.y + l.header.h + m;
        engine::Color ok{0.2f, 0.7f, 0.3f, 1}, wait{0.95f, 0.65f, 0.15f, 1}, idle{0.75f, 0.75f, 0.78f, 1};
        // Draws one row and moves y, captured by reference, down to the next. Each row has a white
        // background, a square in the state's colour and a grey strip in place of text.
        auto row = [&](const engine::Color& state) {
            Quad(v, {m, y, w - 2 * m, rowH}, {1, 1, 1, 1});
            Quad(v, {m + rowH * 0.25f, y + rowH * 0.25f, rowH * 0.5f, rowH * 0.5f}, state);
            Quad(v, {m + rowH, y + rowH * 0.42f, (w - 2 * m) * 0.5f, rowH * 0.16f}, {0.35f, 0.37f, 0.42f, 1});
            y += rowH + m * 0.4f;
        };
        row(initialized_ ? ok : wait);
        // Rows follow the key order of units_, so banners come first, then interstitials, then
        // rewarded ads.
        for (auto& [k, u] : units_) row(u.phase == UnitState::Ready ? ok : u.phase == UnitState::Loading ? wait : idle);
        const auto& c = l.closeButton;
        Quad(v, c, {0.85f, 0.85f, 0.88f, 1});
        float cm = c.w * 0.25f;
        Bar(v, {c.x + cm, c.y + cm}, {c.x + c.w - cm, c.y + c.h - cm}, c.w * 0.1f, {0.1f, 0.1f, 0.1f, 1});
        Bar(v, {c.x + c.w - cm, c.y + cm}, {c.x + cm, c.y + c.h - cm}, c.w * 0.1f, {0.1f, 0.1f, 0.1f, 1});
    }

    void HandlePointer() {
        Layout l = ComputeLayout(width_, height_);
        // A displayed ad lies over the debugger and takes the taps first. Draw uses the same
        // condition, so what is seen and what is tapped agree.
        if (debuggerShown_ && !(showing_.active && showing_.displayed)) {
            HandleDebuggerPointer(l);
            return;
        }
        for (const auto& e : engine::Input::RawFrameEvents()) {
            if (showing_.active && showing_.displayed) {
                if (e.kind == engine::InputEvent::PointerDown) {
                    // The press is assigned to either the button or the ad, never both. Sliding
                    // from one to the other before releasing does nothing.
                    showing_.pressOnClose = Inside(l.closeButton, e.position);
                    showing_.pressOnAd = !showing_.pressOnClose;
                } else if (e.kind == engine::InputEvent::PointerUp) {
                    if (showing_.pressOnClose && Inside(l.closeButton, e.position)) CloseAd();
                    else if (showing_.pressOnAd && !Inside(l.closeButton, e.position)) ClickAd();
                    showing_.pressOnClose = showing_.pressOnAd = false;
                }
            } else if (e.kind == engine::InputEvent::PointerUp) {
                // A banner reacts to the release alone, wherever the press began.
                if (auto* b = ShownBanner(); b && Inside(l.banner, e.position)) {
                    // Copies the id and ad, because the click is delivered on a later frame and b
                    // points into units_.
                    std::string id = b->id;
                    AdInfo info = b->ad;
                    Later(0, [this, id, info] { Simple("OnAdClickedEvent", banner_.OnAdClickedEvent, id, kFormatBanner, info); });
                }
            }
        }
    }
    void CloseAd() {
        OJson a;
        if (!showing_.active || !showing_.displayed) a["ignored"] = "no ad on screen";
        else a["adUnitId"] = showing_.unit;
        Record("call", "CloseAd", a);
        // Only marks the ad; StepShowing takes it down and raises the hidden event in its next
        // step.
        if (showing_.active && showing_.displayed) showing_.closeRequested = true;
    }
    void ClickAd() {
        OJson a;
        if (!showing_.active || !showing_.displayed) a["ignored"] = "no ad on screen";
        else a["adUnitId"] = showing_.unit;
        Record("call", "ClickAd", a);
        if (!showing_.active || !showing_.displayed) return;
        std::string id = showing_.unit, format = showing_.format;
        AdInfo info = showing_.ad;
        // Queued like other answers, so the click event never arrives inside this call. It leaves
        // clickSent alone, so a scripted click still happens as well.
        Later(0, [this, id, format, info] { Simple("OnAdClickedEvent", Callbacks(format).OnAdClickedEvent, id, format, info); });
    }

    // ----- drawing -----
    static void Quad(std::vector<engine::OverlayVertex>& v, const engine::ScreenRect& r, const engine::Color& c) {
        engine::Vector2 a{r.x, r.y}, b{r.x + r.w, r.y}, d{r.x, r.y + r.h}, e{r.x + r.w, r.y + r.h};
        // Two triangles, a-b-e and a-e-d, share the diagonal from top left to bottom right.
        for (auto p : {a, b, e, a, e, d}) v.push_back({p, {0, 0}, c});
    }
    static void Bar(std::vector<engine::OverlayVertex>& v, engine::Vector2 p0, engine::Vector2 p1, float thick, const engine::Color& c) {
        engine::Vector2 d = p1 - p0;
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        // Avoids dividing by zero when both ends are the same point.
        if (len <= 0) return;
        // n is perpendicular to the line and half the thickness long. For (0,0) to (10,0) with
        // thickness 2 it is (0,1), so the corners lie at y 1 and y -1.
        engine::Vector2 n{-d.y / len * thick * 0.5f, d.x / len * thick * 0.5f};
        engine::Vector2 a = p0 + n, b = p1 + n, e = p1 - n, f = p0 - n;
        for (auto p : {a, b, e, a, e, f}) v.push_back({p, {0, 0}, c});
    }
    // The letters "AD" drawn with bars in a white badge at the banner's left.
    static void AdLabel(std::vector<engine::OverlayVertex>& v, const engine::ScreenRect& b) {
        float h = b.h * 0.56f, w = h * 1.5f, x = b.x + b.h * 0.3f, y = b.y + (b.h - h) / 2;
        Quad(v, {x, y, w, h}, {1, 1, 1, 1});
        const engine::Color ink{0.1f, 0.12f, 0.2f, 1};
        // Two letters of width lw and three margins fill the badge. On a banner 90 high, the badge
        // is 50.4 by 75.6, m is about 8.1 and lw about 25.7.
        float t = h * 0.12f, m = h * 0.16f, lh = h - 2 * m, lw = (w - 3 * m) / 2;
        float ax = x + m, dx = ax + lw + m, top = y + m, bottom = y + m + lh;
        // A: two slanted strokes and a bar.
        Bar(v, {ax, bottom}, {ax + lw / 2, top}, t, ink);
        Bar(v, {ax + lw / 2, top}, {ax + lw, bottom}, t, ink);
        Bar(v, {ax + lw * 0.25f, top + lh * 0.62f}, {ax + lw * 0.75f, top + lh * 0.62f}, t, ink);
        // D: a stem and a bow.
        Bar(v, {dx, top}, {dx, bottom}, t, ink);
        Bar(v, {dx, top + t / 2}, {dx + lw * 0.6f, top + t / 2}, t, ink);
        Bar(v, {dx, bottom - t / 2}, {dx + lw * 0.6f, bottom - t / 2}, t, ink);
        Bar(v, {dx + lw * 0.55f, top + t / 2}, {dx + lw, top + lh * 0.3f}, t, ink);
        Bar(v, {dx + lw, top + lh * 0.3f}, {dx + lw, top + lh * 0.7f}, t, ink);
        Bar(v, {dx + lw, top + lh * 0.7f}, {dx + lw * 0.55f, bottom - t / 2}, t, ink);
    }
    void Draw(engine::OverlaySink& sink) {
        // Uses the size of the drawing surface, whereas Screen and HandlePointer use the window
        // size from the engine options.
        float w = static_cast<float>(sink.ScreenWidth()), h = static_cast<float>(sink.ScreenHeight());
        Layout l = ComputeLayout(w, h);
        std::vector<engine::OverlayVertex> v;
        if (ShownBanner() && !(showing_.active && showing_.displayed)) {
            Quad(v, l.banner, {0.95f, 0.95f, 0.95f, 1});
            Quad(v, {l.banner.x + 4, l.banner.y + 4, l.banner.w - 8, l.banner.h - 8}, {0.25f, 0.45f, 0.85f, 1});
            AdLabel(v, l.banner);
        }
        if (showing_.active && showing_.displayed) {
            AdScreen sc = Screen();
            Quad(v, l.area, {0.08f, 0.09f, 0.12f, 1});
            Quad(v, l.header, {0.16f, 0.18f, 0.24f, 1});
            // Title placeholder ("Advertisement") until text can be drawn.
            Quad(v, {l.header.x + 0.04f * w, l.header.y + l.header.h * 0.4f, 0.45f * w, l.header.h * 0.2f}, {0.85f, 0.85f, 0.85f, 1});
            // Countdown: the bar empties as the seconds run out.
            float frac = showing_.duration > 0 ? static_cast<float>(sc.secondsLeft / showing_.duration) : 0.f;
            // With 2 of 5 seconds left, frac is 0.4. A duration of zero gives an empty bar and no
            // division by zero.
            Quad(v, l.progress, {0.3f, 0.3f, 0.35f, 1});
            Quad(v, {l.progress.x, l.progress.y, l.progress.w * frac, l.progress.h}, {1.f, 0.8f, 0.2f, 1});
            // The advertiser's picture.
            Quad(v, {0.1f * w, 0.25f * h, 0.8f * w, 0.45f * h}, {0.2f, 0.5f, 0.9f, 1});
            // Close button with its cross.
            const auto& c = l.closeButton;
            Quad(v, c, {0.9f, 0.9f, 0.9f, 1});
            float m = c.w * 0.25f;
            Bar(v, {c.x + m, c.y + m}, {c.x + c.w - m, c.y + c.h - m}, c.w * 0.1f, {0.1f, 0.1f, 0.1f, 1});
            Bar(v, {c.x + c.w - m, c.y + m}, {c.x + m, c.y + c.h - m}, c.w * 0.1f, {0.1f, 0.1f, 0.1f, 1});
            if (showing_.format == kFormatRewarded) {
                // The band turns from orange to green once the reward has been sent.
                engine::Color band = showing_.rewardSent ? engine::Color{0.2f, 0.75f, 0.3f, 1} : engine::Color{0.9f, 0.6f, 0.15f, 1};
                Quad(v, l.rewardBand, band);
            }
        }
        // Added last, so the debugger covers a banner.
        if (debuggerShown_ && !(showing_.active && showing_.displayed)) DrawDebugger(v, l, w, h);
        if (!v.empty()) sink.DrawTriangles(nullptr, v.data(), v.size(), nullptr);
    }

    // ----- frame -----
    void Step() {
        // The handshake's work is instant; joining on the first frame after the
        // call puts its answer in the queue for the next frame's drain, so the
        // answer's frame does not depend on thread scheduling.
        if (worker_.joinable() && Frame() > initFrame_) worker_.join();
        // The order decides which events come first within a frame: the initialisation answer,
        // then queued answers, then those of the ad on screen.
        DeliverInitIfDue();
        RunDue();
        StepShowing();
    }

    // Runs on shutdown and again from the destructor; each part tests its own state, so the second
    // run does nothing. The join is required, because destroying a joinable std::thread ends the
    // program.
    void Stop() {
        if (worker_.joinable()) worker_.join();
        if (overlayToken_) {
            engine::Overlays::Remove(overlayToken_);
            overlayToken_ = 0;
        }
        if (log_.is_open()) log_.close();
    }

    void LoadScriptFile() {
        if (dataDir_.empty()) return;
        fs::path p = fs::path(dataDir_) / "sdk.json";
        std::error_code ec;
        if (!fs::exists(p, ec)) return;
        std::string text;
        if (!engine::ReadFile(p.string(), text)) {
            engine::Log::Error(std::string(kTag) + "cannot read " + p.string() + "; using the defaults");
            return;
        }
        // Parsing without exceptions returns a discarded value for bad input, which is tested
        // next.
        Json j = Json::parse(text, nullptr, false);
        if (j.is_discarded()) {
            engine::Log::Error(std::string(kTag) + p.string() + " is not valid JSON; using the defaults");
            return;
        }
        // Has to come before SetScript, which would otherwise take the whole object as mediation
        // settings.
        if (j.is_object() && !j.contains("mediation")) return;   // a script for the other stand-ins only
        SetScript(j);
    }
    void OpenLog() {
        if (dataDir_.empty()) return;
        std::error_code ec;
        fs::create_directories(dataDir_, ec);
        logPath_ = (fs::path(dataDir_) / "mediation.jsonl").string();
        // Appends, so lines from earlier runs in the same folder are kept.
        log_.open(logPath_, std::ios::app);
        if (!log_.is_open()) {
            engine::Log::Error(std::string(kTag) + "cannot write " + logPath_ + "; calls are kept in memory only");
            // An empty path tells callers of LogFile that no log is being written.
            logPath_.clear();
        }
    }

    static MediationSdkSystem* Find() {
        auto* e = engine::Engine::Current();
        return e ? e->GetSystem<MediationSdkSystem>() : nullptr;
    }

    const uint64_t id_;
    bool headless_ = true;
    float width_ = 576, height_ = 1244;
    std::string dataDir_, logPath_;
    std::ofstream log_;
    Json script_ = Json::object();
    std::set<std::string> warned_;
    std::vector<CallRecord> calls_;

    bool verbose_ = false;
    std::string userId_;
    std::map<std::string, std::string> extras_;
    // These mark three stages: the call was made, the thread's answer came back, and the event was
    // delivered. Only the last lets ads load and show.
    bool initRequested_ = false, initAnswered_ = false, initialized_ = false;
    double initReadyAt_ = 0;
    int64_t initFrame_ = 0;
    // The answer waits in initAnswer_ and is copied to config_ on delivery, so GetSdkConfiguration
    // gives defaults until the event is raised.
    SdkConfiguration initAnswer_, config_;
    std::thread worker_;

    engine::Event<const SdkConfiguration&> onInitialized_;
    FullscreenAdCallbacks inter_;
    RewardedAdCallbacks rewarded_;
    BannerCallbacks banner_;
    std::map<std::string, UnitState> units_;
    std::vector<Pending> pending_;
    uint64_t nextSeq_ = 1;
    Showing showing_;
    bool debuggerShown_ = false;
    bool debuggerPressOnClose_ = false;
    int64_t showFrame_ = 0;
    int overlayToken_ = 0;

    friend class MediationSdk;
};

ENGINE_REGISTER_SYSTEM(MediationSdkSystem, 50)

namespace {
// Answers for calls made with no engine running: nothing is served.
struct Detached {
    engine::Event<const SdkConfiguration&> onInitialized;
    FullscreenAdCallbacks inter;
    RewardedAdCallbacks rewarded;
    BannerCallbacks banner;
    std::vector<CallRecord> calls;
    Json script = Json::object();
};
// Created on first use and kept until the program ends. Listeners added while no engine runs stay
// here and are not carried over to a later engine.
Detached& Off() {
    static Detached d;
    return d;
}
MediationSdkSystem* Sys(const char* call) {
    auto* s = MediationSdkSystem::Find();
    // Queries pass null and stay silent; actions pass their name, so a call that has no effect
    // leaves an error in the log.
    if (!s && call) engine::Log::Error(std::string(kTag) + call + " called with no engine running; ignored");
    return s;
}
// Builds arguments from text values only; other types, such as the flag in SetVerboseLogging, are
// set by hand.
OJson Args(std::initializer_list<std::pair<const char*, std::string>> kv) {
    OJson a = OJson::object();
    for (auto& [k, v] : kv) a[k] = v;
    return a;
}
} // namespace

engine::Event<const SdkConfiguration&>& MediationSdk::OnSdkInitializedEvent() {
    auto* s = Sys(nullptr);
    // The event belongs to the current engine's system, so listeners go away with it and must be
    // added again for the next engine. The three callback accessors below work the same way.
    return s ? s->onInitialized_ : Off().onInitialized;
}
void MediationSdk::SetUserId(const std::string& userId) {
    if (auto* s = Sys("SetUserId")) {
        s->Record("call", "SetUserId", Args({{"userId", userId}}));
        s->userId_ = userId;
    }
}
void MediationSdk::SetVerboseLogging(bool on) {
    if (auto* s = Sys("SetVerboseLogging")) {
        OJson a;
        a["enabled"] = on;
        // Recorded before the flag changes, so the call that turns verbose logging on is not
        // echoed to the engine log, while the one that turns it off is.
        s->Record("call", "SetVerboseLogging", a);
        s->verbose_ = on;
    }
}
bool MediationSdk::IsVerboseLoggingEnabled() {
    auto* s = Sys(nullptr);
    return s && s->verbose_;
}
void MediationSdk::SetExtraParameter(const std::string& key, const std::string& value) {
    if (auto* s = Sys("SetExtraParameter")) {
        s->Record("call", "SetExtraParameter", Args({{"key", key}, {"value", value}}));
        s->extras_[key] = value;
    }
}
void MediationSdk::InitializeSdk() {
    if (auto* s = Sys("InitializeSdk")) s->InitializeSdk();
}
bool MediationSdk::IsInitialized() {
    auto* s = Sys(nullptr);
    return s && s->initialized_;
}
SdkConfiguration MediationSdk::GetSdkConfiguration() {
    auto* s = Sys(nullptr);
    return s ? s->config_ : SdkConfiguration{};
}

void MediationSdk::LoadInterstitial(const std::string& id) {
    if (auto* s = Sys("LoadInterstitial")) s->Load(id, kFormatInter);
}
bool MediationSdk::IsInterstitialReady(const std::string& id) {
    auto* s = Sys(nullptr);
    return s && s->IsReady(id, kFormatInter);
}
void MediationSdk::ShowInterstitial(const std::string& id, const std::string& placement) {
    if (auto* s = Sys("ShowInterstitial")) s->Show(id, placement, kFormatInter);
}
void MediationSdk::SetInterstitialLocalExtraParameter(const std::string& id, const std::string& key, const std::string& value) {
    if (auto* s = Sys("SetInterstitialLocalExtraParameter")) {
        s->Record("call", "SetInterstitialLocalExtraParameter", Args({{"adUnitId", id}, {"key", key}, {"value", value}}));
        // Unit creates the entry when needed, so parameters may be set before the first load.
        s->Unit(id, kFormatInter).localExtras[key] = value;
    }
}
FullscreenAdCallbacks& MediationSdk::Interstitial() {
    auto* s = Sys(nullptr);
    return s ? s->inter_ : Off().inter;
}

void MediationSdk::LoadRewardedAd(const std::string& id) {
    if (auto* s = Sys("LoadRewardedAd")) s->Load(id, kFormatRewarded);
}
bool MediationSdk::IsRewardedAdReady(const std::string& id) {
    auto* s = Sys(nullptr);
    return s && s->IsReady(id, kFormatRewarded);
}
void MediationSdk::ShowRewardedAd(const std::string& id, const std::string& placement) {
    if (auto* s = Sys("ShowRewardedAd")) s->Show(id, placement, kFormatRewarded);
}
void MediationSdk::SetRewardedAdLocalExtraParameter(const std::string& id, const std::string& key, const std::string& value) {
    if (auto* s = Sys("SetRewardedAdLocalExtraParameter")) {
        s->Record("call", "SetRewardedAdLocalExtraParameter", Args({{"adUnitId", id}, {"key", key}, {"value", value}}));
        s->Unit(id, kFormatRewarded).localExtras[key] = value;
    }
}
RewardedAdCallbacks& MediationSdk::Rewarded() {
    auto* s = Sys(nullptr);
    return s ? s->rewarded_ : Off().rewarded;
}

void MediationSdk::CreateBanner(const std::string& id, BannerPosition position) {
    if (auto* s = Sys("CreateBanner")) s->CreateBanner(id, position);
}
void MediationSdk::SetBannerPlacement(const std::string& id, const std::string& placement) {
    if (auto* s = Sys("SetBannerPlacement")) {
        s->Record("call", "SetBannerPlacement", Args({{"adUnitId", id}, {"placement", placement}}));
        // Copied into the ad when a banner load finishes and again when it is paid for, so a
        // change after the payment shows up with the next load.
        s->Unit(id, kFormatBanner).bannerPlacement = placement;
    }
}
void MediationSdk::SetBannerLocalExtraParameter(const std::string& id, const std::string& key, const std::string& value) {
    if (auto* s = Sys("SetBannerLocalExtraParameter")) {
        s->Record("call", "SetBannerLocalExtraParameter", Args({{"adUnitId", id}, {"key", key}, {"value", value}}));
        s->Unit(id, kFormatBanner).localExtras[key] = value;
    }
}
void MediationSdk::ShowBanner(const std::string& id) {
    if (auto* s = Sys("ShowBanner")) s->ShowBanner(id, true);
}
void MediationSdk::HideBanner(const std::string& id) {
    if (auto* s = Sys("HideBanner")) s->ShowBanner(id, false);
}
bool MediationSdk::IsBannerShown(const std::string& id) {
    auto* s = Sys(nullptr);
    if (!s) return false;
    auto it = s->units_.find(std::string(kFormatBanner) + "|" + id);
    // Tells whether the banner was asked to be shown; it may still be loading and not yet drawn.
    return it != s->units_.end() && it->second.created && it->second.shown;
}
BannerCallbacks& MediationSdk::Banner() {
    auto* s = Sys(nullptr);
    return s ? s->banner_ : Off().banner;
}

AdScreen MediationSdk::Screen() {
    auto* s = Sys(nullptr);
    return s ? s->Screen() : AdScreen{};
}
bool MediationSdk::IsShowingAd() {
    auto* s = Sys(nullptr);
    // True as soon as a show is accepted, so it turns true before Screen reports a visible ad.
    return s && s->showing_.active;
}
void MediationSdk::CloseAd() {
    if (auto* s = Sys("CloseAd")) s->CloseAd();
}
void MediationSdk::ClickAd() {
    if (auto* s = Sys("ClickAd")) s->ClickAd();
}
void MediationSdk::ShowMediationDebugger() {
    if (auto* s = Sys("ShowMediationDebugger")) s->ShowDebugger();
}
bool MediationSdk::IsMediationDebuggerShown() {
    auto* s = Sys(nullptr);
    return s && s->debuggerShown_;
}
void MediationSdk::CloseMediationDebugger() {
    if (auto* s = Sys("CloseMediationDebugger")) s->CloseDebugger();
}

void MediationSdk::ShowCmpForExistingUser(std::function<void(const std::string& error)> onCompleted) {
    auto* s = Sys("ShowCmpForExistingUser");
    if (!s) return;
    s->Record("call", "ShowCmpForExistingUser", OJson::object());
    // The player answers the dialog at once; the answer comes on a later frame.
    s->Later(0, [s, onCompleted] {
        // Capturing s is sound because the queue belongs to that same system, so the action cannot
        // outlive it.
        s->Record("callback", "CmpCompleted", OJson::object());
        if (onCompleted) onCompleted("");
    });
}

void MediationSdk::SetScript(const Json& script) {
    if (auto* s = Sys("SetScript")) s->SetScript(script);
}
const Json& MediationSdk::Script() {
    auto* s = Sys(nullptr);
    return s ? s->script_ : Off().script;
}
const std::vector<CallRecord>& MediationSdk::Calls() {
    auto* s = Sys(nullptr);
    // Refers to the live list, which grows with further calls; copy it, or use CallsNamed, to keep
    // a result.
    return s ? s->calls_ : Off().calls;
}
std::vector<CallRecord> MediationSdk::CallsNamed(const std::string& name) {
    std::vector<CallRecord> out;
    // Matches calls and callbacks alike. Ad events must be given with their prefix, such as
    // "Interstitial.OnAdHiddenEvent".
    for (auto& c : Calls())
        if (c.name == name) out.push_back(c);
    return out;
}
std::string MediationSdk::LogFile() {
    auto* s = Sys(nullptr);
    return s ? s->logPath_ : std::string();
}

} // namespace sdk
