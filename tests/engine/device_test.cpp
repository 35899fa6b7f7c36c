/*
 * Exercises the static functions of Device and checks what they return, what they log and what
 * they leave on disk. Tests that write files run in a fixture that points Device at a temporary
 * folder, while the language and fact tests are plain ones that need no folder. Device keeps its
 * settings between calls, so a test sets a value, calls the function, then the test or the fixture
 * puts the shared state back: environment variables, screen size, build kind, data folder and
 * opener. Where a log message is expected, a LogCapture is created before the call that should
 * produce it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/device/device.h"

namespace fs = std::filesystem;
using engine::BuildKind;
using engine::Device;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// A missing file reads as an empty string, so a comparison with the expected text fails instead of
// throwing. Binary mode keeps the bytes exact, including the final newline that callers compare.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The newline is dropped from each entry, and a final newline adds no empty entry, so the size
// equals the number of records. A missing file gives an empty vector.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Accepts lowercase only, with version digit 4 and a variant digit of 8, 9, a or b. For example
// 6f9619ff-8b86-4011-b42d-00c04fc964ff matches, but the same text with 1011 as its third group
// does not.
bool IsUuidV4(const std::string& s) {
    static const std::regex re("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(s, re);
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/device-test-XXXXXX";
        char* p = ::mkdtemp(tmpl);
        // A fatal failure here skips the test body, but TearDown still runs, with tmp empty.
        ASSERT_NE(p, nullptr);
        tmp = p;
        // The data folder is only named here, not created, so the tests also rely on Device
        // creating it before its first write.
        dir = tmp + "/data";
        Device::SetDataDir(dir);
    }
    // The settings outlive the fixture object, so they are reset before the folder they refer to
    // is deleted. Otherwise a later test could start an opener that no longer exists. The
    // error_code overload keeps a failed delete from throwing.
    void TearDown() override {
        Device::SetDataDir("");
        Device::SetLaunchUrls(false);
        Device::SetUrlOpener("");
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }
    // dir lies inside tmp, so a test can put its own files beside the data folder and one
    // remove_all clears both.
    std::string tmp, dir;
};

// ---- addresses -------------------------------------------------------------

TEST_F(DeviceTest, OnlyWebAndStoreAddressesAreOpenedAndEachIsRecorded) {
    struct Case { std::string url; bool accepted; };
    // The accepted rows show that the scheme is matched without regard to case and that bytes
    // above 0x7f may appear. The refused rows cover other schemes, a missing host, leading
    // characters, and spaces or control characters anywhere. The row with an embedded NUL gives
    // its length, 25 (20 for the address, 1 for the NUL, 4 for "evil"), because the plain
    // constructor would stop at the NUL and produce an accepted address.
    const std::vector<Case> cases = {
        {"http://example.com", true},
        {"https://example.com/privacy?lang=fr&x=1#top", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"market://details?id=org.squadpatrol.game", true},
        {"Market://details?id=x", true},
        {"https://example.com/caf\xc3\xa9", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"; rm -rf /", false},
        {"", false},
        {"http://", false},
        {"ftp://example.com", false},
        {"mailto:someone@example.com", false},
        {"httpx://example.com", false},
        {" https://example.com", false},
        {"-https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nX-Injected: 1", false},
        {"https://example.com/\r", false},
        {std::string("https://example.com/\0evil", 25), false},
        {"https://example.com/\x7f", false},
        {"https://example.com/\t", false},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A new capture for each address keeps an earlier refusal from counting for this one.
        LogCapture cap;
        EXPECT_EQ(Device::IsAllowedUrl(c.url), c.accepted);
        EXPECT_EQ(Device::OpenURL(c.url), c.accepted);
        bool refusedLogged = false;
        for (auto& l : cap.Lines()) {
            refusedLogged |= l.level == LogLevel::Error && l.text.find("refused to open") != std::string::npos;
            // A refused address may itself contain a newline, so the message must not carry it
            // through raw and split one log entry in two.
            EXPECT_EQ(l.text.find('\n'), std::string::npos) << "log line broken by the address";
        }
        EXPECT_EQ(refusedLogged, !c.accepted);
        if (c.accepted) expected.push_back(c.url);
    }
    auto lines = ReadLines(dir + "/urls.jsonl");
    // Equal sizes prove that refused addresses left no record. The check is fatal because the loop
    // below indexes expected by line.
    ASSERT_EQ(lines.size(), expected.size());
    const std::regex iso("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z$");
    for (size_t i = 0; i < lines.size(); ++i) {
        // ordered_json keeps the keys as written, which lets the test check that url comes first.
        // The plain json type sorts its keys and would put time before url.
        auto j = nlohmann::ordered_json::parse(lines[i]);
        ASSERT_EQ(j.size(), 2u);
        EXPECT_EQ(j.begin().key(), "url");
        EXPECT_EQ(j["url"], expected[i]);
        ASSERT_TRUE(j["time"].is_string());
        EXPECT_TRUE(std::regex_match(j["time"].get<std::string>(), iso)) << j["time"];
    }
}

TEST_F(DeviceTest, AddressThatIsNotUtf8IsStillRecordedAsValidJson) {
    // The bytes 0xff and 0xfe never occur in valid UTF-8, and nlohmann's dump throws on such input
    // by default, so the record needs special handling. Only the prefix is compared below, which
    // leaves open how the two bytes are represented.
    ASSERT_TRUE(Device::OpenURL("https://example.com/\xff\xfe"));
    auto lines = ReadLines(dir + "/urls.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    auto j = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(j["url"].get<std::string>().rfind("https://example.com/", 0), 0u);
}

TEST_F(DeviceTest, LaunchHandsTheAddressOverAsOneArgumentWithoutAShell) {
    const std::string out = tmp + "/opener-args";
    const std::string pwned = tmp + "/PWNED";
    const std::string opener = tmp + "/opener";
    {
        // The inner block closes the stream before the script is run, so its text is fully flushed
        // and no writer still holds the file open.
        std::ofstream s(opener);
        // The script writes its argument count and first argument to a .part file, then renames
        // it. The final name therefore appears only once the content is complete, and the polling
        // loop cannot read half a file.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out << ".part' && mv '" << out << ".part' '" << out << "'\n";
    }
    ::chmod(opener.c_str(), 0755);
    Device::SetUrlOpener(opener);
    Device::SetLaunchUrls(true);
    // ${IFS} stands in for the space that the address rules refuse. If a shell ever evaluated this
    // text, either touch command would create the PWNED file.
    const std::string url = "https://example.com/?q=$(touch${IFS}" + pwned + ")&a=`touch${IFS}" + pwned + "`;b|c>d";
    ASSERT_TRUE(Device::OpenURL(url));

    // The opener runs detached; give it a moment to write what it was given.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(out)) << "opener never ran";
    // The leading 1 is the argument count. A split address would give a larger number, and an
    // expanded one would differ in the text.
    EXPECT_EQ(ReadText(out), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(pwned)) << "the address was run by a shell";

    // One opener is a full path and the other a bare name. In both cases the failure to start must
    // reach the caller as false, even though a successful opener runs detached.
    for (const char* missing : {"/nonexistent/opener", "no-such-opener-program"}) {
        SCOPED_TRACE(missing);
        LogCapture cap;
        Device::SetUrlOpener(missing);
        EXPECT_FALSE(Device::OpenURL("https://example.com/"));
        EXPECT_TRUE(cap.ContainsSubstring("cannot start"));
    }
}

// ---- device identifier -----------------------------------------------------

TEST_F(DeviceTest, DeviceIdIsAUuidV4MadeOnceAndKept) {
    const std::string id = Device::DeviceUniqueIdentifier();
    EXPECT_TRUE(IsUuidV4(id)) << id;
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), id);
    EXPECT_EQ(ReadText(dir + "/device-id"), id + "\n");
    Device::SetDataDir(dir);  // drops the cached value: read back from the file
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), id);

    Device::SetDataDir(tmp + "/other");
    const std::string other = Device::DeviceUniqueIdentifier();
    EXPECT_TRUE(IsUuidV4(other));
    EXPECT_NE(other, id);

    // A damaged file is replaced, with a warning.
    for (const char* bad : {"not-a-uuid\n", "", "6F9619FF-8B86-4011-B42D-00C04FC964FF\n",
                            "6f9619ff-8b86-1011-b42d-00c04fc964ff\n"}) {
        // The third text is refused only for its capital letters and the fourth only for its
        // version digit, 1 instead of 4. The empty text stands for a file that exists but holds
        // nothing.
        SCOPED_TRACE(bad);
        // The temporary stream is destroyed at the end of this statement, so the damaged text is
        // on disk before Device reads it.
        std::ofstream(dir + "/device-id", std::ios::trunc) << bad;
        LogCapture cap;
        Device::SetDataDir(dir);
        const std::string fresh = Device::DeviceUniqueIdentifier();
        EXPECT_TRUE(IsUuidV4(fresh));
        EXPECT_EQ(ReadText(dir + "/device-id"), fresh + "\n");
        EXPECT_TRUE(cap.ContainsSubstring("does not hold a valid identifier"));
    }

    // Without a data folder: valid, and stable for the run.
    Device::SetDataDir("");
    const std::string mem = Device::DeviceUniqueIdentifier();
    EXPECT_TRUE(IsUuidV4(mem));
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), mem);
}

// ---- language --------------------------------------------------------------

TEST(DeviceLanguage, LocaleMapsToNameAndCode) {
    struct Case { const char* locale; const char* name; const char* code; };
    // The code follows the language and not the region, so uk_UA gives UK and pt_BR gives PT.
    // Case, a hyphen or underscore, and an encoding or @ suffix make no difference. Chinese also
    // looks at the script or region: zh_SG is simplified, zh-Hant-HK traditional, and bare zh
    // neither. Older codes such as iw and in still map, and an unknown or missing language falls
    // back to English.
    const Case cases[] = {
        {"fr_FR.UTF-8", "French", "FR"},
        {"FR_fr", "French", "FR"},
        {"de_DE", "German", "DE"},
        {"en_US.UTF-8", "English", "EN"},
        {"en-GB", "English", "EN"},
        {"pt_BR.UTF-8", "Portuguese", "PT"},
        {"es-419", "Spanish", "ES"},
        {"it_IT@euro", "Italian", "IT"},
        {"ru_RU.KOI8-R", "Russian", "RU"},
        {"uk_UA.UTF-8", "Ukrainian", "UK"},
        {"ja_JP.eucJP", "Japanese", "JA"},
        {"ko_KR", "Korean", "KO"},
        {"zh", "Chinese", "ZH"},
        {"zh_CN.UTF-8", "ChineseSimplified", "ZH"},
        {"zh_SG", "ChineseSimplified", "ZH"},
        {"zh_TW.Big5", "ChineseTraditional", "ZH"},
        {"zh-Hant-HK", "ChineseTraditional", "ZH"},
        {"zh-Hans", "ChineseSimplified", "ZH"},
        {"nb_NO.UTF-8", "Norwegian", "NO"},
        {"he_IL", "Hebrew", "HE"},
        {"iw_IL", "Hebrew", "HE"},
        {"in_ID", "Indonesian", "ID"},
        {"sr_RS@latin", "SerboCroatian", "SR"},
        {"hi_IN", "Hindi", "HI"},
        {"tr_TR.UTF-8", "Turkish", "TR"},
        {"C", "English", "EN"},
        {"C.UTF-8", "English", "EN"},
        {"POSIX", "English", "EN"},
        {"", "English", "EN"},
        {"xx_YY", "English", "EN"},
        {"_FR", "English", "EN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(Device::LanguageFromLocale(c.locale), c.name);
        EXPECT_EQ(Device::LanguageCodeFromLocale(c.locale), c.code);
    }
}

TEST(DeviceLanguage, SystemLanguageFollowsLcAllThenLcMessagesThenLang) {
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // The optional tells an unset variable from an empty one, and the string copy is needed
    // because later setenv calls can invalidate the pointer from getenv.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(vars[i])) saved[i] = v;

    struct Case { const char* lcAll; const char* lcMessages; const char* lang; const char* name; const char* code; };
    // In the second row empty values count as unset, so LANG decides. In the fifth, C is a real
    // value: it ends the search and gives English although LANG says German.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "German", "DE"},
        {"", "", "de_DE.UTF-8", "German", "DE"},
        {nullptr, "it_IT.UTF-8", "de_DE.UTF-8", "Italian", "IT"},
        {"fr_FR.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", "French", "FR"},
        {"C", nullptr, "de_DE.UTF-8", "English", "EN"},
        {nullptr, nullptr, nullptr, "English", "EN"},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i]) ::setenv(vars[i], values[i], 1);
            else ::unsetenv(vars[i]);
        }
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(Device::SystemLanguage(), c.name);
        EXPECT_EQ(Device::SystemLanguageCode(), c.code);
    }
    // The environment belongs to the whole process, so later tests would see the last row's
    // values. The checks above are non-fatal, so a mismatch still reaches this loop.
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) ::setenv(vars[i], saved[i]->c_str(), 1);
        else ::unsetenv(vars[i]);
    }
}

// ---- facts -----------------------------------------------------------------

TEST(DeviceFacts, ApplicationScreenAndBuildKind) {
    // The program gives its own names; the engine knows none.
    Device::SetProduct("Test Product", "org.example.test", "2.3.4");
    EXPECT_EQ(Device::ApplicationIdentifier(), "org.example.test");
    EXPECT_EQ(Device::ProductName(), "Test Product");
    EXPECT_EQ(Device::Version(), "2.3.4");
    EXPECT_EQ(Device::InstallerName(), "");

    // Expects the default size, so no earlier test in the same process may leave another one set.
    // The size is put back further down for the same reason.
    EXPECT_EQ(Device::ScreenWidth(), 576);
    EXPECT_EQ(Device::ScreenHeight(), 1244);
    Device::SetScreenSize(720, 1280);
    EXPECT_EQ(Device::ScreenWidth(), 720);
    EXPECT_EQ(Device::ScreenHeight(), 1280);
    {
        LogCapture cap;
        engine::Log::SetConsole(false);
        // An invalid size is ignored with a log message, and the earlier width of 720 stays.
        Device::SetScreenSize(0, -1);
        EXPECT_EQ(Device::ScreenWidth(), 720);
        EXPECT_TRUE(cap.ContainsSubstring("ignored screen size"));
    }
    Device::SetScreenSize(576, 1244);

    EXPECT_EQ(Device::GetBuildKind(), BuildKind::Release);
    EXPECT_FALSE(Device::IsDevelopmentBuild());
    Device::SetBuildKind(BuildKind::Development);
    EXPECT_TRUE(Device::IsDevelopmentBuild());
    Device::SetBuildKind(BuildKind::Release);

    struct Parse { const char* text; bool ok; BuildKind kind; };
    // Matching is exact, so "Development" with a capital is refused. For refused text, k must
    // still be Release, the value it starts with.
    const Parse parses[] = {
        {"release", true, BuildKind::Release},
        {"development", true, BuildKind::Development},
        {"Development", false, BuildKind::Release},
        {"debug", false, BuildKind::Release},
        {"", false, BuildKind::Release},
    };
    for (const auto& p : parses) {
        SCOPED_TRACE(p.text);
        BuildKind k = BuildKind::Release;
        EXPECT_EQ(Device::ParseBuildKind(p.text, &k), p.ok);
        EXPECT_EQ(k, p.kind);
    }
}

TEST(DeviceFacts, HardwareAndSystemAreReadFromTheMachine) {
    EXPECT_GT(Device::SystemMemorySize(), 0);
    EXPECT_EQ(Device::ProcessorCount(), static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN)));
    // Zero is allowed here, unlike for memory, so a machine that reports no frequency still
    // passes.
    EXPECT_GE(Device::ProcessorFrequency(), 0);
    EXPECT_FALSE(Device::ProcessorType().empty());
    // The prefix is six characters long including its space, so the size check below requires some
    // text after it.
    EXPECT_EQ(Device::OperatingSystem().rfind("Linux ", 0), 0u) << Device::OperatingSystem();
    EXPECT_GT(Device::OperatingSystem().size(), 6u);
    EXPECT_FALSE(Device::DeviceModel().empty());
}

}  // namespace
