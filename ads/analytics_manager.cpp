/*
 * Builds the application's analytics record, keeps at most one session in it, and posts the whole
 * as JSON when that session closes. Start fills in the device fields and opens the session; game
 * and event calls then write through GetSession, which opens one if none is there. Update sorts
 * frame time into load, ad and ordinary totals, which SessionEnd turns into whole seconds and
 * frame rates. Those totals run on across sessions, while counters, games and events go with their
 * session. _gameD indexes the open session's games, so closing the session also resets it.
 */
#include "ads/analytics_manager.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "ads/ads_manager.h"
#include "ads/attribution_manager.h"
#include "ads/mmp_manager.h"
#include "ads/request_manager.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/device/device.h"
#include "kit/qx_config.h"
#include "kit/qx_manager.h"
#include "sdk/attribution_sdk.h"
#include "sdk/mediation_sdk.h"

using OJson = nlohmann::ordered_json;

namespace {

// The cast to unsigned char matters: tolower is undefined for a negative char, which a non-ASCII
// byte can be.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A float written in its shortest form (0.1f as 0.1, not 0.100000001...).
double Shortest(float f) {
    // JSON has no number for NaN or infinity, so such a value is written as 0.
    if (!std::isfinite(f)) return 0.0;
    char buf[32];
    // to_chars writes no terminating zero and strtod needs one, so it is added by hand; the
    // shortest form of a float is far below 32 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

// A field's value as the record holds it: a missing text is null.
OJson Value(const AnalyticsManager::Text& t) { return t ? OJson(*t) : OJson(nullptr); }
// Takes every type but Text; for a Text the plain overload above is the better match, which is
// what turns a missing text into null.
template <class V> OJson Value(const V& v) { return OJson(v); }

// A record's fields as key, value pairs, in the order the server reads them.
inline void Put(OJson&) {}
// Takes one key and value off the front and recurses on the rest until the empty overload ends it,
// so an odd number of arguments does not compile. Insertion order is output order, because OJson
// keeps its keys as they were added.
template <class V, class... Rest> void Put(OJson& j, const std::string& key, const V& value, const Rest&... rest) {
    j[key] = Value(value);
    Put(j, rest...);
}
template <class... Fields> OJson Record(const Fields&... fields) {
    OJson j;
    Put(j, fields...);
    return j;
}

// Halves go to the even neighbour (the default rounding mode).
int RoundEven(double v) { return std::isfinite(v) ? static_cast<int>(std::nearbyint(v)) : 0; }

// Frames per second as a whole number: 300 frames in 5.02 s give 59.76, so 60. No frames or no
// time gives 0 instead of a division by zero.
float Rate(int n, float t) { return (n == 0 || t == 0) ? 0.f : static_cast<float>(std::nearbyint(n / static_cast<double>(t))); }

// Cuts off the fraction: 1.2345 s becomes 1234 ms.
int Millis(double seconds) { return static_cast<int>(seconds * 1000.0); }

OJson ToJson(const AnalyticsManager::GameData& g) {
    return Record("level", g.level, "score", Shortest(g.score), "status", g.status, "playtime", g.playtime);
}

OJson ToJson(const AnalyticsManager::AdData& a) {
    return Record("revenue", Shortest(a.revenue), "country_code", a.country_code, "currency", a.currency, "network_name", a.network_name,
                  "ad_unit_id", a.ad_unit_id, "network_placement", a.network_placement, "placement", a.placement, "creative_id",
                  a.creative_id);
}

// One key is built from the platform's name in lower case, the same way the deep link callback
// builds the key it looks up.
OJson ToJson(const AnalyticsManager::AttributionData& d) {
    return Record("is_init", d.is_init, "advertising_id", d.advertising_id, "ad_network", d.ad_network, "campaign_id", d.campaign_id,
                  "campaign_name", d.campaign_name, "site_id", d.site_id, "referrer", d.referrer, "deferred_deeplink_url",
                  d.deferred_deeplink_url, "clicked_" + AnalyticsManager::MmpName() + "_link", d.clicked_link, "is_first_session",
                  d.is_first_session);
}

// Starts from an explicit array so that an empty list is written as [] and not as null.
template <class T> OJson List(const std::vector<T>& v) {
    OJson a = OJson::array();
    for (auto& e : v) a.push_back(ToJson(e));
    return a;
}

} // namespace

std::string AnalyticsManager::MmpName() { return Lower(sdk::AttributionSdk::PlatformName); }
std::string AnalyticsManager::MediationName() { return Upper(sdk::MediationSdk::PlatformName); }

// The attribution record sits under a key that is itself the platform's name. The leading :: on
// its ToJson is needed because the member functions of that name hide the file's own.
OJson AnalyticsManager::ToJson(const SessionData& s) {
    // An explicit object, so a session without events is written as {} and not as null.
    OJson events = OJson::object();
    for (auto& [k, v] : s.events) events[k] = v;
    return Record("key", s.key, "is_first", s.is_first, "is_consent_flow_shown", s.is_consent_flow_shown, "consent_flow_status",
                  s.consent_flow_status, "nb_start", s.nb_start, "nb_win", s.nb_win, "nb_lose", s.nb_lose, "playtime", s.playtime,
                  "time_load", s.time_load, "time_no_ads", s.time_no_ads, "time_ads", s.time_ads, "fps", s.fps, "fps_no_ads",
                  s.fps_no_ads, "fps_ads", s.fps_ads, "app_tracking_status", s.app_tracking_status, "push_notif_status",
                  s.push_notif_status, MmpName(), s.attribution ? ::ToJson(*s.attribution) : OJson(nullptr), "bundleID", s.bundleID,
                  "mmp", s.mmp, "mediation", s.mediation, "installerName", s.installerName, "subplatform", s.subplatform, "events",
                  events, "games", List(s.games), "inApps", OJson(s.inApps), "ads_interstitial", List(s.ads_interstitial),
                  "ads_rewarded", List(s.ads_rewarded), "ads_banner", List(s.ads_banner), "ads_inapp", List(s.ads_inapp));
}

// The session is nested in the application record, and is null between a close and the next
// opening.
OJson AnalyticsManager::ToJson(const AppData& d) {
    return Record("device_key", d.device_key, "device_platform", d.device_platform, "device_advertising_id", d.device_advertising_id,
                  "device_model", d.device_model, "device_os_version", d.device_os_version, "device_memory_size",
                  d.device_memory_size, "device_processor_count", d.device_processor_count, "device_processor_frequency",
                  d.device_processor_frequency, "device_processor_type", d.device_processor_type, "game_key", d.game_key,
                  "game_version", d.game_version, "game_ab_testing", d.game_ab_testing, "sdk_version", d.sdk_version, "session",
                  d.session ? ToJson(*d.session) : OJson(nullptr));
}

// ----- lifecycle -----

void AnalyticsManager::Awake() {
    if (QXManager* hub = QXMANAGER.Get()) hub->analyticsManager = this;
}

// Null when there is no hub, when its slot is empty, or when the slot holds another
// implementation.
AnalyticsManager* AnalyticsManager::OfHub() {
    QXManager* hub = QXMANAGER.Get();
    return hub ? dynamic_cast<AnalyticsManager*>(hub->analyticsManager.Get()) : nullptr;
}

void AnalyticsManager::Start() {
    // An event counted before Start has already created the record and its session; both are kept,
    // and SessionStart below then finds the session open.
    if (!_appData) _appData = std::make_unique<AppData>();
    AppData& d = *_appData;
    d.device_key = RequestManager::GetDeviceKey();
    d.device_advertising_id = RequestManager::GetAdvertisingId();
    d.device_model = engine::Device::DeviceModel();
    d.device_os_version = engine::Device::OperatingSystem();
    d.device_memory_size = engine::Device::SystemMemorySize();
    d.device_processor_count = engine::Device::ProcessorCount();
    d.device_processor_frequency = engine::Device::ProcessorFrequency();
    d.device_processor_type = engine::Device::ProcessorType();
    d.device_platform = 2;
    d.game_key = RequestManager::GetGameKey();
    d.game_version = RequestManager::GetGameVersion();
    d.game_ab_testing = RequestManager::GetGameAbTesting();
    d.sdk_version = QXConfig::VERSION;
    SessionStart();
    // From here on pause and resume are acted on; earlier ones are ignored.
    _onStart = true;
}

void AnalyticsManager::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    // The first TIME_LOAD_NB frames of the run count as loading and stay out of the frame-rate
    // figures.
    if (_timeNb < TIME_LOAD_NB) {
        _timeLoad += dt;
        ++_timeNb;
        return;
    }
    QXManager* hub = QXMANAGER.Get();
    AdsManager* ads = hub ? hub->adsManager.Get() : nullptr;
    if (ads && (ads->rewardedVisible() || ads->interstitialVisible())) {
        _fpsAdsTime += dt;
        ++_fpsAdsNb;
    } else if (_resumeGap >= 0) {
        // The frame that carries the background gap: the gap is taken out of
        // what this frame brought, and the frame itself is not counted.
        double removed = std::min<double>(dt, _resumeGap);
        // With a frame of 30.02 s after a 30 s gap, 0.02 s is added. If the engine reports only
        // 0.3 s for that frame, min takes out 0.3 and nothing is added, so the total never goes
        // down. A load frame or a frame under an ad leaves the gap waiting.
        _fpsNoAdsTime += static_cast<float>(dt - removed);
        _resumeGap = -1;
    } else {
        _fpsNoAdsTime += dt;
        ++_fpsNoAdsNb;
    }
}

// Pausing closes and posts the session; resuming opens a new one and measures how long the
// application was away.
void AnalyticsManager::OnApplicationPause(bool paused) {
    if (!_onStart) return;
    if (paused) {
        SessionEnd();
        pauseTime = UtcNow();
    } else {
        SessionStart();
        // The system clock can be set back while the application is away; the clamp keeps the gap
        // from going negative, since a negative value means that none is pending.
        _resumeGap = std::max(0.0, UtcNow() - pauseTime);
    }
}

void AnalyticsManager::OnApplicationQuit() {
    BaseManager::OnApplicationQuit();
    // Does nothing when a pause has already closed the session, so the same session is not posted
    // twice.
    SessionEnd();
}

double AnalyticsManager::UtcNow() {
    // A clock put in from outside wins over the system's.
    if (utcNow) return utcNow();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// ----- session -----

std::shared_ptr<AnalyticsManager::AttributionData> AnalyticsManager::AttributionRecord() {
    MmpManager* mmp = MmpManager::OfHub();
    AttributionManager* am = mmp ? mmp->attributionManager.Get() : nullptr;
    // Without an attribution manager the session still gets a record, this object's own, which
    // stays at its defaults here.
    return am ? am->attributionData : _ownAttribution;
}

// Opens a session on demand and links the attribution record again on each call, so a manager that
// appears after the opening is picked up at the next call.
AnalyticsManager::SessionData& AnalyticsManager::GetSession() {
    if (!_appData) _appData = std::make_unique<AppData>();
    if (!_appData->session) {
        auto s = std::make_shared<SessionData>();
        // Playtime is counted from this engine time, not from the UTC clock.
        _sessionPlaytime = engine::Time::timeD();
        s->key = NewUuid();
        s->bundleID = engine::Device::ApplicationIdentifier();
        s->mmp = GetMMP();
        s->mediation = MediationName();
        s->installerName = engine::Device::InstallerName();
        s->subplatform = "Google";
        _appData->session = std::move(s);
    }
    // The same object as the attribution manager's, so the session carries its latest state.
    _appData->session->attribution = AttributionRecord();
    return *_appData->session;
}

void AnalyticsManager::SessionStart() {
    if (HasSession()) return;
    GetSession();
    DebugSession();
}

// Takes the closing figures, posts the record and drops the session. With none open it returns at
// once, which makes repeated calls harmless.
void AnalyticsManager::SessionEnd() {
    if (!HasSession()) return;
    SessionData& s = *_appData->session;
    QXManager* hub = QXMANAGER.Get();
    // Read again because the identifier arrives asynchronously and may not have been there in
    // Start.
    _appData->device_advertising_id = RequestManager::GetAdvertisingId();
    s.is_first = hub && hub->IsFirstTimeAppLaunched();
    if (AdsManager* ads = hub ? hub->adsManager.Get() : nullptr) {
        s.is_consent_flow_shown = ads->isConsentFlowShown;
        s.consent_flow_status = ads->consentFlowStatus;
    }
    s.playtime = GetPlaytime(_sessionPlaytime);
    // Whole seconds, with halves going to even: 2.5 becomes 2 and 3.5 becomes 4.
    s.time_load = RoundEven(_timeLoad);
    s.time_ads = RoundEven(_fpsAdsTime);
    s.time_no_ads = RoundEven(_fpsNoAdsTime);
    s.fps = static_cast<int>(GetFps());
    s.fps_ads = static_cast<int>(GetFpsAds());
    s.fps_no_ads = static_cast<int>(GetFpsNoAds());
    s.app_tracking_status = AdsManager::GetAppTrackingStatus();
    s.push_notif_status = "";   // this game asks for no push permission, so it has no status
    // A game still running at the close has no playtime yet, so it gets the time from its start
    // until now.
    if (!s.games.empty() && s.games.back().playtime == 0) s.games.back().playtime = GetPlaytime(_gamePlaytime);
    // Must come before the reset below, as GetAppJson writes out the session that is still open.
    if (hub && hub->requestManager) hub->requestManager->SendPost(GetUrlEmpty("session"), GetAppJson());
    DebugSession();
    // The index pointed into the games of the session about to go. A game finished after a resume
    // therefore has no open game, and OnGameFinished ignores it.
    _gameD = -1;
    _appData->session.reset();
}

// Adds a game to the session and makes it the open one. Starting twice without a finish leaves the
// first game at "START" with its playtime filled in.
void AnalyticsManager::OnGameStarted(int level) {
    SessionData& s = GetSession();
    // Has to run before _gamePlaytime is overwritten, since it still holds the previous game's
    // start.
    if (_gameD >= 0 && _gameD < static_cast<int>(s.games.size())) s.games[_gameD].playtime = GetPlaytime(_gamePlaytime);
    GameData g;
    g.level = level;
    g.score = 0;
    g.status = "START";
    g.playtime = 0;
    _gamePlaytime = engine::Time::timeD();
    s.games.push_back(g);
    _gameD = static_cast<int>(s.games.size()) - 1;
    s.nb_start += 1;
    DebugSession();
}

// Closes the open game; a finish without one changes nothing.
void AnalyticsManager::OnGameFinished(bool win, float score) {
    if (_gameD < 0 || !HasSession()) return;
    SessionData& s = GetSession();
    GameData& g = s.games[_gameD];
    g.score = score;
    g.playtime = GetPlaytime(_gamePlaytime);
    // nb_start counts only games without a result, so a finished game moves to nb_win or nb_lose.
    // Two starts and one win leave nb_start at 1 and nb_win at 1.
    s.nb_start -= 1;
    if (win) {
        g.status = "WIN";
        s.nb_win += 1;
    } else {
        g.status = "LOSE";
        s.nb_lose += 1;
    }
    _gameD = -1;
    DebugSession();
}

void AnalyticsManager::AddEvent(const std::string& key, int amount) {
    // A new key starts at 0, and events are written in the order of their first use.
    GetSession().events[key] += amount;
    DebugSession();
}

void AnalyticsManager::AddCustomEvent(int id, int amount) {
    // 0 and 63 are accepted; 64 or -1 is logged and counts nothing.
    if (id < 0 || id > 63) {
        engine::Log::Error(
            "[Analytics Manager] The custom event ID  you are trying to send is out of bounds. Please have it between 0 and 63 included");
        return;
    }
    AddEvent("custom_event_" + std::to_string(id), amount);
}

// ----- figures -----

float AnalyticsManager::GetFps() const { return Rate(_fpsNoAdsNb + _fpsAdsNb, _fpsNoAdsTime + _fpsAdsTime); }
// Load frames are in neither rate. With 600 frames in 10 s without ads and 30 in 1 s under them,
// this gives 60, GetFpsAds 30 and GetFps 630 / 11, rounded to 57.
float AnalyticsManager::GetFpsNoAds() const { return Rate(_fpsNoAdsNb, _fpsNoAdsTime); }
float AnalyticsManager::GetFpsAds() const { return Rate(_fpsAdsNb, _fpsAdsTime); }

// Names the platform only when the configuration turns attribution on.
std::string AnalyticsManager::GetMMP() {
    QXManager* hub = QXMANAGER.Get();
    bool on = hub && hub->qxConfig && hub->qxConfig->MmpAttribution;
    return on ? Upper(sdk::AttributionSdk::PlatformName) : std::string();
}

std::string AnalyticsManager::GetAppJson() const {
    if (!_appData) return "null";
    // Compact output for the upload. The replace handler puts a substitute character in place of
    // invalid UTF-8, where the default would throw.
    return ToJson(*_appData).dump(-1, ' ', false, OJson::error_handler_t::replace);
}

std::string AnalyticsManager::GetSessionJson() const {
    if (!HasSession()) return "null";
    return ToJson(*_appData->session).dump(2, ' ', false, OJson::error_handler_t::replace);
}

void AnalyticsManager::DebugSession() const {
    if (SHOW_DEBUG) engine::Log::Info("DebugSession " + GetSessionJson());
}

std::string AnalyticsManager::GetUrlEmpty(const std::string& action) { return RequestManager::GetUrlEmpty("analytics/" + action); }

// Milliseconds of engine time since t, a moment taken earlier from timeD.
int AnalyticsManager::GetPlaytime(double t) const { return Millis(engine::Time::timeD() - t); }

std::string AnalyticsManager::NewUuid() { return engine::Device::NewUuid(); }

ENGINE_REGISTER_COMPONENT(AnalyticsManager, BaseManager)
