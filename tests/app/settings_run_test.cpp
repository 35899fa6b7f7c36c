// The settings panel and its debug window driven through the real buttons of
// a headless run: the French journey from the home screen's gear to Play, and
// the A/B chooser's fresh start that ends the process. The screenshots are
// kept in the build folder's screenshots/ for a look.

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "headless_fixture.h"
#include "squad_harness.h"

namespace {

using headless_test::HeadlessRun;
using headless_test::ReadAll;
namespace fs = std::filesystem;

// Both prefixes end in a slash, so a test appends the rest of an object's path: kPanel + "bClose"
// is the panel's close button, in a tap command and in a dump alike.
const std::string kPanel = "QXManager/SettingManager/Content/Window/";
const std::string kDebug = "QXManager/SettingManager/DebugWindow/";

// The folder lies in the build tree and not in the run's own data, so the pictures outlast the
// test. An existing folder is no error, and a later run writes over pictures of the same name.
std::string Shots() {
    std::string dir = std::string(SQUAD_BINARY_DIR) + "/screenshots";
    fs::create_directories(dir);
    return dir;
}

// Parsed with exceptions on: a missing or malformed table ends the test at once, whereas the dumps
// of a run are parsed without exceptions and checked.
nlohmann::json Table(const std::string& code) {
    return nlohmann::json::parse(ReadAll(std::string(SQUAD_SOURCE_DIR) + "/resources/I18n/" + code + ".json"));
}

// The pointer leads into the given dump, so the dump must outlive it. Of several components of one
// type the first is returned, and null stands for none.
const nlohmann::json* Component(const nlohmann::json& object, const std::string& type) {
    for (auto& c : object["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

// An object that is absent from the dump gives false just like an inactive one. A true result
// therefore proves that the object exists and is shown, while a false one does not tell the two
// cases apart.
bool Active(const nlohmann::json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return o["activeInHierarchy"] == true;
    return false;
}

TEST_F(HeadlessRun, FrenchFromTheSettingsPanelTranslatesTheHomeScreenAndPlayStillWorks) {
    const std::string shots = Shots();
    // One run makes all four dumps, because the checks start only when the process has ended: each
    // dump keeps the state of the moment between two taps. The frames after a tap let its effect
    // reach the screen before the picture or dump is taken.
    auto r = Run("frames 20\n"
                 "tap Canvas/MenuHome/bSetting\nframes 3\n"
                 "screenshot " + shots + "/settings-panel.png\n"
                 "tap " + kPanel + "panelBts/bLang\nframes 3\n"
                 "screenshot " + shots + "/settings-languages.png\n"
                 "dump " + dir_ + "/list.json\n"
                 "tap " + kPanel + "Langs/LangFR\nframes 3\n"
                 "dump " + dir_ + "/chosen.json\n"
                 "tap " + kPanel + "bClose\nframes 3\n"
                 "screenshot " + shots + "/home-french.png\n"
                 "dump " + dir_ + "/home.json\n"
                 "tap Canvas/MenuHome/PlayArea/bPlay\nwait 0.5\n"
                 "dump " + dir_ + "/play.json\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.log;

    // With false as the last argument a broken file gives a discarded value instead of an
    // exception, and the is_object check then fails with a plain message.
    auto list = nlohmann::json::parse(ReadAll(dir_ + "/list.json"), nullptr, false);
    ASSERT_TRUE(list.is_object());
    for (const char* code : {"EN", "DE", "ES", "FR", "PT"}) EXPECT_TRUE(Active(list, kPanel + "Langs/Lang" + code)) << code;
    auto chosen = nlohmann::json::parse(ReadAll(dir_ + "/chosen.json"), nullptr, false);
    EXPECT_FALSE(Active(chosen, kPanel + "Langs")) << "the list closes on a choice";

    // Every translated label on the home screen shows its French text.
    auto en = Table("EN"), fr = Table("FR");
    // A text that is the same in both languages stays out of the English set. It is right on a
    // French screen too, and would otherwise be reported as untranslated.
    std::set<std::string> french, english;
    for (auto& [key, text] : fr.items()) french.insert(text.get<std::string>());
    for (auto& [key, text] : en.items())
        if (fr.contains(key) && fr[key] != text) english.insert(text.get<std::string>());
    auto home = nlohmann::json::parse(ReadAll(dir_ + "/home.json"), nullptr, false);
    ASSERT_TRUE(home.is_object());
    EXPECT_FALSE(Active(home, "QXManager/SettingManager/Content"));
    int labels = 0;
    for (auto& o : home["objects"]) {
        std::string path = o["path"];
        if (path.rfind("Canvas/MenuHome/", 0) != 0 || o["activeInHierarchy"] != true) continue;
        const nlohmann::json* text = Component(o, "Text");
        if (!text) continue;
        std::string shown = (*text)["fields"]["text"];
        // This holds for every visible Text, with or without an I18nElement. Only those with one
        // must also be found in the French table, since a plain Text may show something no table
        // lists.
        EXPECT_EQ(english.count(shown), 0u) << path << " still shows " << shown;
        if (!Component(o, "I18nElement")) continue;
        ++labels;
        EXPECT_EQ(french.count(shown), 1u) << path << " shows " << shown;
    }
    // Without this floor the loop would also pass when it met no translated label at all.
    EXPECT_GE(labels, 3);

    auto play = nlohmann::json::parse(ReadAll(dir_ + "/play.json"), nullptr, false);
    ASSERT_TRUE(play.is_object());
    EXPECT_EQ(play["state"], "Playing");
    EXPECT_TRUE(Active(play, "Canvas/MenuGame"));
}

TEST_F(HeadlessRun, TheDebugWindowsABChooserLeavesOnlyTheSampleAndTheProcessExitsZero) {
    // The shipped resources with an A/B version of 3: links to every entry,
    // the configuration record rewritten.
    const std::string src = std::string(SQUAD_SOURCE_DIR) + "/resources";
    const std::string res = dir_ + "/resources";
    fs::create_directories(res);
    // The configuration file gets no link, because writing to it below would go through the link
    // and change the source tree.
    for (auto& e : fs::directory_iterator(src))
        if (e.path().filename() != "QXConfigData.json") fs::create_symlink(e.path(), res / e.path().filename());
    auto cfg = nlohmann::json::parse(ReadAll(src + "/QXConfigData.json"));
    cfg["ABVersion"] = 3;
    std::ofstream(res + "/QXConfigData.json") << cfg.dump(2);
    // Read from the same record the run loads, so the test goes on working when the shipped value
    // changes.
    const std::string password = cfg["gameQxId"];

    const std::string shots = Shots();
    // The script has no quit of its own. The log line checked below shows that the chooser's
    // button deleted the preferences and ended the run.
    auto r = Run("frames 20\n"
                 "tap Canvas/MenuHome/bSetting\nframes 3\n"
                 "tap " + kPanel + "tVersion\ntap " + kPanel + "tVersion\nframes 3\n"
                 "screenshot " + shots + "/debug-password.png\n"
                 "tap " + kDebug + "pwdPopup/Card/pwdInput\ntype " + password + "\nframes 2\n"
                 "tap " + kDebug + "pwdPopup/Card/bPwdOk\nframes 3\n"
                 "screenshot " + shots + "/debug-cheats.png\n"
                 "dump " + dir_ + "/cheats.json\n"
                 "tap " + kDebug + "cheatsWindow/Card/cheatsContent/bChooseAB\nframes 3\n"
                 "screenshot " + shots + "/debug-ab-chooser.png\n"
                 "tap " + kDebug + "abInputWindow/Card/bAbOk\nframes 3\n"
                 "wait 5\n",
                 "--resources " + res);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // The script's type command carries the password, so a log that echoed the input would show it
    // here.
    EXPECT_EQ(r.log.find(password), std::string::npos) << "the password reached the log";
    auto cheats = nlohmann::json::parse(ReadAll(dir_ + "/cheats.json"), nullptr, false);
    ASSERT_TRUE(cheats.is_object());
    EXPECT_TRUE(Active(cheats, kDebug + "cheatsWindow"));
    EXPECT_TRUE(Active(cheats, kDebug + "cheatsWindow/Card/cheatsContent/Change Interstitial Delay"));
    EXPECT_NE(r.log.find("Device: every preference deleted; quitting"), std::string::npos) << r.log;

    // One row is left after the wipe: the sample, whose leading 3 matches the ABVersion written
    // into the configuration above.
    auto rows = squad_test::PrefRows(data_ + "/prefs.sqlite");
    ASSERT_EQ(rows.size(), 1u) << r.log;
    EXPECT_EQ(rows.begin()->first, "QX_PLAYER_SAMPLE1");
    EXPECT_EQ(rows.begin()->second, "3-control");
}

} // namespace
