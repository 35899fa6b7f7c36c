/*
 * Answers questions about the machine and the running program on Linux, keeps a persistent device
 * identifier, and opens web addresses in an external program. The public methods are thin fronts
 * over three process-wide objects: mutable settings, product strings, and hardware facts read once
 * and then cached. The data folder links identifier and address record: until SetDataDir is given
 * one, an identifier lives only in memory and opened addresses are not recorded. OpenURL checks an
 * address, records it, and only then launches the opener, if launching is switched on.
 */
#include "engine/device/device.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// With launchUrls off, as it is by default, OpenURL still checks and records an address but starts
// no program.
struct State {
    BuildKind buildKind = BuildKind::Release;
    int screenWidth = 576;
    int screenHeight = 1244;
    std::string dataDir;
    std::string deviceId;  // cached; empty until first asked
    bool launchUrls = false;
    std::string opener = "xdg-open";
};

// A function-local static is built on the first call, so other static initializers can use it
// whatever their order.
State& St() {
    static State s;
    return s;
}

std::string Lower(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold above 0x7f.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A missing file and an empty one both give "", which callers take as "no value". Reading to the
// end of the stream, not by file size, also suits /proc, whose files report a size of zero.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- language ----------------------------------------------------------

struct Language { const char* locale; const char* name; const char* code; };
// Keyed by the locale's language part; legacy codes (iw, in, no) included.
constexpr Language kLanguages[] = {
    {"af", "Afrikaans", "AF"},   {"ar", "Arabic", "AR"},       {"eu", "Basque", "EU"},
    {"be", "Belarusian", "BE"},  {"bg", "Bulgarian", "BG"},    {"ca", "Catalan", "CA"},
    {"zh", "Chinese", "ZH"},     {"cs", "Czech", "CS"},        {"da", "Danish", "DA"},
    {"nl", "Dutch", "NL"},       {"en", "English", "EN"},      {"et", "Estonian", "ET"},
    {"fo", "Faroese", "FO"},     {"fi", "Finnish", "FI"},      {"fr", "French", "FR"},
    {"de", "German", "DE"},      {"el", "Greek", "EL"},        {"he", "Hebrew", "HE"},
    {"iw", "Hebrew", "HE"},      {"hi", "Hindi", "HI"},        {"hu", "Hungarian", "HU"},
    {"is", "Icelandic", "IS"},   {"id", "Indonesian", "ID"},   {"in", "Indonesian", "ID"},
    {"it", "Italian", "IT"},     {"ja", "Japanese", "JA"},     {"ko", "Korean", "KO"},
    {"lv", "Latvian", "LV"},     {"lt", "Lithuanian", "LT"},   {"nb", "Norwegian", "NO"},
    {"nn", "Norwegian", "NO"},   {"no", "Norwegian", "NO"},    {"pl", "Polish", "PL"},
    {"pt", "Portuguese", "PT"},  {"ro", "Romanian", "RO"},     {"ru", "Russian", "RU"},
    {"sr", "SerboCroatian", "SR"}, {"hr", "SerboCroatian", "HR"}, {"bs", "SerboCroatian", "BS"},
    {"sh", "SerboCroatian", "SH"}, {"sk", "Slovak", "SK"},     {"sl", "Slovenian", "SL"},
    {"es", "Spanish", "ES"},     {"sv", "Swedish", "SV"},      {"th", "Thai", "TH"},
    {"tr", "Turkish", "TR"},     {"uk", "Ukrainian", "UK"},    {"vi", "Vietnamese", "VI"},
};

// The defaults are the answer for an empty, "C", "POSIX" or unlisted locale.
struct Parsed { std::string name = "English"; std::string code = "EN"; };

// language[_territory][.codeset][@modifier], also with '-' (en-US, zh-Hant-TW).
Parsed ParseLocale(const std::string& locale) {
    Parsed p;
    // With no separator, end is npos and substr takes the whole string. "pt_BR.UTF-8" gives end 2
    // and "pt", hence Portuguese and PT.
    size_t end = locale.find_first_of("_-.@");
    std::string lang = Lower(locale.substr(0, end));
    if (lang.empty() || lang == "c" || lang == "posix") return p;
    for (const Language& l : kLanguages) {
        if (lang != l.locale) continue;
        p.name = l.name;
        p.code = l.code;
        // Only Chinese looks past the language part, for its script or territory. The code stays
        // ZH either way, and a bare "zh" keeps the name "Chinese".
        if (lang == "zh") {
            std::string rest = end == std::string::npos ? "" : Lower(locale.substr(end));
            // Drops codeset and modifier, so that "zh_TW.UTF-8" leaves "_tw" and not "_tw.utf-8",
            // which would match nothing below.
            rest = rest.substr(0, rest.find_first_of(".@"));
            std::istringstream parts(rest);
            std::string part;
            // The rest begins with its separator, so the first part is empty and matches nothing:
            // "-hant-tw" splits into "", "hant" and "tw".
            while (std::getline(parts, part, rest.find('-') != std::string::npos ? '-' : '_')) {
                if (part == "hant" || part == "tw" || part == "hk" || part == "mo") p.name = "ChineseTraditional";
                if (part == "hans" || part == "cn" || part == "sg") p.name = "ChineseSimplified";
            }
        }
        return p;
    }
    return p;
}

std::string SystemLocale() {
    // This is the POSIX order of precedence for message language. A variable that is set but empty
    // counts as unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "";
}

// ---- hardware facts ----------------------------------------------------

struct Facts {
    // These values stand when a source cannot be read; zero memory or frequency therefore means
    // unknown.
    int memoryMb = 0;
    int processorCount = 1;
    int frequencyMhz = 0;
    std::string processorType;
    std::string os = "Linux";
    std::string model = "Linux PC";
};

// The value after "name<spaces/tabs>:" on the first matching line.
std::string CpuInfoField(const std::string& cpuinfo, const std::string& name) {
    // Also used for /proc/meminfo, which has the same "name: value" shape. The whole trimmed name
    // must match, so asking for "model" does not stop at "model name". With several processors
    // listed, the first one answers.
    std::istringstream in(cpuinfo);
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (Trim(line.substr(0, colon)) == name) return Trim(line.substr(colon + 1));
    }
    return "";
}

Facts ReadFacts() {
    Facts f;
    {
        std::string meminfo = ReadFile("/proc/meminfo");
        std::string total = CpuInfoField(meminfo, "MemTotal");  // "16318436 kB"
        // strtoll stops at the space before "kB", and the division rounds down: 16318436 kB
        // becomes 15935 MB.
        if (!total.empty()) f.memoryMb = static_cast<int>(std::strtoll(total.c_str(), nullptr, 10) / 1024);
    }
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure and hardware_concurrency may give 0, so the count is raised to
    // at least 1 below.
    if (n < 1) n = static_cast<long>(std::thread::hardware_concurrency());
    f.processorCount = n < 1 ? 1 : static_cast<int>(n);

    std::string cpuinfo = ReadFile("/proc/cpuinfo");
    std::string maxKhz = Trim(ReadFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
    if (!maxKhz.empty()) {
        // The kernel gives this figure in kHz: 4700000 becomes 4700 MHz. The fallback below reads
        // a figure already in MHz and rounds it, so "2899.886" becomes 2900.
        f.frequencyMhz = static_cast<int>(std::strtoll(maxKhz.c_str(), nullptr, 10) / 1000);
    } else {
        std::string mhz = CpuInfoField(cpuinfo, "cpu MHz");
        if (!mhz.empty()) f.frequencyMhz = static_cast<int>(std::lround(std::strtod(mhz.c_str(), nullptr)));
    }
    // The field that names the processor differs between architectures; the first non-empty one
    // wins. If none is there, the machine name from uname is used further down.
    for (const char* field : {"model name", "Hardware", "Processor", "cpu model"}) {
        f.processorType = CpuInfoField(cpuinfo, field);
        if (!f.processorType.empty()) break;
    }
    utsname u{};
    if (uname(&u) == 0) {
        f.os = std::string("Linux ") + u.release;
        if (f.processorType.empty()) f.processorType = u.machine;
    }
    std::string product = Trim(ReadFile("/sys/devices/virtual/dmi/id/product_name"));
    if (!product.empty()) f.model = product;
    return f;
}

const Facts& GetFacts() {
    // Read once, on first use; changes after that, such as a processor going offline, are not
    // seen.
    static const Facts facts = ReadFacts();
    return facts;
}

// ---- device identifier -------------------------------------------------

bool IsUuidV4(const std::string& s) {
    // Accepts only the lower-case form that NewUuidV4 writes; upper-case hex digits are refused.
    if (s.size() != 36) return false;
    for (size_t i = 0; i < 36; ++i) {
        char c = s[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    // Character 14 is the version digit and character 19 holds the variant bits, which leave only
    // 8, 9, a or b.
    return s[14] == '4' && (s[19] == '8' || s[19] == '9' || s[19] == 'a' || s[19] == 'b');
}

std::string NewUuidV4() {
    std::random_device rd;
    unsigned char b[16];
    for (int i = 0; i < 16; i += 4) {
        uint32_t r = rd();
        std::memcpy(b + i, &r, 4);
    }
    // Overwrites the version and variant bits and leaves the rest random: 0xab in byte 6 becomes
    // 0x4b, and 0xff in byte 8 becomes 0xbf.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Dashes before these bytes give groups of 8-4-4-4-12 digits, which puts byte 6 at
        // character 14 and byte 8 at character 19, where IsUuidV4 looks.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 15];
    }
    return out;
}

// write may take only part of the data or be interrupted by a signal, so it is repeated from the
// offset reached. On false, errno still tells the reason.
bool WriteAll(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        ssize_t w = ::write(fd, data.data() + off, data.size() - off);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        off += static_cast<size_t>(w);
    }
    return true;
}

// Creates the file only if it is not there yet (two processes may race at
// first start); returns the identifier the file holds afterwards.
std::string StoreDeviceId(const std::string& dir, const std::string& id, bool replace) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string path = (fs::path(dir) / "device-id").string();
    // The content is completed under a temporary name first, so no reader finds a half-written
    // device-id. The process id keeps two starting processes off each other's temporary file.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // fsync comes before the file gets its final name, so a crash should not leave that name on
    // unwritten data.
    bool ok = fd >= 0 && WriteAll(fd, id + "\n") && ::fsync(fd) == 0;
    // Saved at once, because close and unlink may change errno before the message is built.
    int err = errno;
    if (fd >= 0) ::close(fd);
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::Error("Device: cannot write " + path + " (" + std::strerror(err) +
                   "); the device identifier lasts for this run only");
        return id;
    }
    // link fails if the name already exists, so just one of several racing processes succeeds.
    // Removing the temporary name afterwards leaves the file reachable as device-id.
    if (!replace && ::link(tmp.c_str(), path.c_str()) == 0) {
        ::unlink(tmp.c_str());
        return id;
    }
    // Another process got there first: its identifier is adopted so that both report the same one.
    // If its content is not valid, or link failed for another reason, such as a file system
    // without hard links, control goes on to rename.
    if (!replace && errno == EEXIST) {
        std::string other = Trim(ReadFile(path));
        if (IsUuidV4(other)) {
            ::unlink(tmp.c_str());
            return other;
        }
    }
    // rename replaces an existing file in one step. If it fails, the new identifier is still
    // returned, but the next run will not find it.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        Log::Error("Device: cannot write " + path + " (" + std::strerror(errno) +
                   "); the device identifier lasts for this run only");
    }
    return id;
}

std::string LoadDeviceId(const std::string& dir) {
    // Without a folder there is nowhere to store it; the caller's cache alone keeps the value
    // stable.
    if (dir.empty()) return NewUuidV4();
    std::string path = (fs::path(dir) / "device-id").string();
    std::error_code ec;
    bool exists = fs::exists(path, ec);
    std::string stored = exists ? Trim(ReadFile(path)) : "";
    if (IsUuidV4(stored)) return stored;
    if (exists) Log::Warning("Device: " + path + " does not hold a valid identifier; a new one is made");
    // replace is true only when a file was found with invalid content; otherwise a file that has
    // appeared since the check is respected.
    return StoreDeviceId(dir, NewUuidV4(), exists);
}

// ---- URLs --------------------------------------------------------------

std::string IsoTimeNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    // strftime has no field for milliseconds, so they are appended by hand, padded to three
    // digits: 7 ms gives ".007Z". The Z holds because gmtime_r yields UTC.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms));
    return buf;
}

void RecordUrl(const std::string& url) {
    const std::string& dir = St().dataDir;
    if (dir.empty()) return;
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string path = (fs::path(dir) / "urls.jsonl").string();
    // The ordered variant keeps "url" before "time". dump escapes line breaks inside strings, so
    // each record stays on one line.
    nlohmann::ordered_json line;
    line["url"] = url;
    line["time"] = IsoTimeNow();
    // Addresses are outside input: bytes that are not UTF-8 must not throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // O_APPEND puts each write at the current end of the file, so earlier records are kept.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && WriteAll(fd, text);
    int err = errno;
    if (fd >= 0) ::close(fd);
    if (!ok) Log::Error("Device: cannot record the address in " + path + " (" + std::strerror(err) + ")");
}

// Double fork so the opener is never left as a zombie of ours; the grandchild
// reports a failed exec through a close-on-exec pipe.
bool Launch(const std::string& program, const std::string& url) {
    // Built before the fork, so the child need not allocate. The address is one argument to execvp
    // with no shell between, so characters such as & or ; have no special meaning.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    int fds[2];
    // Close-on-exec turns the pipe into a success signal: a successful exec closes the write end
    // and the parent reads end of file, while a failed one sends its errno.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        Log::Error("Device: cannot start " + program + " (" + std::strerror(errno) + ")");
        return false;
    }
    pid_t child = ::fork();
    if (child < 0) {
        int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        Log::Error("Device: cannot start " + program + " (" + std::strerror(err) + ")");
        return false;
    }
    if (child == 0) {
        ::close(fds[0]);
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            // Input and output go to /dev/null, while standard error stays inherited. Descriptors
            // made by dup2 do not carry close-on-exec, so they survive the exec.
            int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, STDIN_FILENO);
                ::dup2(devnull, STDOUT_FILENO);
            }
            ::execvp(argv[0], argv.data());
            int err = errno;
            ssize_t ignored = ::write(fds[1], &err, sizeof err);
            (void)ignored;
            ::_exit(127);
        }
        // A failed second fork is reported through the same pipe, so the parent handles both
        // failures alike.
        int err = grandchild < 0 ? errno : 0;
        if (err) {
            ssize_t ignored = ::write(fds[1], &err, sizeof err);
            (void)ignored;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    int status = 0;
    // The middle child exits at once, so this wait is short. The orphaned grandchild is then
    // reaped by init or a subreaper, not by this process.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int err = 0;
    ssize_t r;
    // Blocks until the exec succeeds or fails. The parent's own write end had to be closed first,
    // or end of file would never arrive.
    while ((r = ::read(fds[0], &err, sizeof err)) < 0 && errno == EINTR) {}
    ::close(fds[0]);
    if (r == static_cast<ssize_t>(sizeof err)) {
        Log::Error("Device: cannot start " + program + " (" + std::strerror(err) + ")");
        return false;
    }
    // True means that the opener was started, not that it managed to show the address.
    return true;
}

}  // namespace

void Device::SetBuildKind(BuildKind kind) { St().buildKind = kind; }
BuildKind Device::GetBuildKind() { return St().buildKind; }
bool Device::IsDevelopmentBuild() { return St().buildKind == BuildKind::Development; }
// The match is exact and case-sensitive; on false, *out is left untouched.
bool Device::ParseBuildKind(const std::string& text, BuildKind* out) {
    if (text == "release") { *out = BuildKind::Release; return true; }
    if (text == "development") { *out = BuildKind::Development; return true; }
    return false;
}

std::string Device::LanguageFromLocale(const std::string& locale) { return ParseLocale(locale).name; }
std::string Device::LanguageCodeFromLocale(const std::string& locale) { return ParseLocale(locale).code; }
std::string Device::SystemLanguage() { return LanguageFromLocale(SystemLocale()); }
std::string Device::SystemLanguageCode() { return LanguageCodeFromLocale(SystemLocale()); }

namespace {
struct Product {
    std::string name, identifier, version;
};
Product& TheProduct() {
    static Product p;
    return p;
}
} // namespace

void Device::SetProduct(const std::string& name, const std::string& identifier, const std::string& version) {
    TheProduct() = {name, identifier, version};
}
std::string Device::ApplicationIdentifier() { return TheProduct().identifier; }
std::string Device::ProductName() { return TheProduct().name; }
std::string Device::Version() { return TheProduct().version; }
std::string Device::InstallerName() { return ""; }

void Device::SetScreenSize(int width, int height) {
    // Both values are checked before either is stored, so a bad pair leaves the previous size
    // whole.
    if (width <= 0 || height <= 0) {
        Log::Warning("Device: ignored screen size " + std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    St().screenWidth = width;
    St().screenHeight = height;
}
int Device::ScreenWidth() { return St().screenWidth; }
int Device::ScreenHeight() { return St().screenHeight; }

void Device::SetDataDir(const std::string& dir) {
    St().dataDir = dir;
    St().deviceId.clear();  // the new folder may hold its own
}
std::string Device::DataDir() { return St().dataDir; }

std::string Device::DeviceUniqueIdentifier() {
    State& s = St();
    // The folder is first touched here, not in SetDataDir. Once cached, the value stays the same
    // until SetDataDir is called again.
    if (s.deviceId.empty()) s.deviceId = LoadDeviceId(s.dataDir);
    return s.deviceId;
}

std::string Device::NewUuid() { return NewUuidV4(); }
bool Device::IsUuid(const std::string& text) { return IsUuidV4(text); }

int Device::SystemMemorySize() { return GetFacts().memoryMb; }
int Device::ProcessorCount() { return GetFacts().processorCount; }
int Device::ProcessorFrequency() { return GetFacts().frequencyMhz; }
std::string Device::ProcessorType() { return GetFacts().processorType; }
std::string Device::OperatingSystem() { return GetFacts().os; }
std::string Device::DeviceModel() { return GetFacts().model; }

bool Device::IsAllowedUrl(const std::string& url) {
    // The unsigned type keeps bytes from 0x80 up out of this test, so UTF-8 text passes while
    // spaces and control characters are refused.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    std::string lower = Lower(url.substr(0, 9));
    for (const char* scheme : {"http://", "https://", "market://"}) {
        size_t n = std::strlen(scheme);
        if (lower.compare(0, n, scheme) == 0) return url.size() > n;
    }
    return false;
}

bool Device::OpenURL(const std::string& url) {
    if (!IsAllowedUrl(url)) {
        Log::Error("Device: refused to open \"" + Log::Printable(url) +
                   "\": only http, https and market addresses are opened");
        return false;
    }
    Log::Info("Device: opening " + url);
    RecordUrl(url);
    // With launching off, a checked address counts as opened, and callers get true.
    if (!St().launchUrls) return true;
    return Launch(St().opener, url);
}

void Device::SetLaunchUrls(bool on) { St().launchUrls = on; }
bool Device::LaunchUrls() { return St().launchUrls; }
// An empty name restores the default. A name without a slash is looked up in PATH by execvp.
void Device::SetUrlOpener(const std::string& program) { St().opener = program.empty() ? "xdg-open" : program; }

void Device::DeleteAllPreferencesAndQuit(const std::function<void()>& thenWrite) {
    Prefs::DeleteAll();
    // Runs after the deletion, so that what the callback stores is not wiped by it, and before the
    // seal. An empty callback is skipped.
    if (thenWrite) thenWrite();
    // A failed seal is logged, but the program still quits.
    if (!Prefs::Seal()) Log::Error("Device: the emptied preference store could not be written before quitting");
    Log::Info("Device: every preference deleted; quitting");
    Application::Quit();
}

}  // namespace engine
