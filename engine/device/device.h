#pragma once
// Device and application facts, the build kind, and opening an address in the
// system browser or store.
#include <functional>
#include <string>

namespace engine {

enum class BuildKind { Release, Development };

class Device {
public:
    // Build kind: Release unless the app says otherwise (--build development).
    static void SetBuildKind(BuildKind kind);
    static BuildKind GetBuildKind();
    static bool IsDevelopmentBuild();
    // "release" / "development"; false for anything else.
    static bool ParseBuildKind(const std::string& text, BuildKind* out);

    // From LC_ALL, else LC_MESSAGES, else LANG (the first one set and not
    // empty). English name ("French") and two-letter upper-case code ("FR");
    // "English" / "EN" when unset, "C", "POSIX" or not a language we know.
    static std::string SystemLanguage();
    static std::string SystemLanguageCode();
    // The same mapping for a given locale text such as "fr_FR.UTF-8".
    static std::string LanguageFromLocale(const std::string& locale);
    static std::string LanguageCodeFromLocale(const std::string& locale);

    // The application's own facts, given by the program (empty until then).
    static void SetProduct(const std::string& name, const std::string& identifier, const std::string& version);
    static std::string ApplicationIdentifier();
    static std::string ProductName();
    static std::string Version();
    static std::string InstallerName();          // "" (no store installed this build)

    static void SetScreenSize(int width, int height);
    static int ScreenWidth();   // default 576
    static int ScreenHeight();  // default 1244

    // Folder for device-id and urls.jsonl; created on first write.
    static void SetDataDir(const std::string& dir);
    static std::string DataDir();

    // A random UUID v4 made once and kept in <data>/device-id; never derived
    // from the hardware. Without a data folder it lasts for the process only.
    static std::string DeviceUniqueIdentifier();
    // A fresh random UUID v4 (36 lower-case characters), from the system's
    // random source, never from the seeded game generator.
    static std::string NewUuid();
    static bool IsUuid(const std::string& text);

    static int SystemMemorySize();       // MB, from /proc/meminfo; 0 if unknown
    static int ProcessorCount();
    static int ProcessorFrequency();     // MHz; 0 if unknown
    static std::string ProcessorType();  // model name
    static std::string OperatingSystem();  // "Linux " + kernel release
    static std::string DeviceModel();      // DMI product name, else "Linux PC"

    // Opens an http://, https:// or market:// address; anything else, or an
    // address with control characters or spaces, is refused with an error.
    // Accepted addresses are recorded in <data>/urls.jsonl and, when launching
    // is on, handed to the opener program as one argument (no shell).
    // Returns true when accepted (and launched, if launching is on).
    static bool OpenURL(const std::string& url);
    static bool IsAllowedUrl(const std::string& url);
    // Windowed runs launch; headless runs and tests leave it off (default).
    static void SetLaunchUrls(bool on);
    static bool LaunchUrls();
    // Program that opens addresses, found on PATH; default "xdg-open".
    static void SetUrlOpener(const std::string& program);

    // A fresh start for the player: every preference is deleted, `thenWrite`
    // (may be empty) writes what the next run must find, the store is
    // committed and sealed so nothing else writes it before the process ends
    // (quit-time commits included), and the application quits normally.
    static void DeleteAllPreferencesAndQuit(const std::function<void()>& thenWrite = {});
};

} // namespace engine
