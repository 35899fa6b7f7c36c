// Runs the real executable headless with a script, as a player's automation would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/prefs/prefs.h"
#include "headless_fixture.h"

namespace fs = std::filesystem;
using namespace headless_test;

namespace {

TEST_F(HeadlessRun, ScriptDumpsTheSceneAndBadCommandsFailTheRun) {
    std::string dump = dir_ + "/scene.json";
    auto r = Run("# comment\n\nwait 0.25\nfrobnicate 3\ntap No/Such/Thing\nframes 2\ndump " + dump + "\nquit\n");
    EXPECT_EQ(r.exitCode, 3) << "a script with bad lines must not pass";
    EXPECT_NE(r.log.find("[E] script: 2 line(s) could not be carried out"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("[E] script line 4: unknown command: frobnicate 3"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("[E] script line 5: no object at path"), std::string::npos) << r.log;
    std::ifstream in(dump);
    ASSERT_TRUE(in.good());
    // With the last argument false the parser returns a discarded value for broken text instead of
    // throwing, so a bad dump fails the next assertion and not the whole test by exception.
    auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(j.is_object());
    ASSERT_TRUE(j["objects"].is_array());
    for (auto& o : j["objects"]) {
        EXPECT_TRUE(o.contains("path"));
        EXPECT_TRUE(o.contains("activeInHierarchy"));
        EXPECT_TRUE(o.contains("components"));
    }
    EXPECT_TRUE(fs::exists(dir_ + "/data/prefs.sqlite"));
}

TEST_F(HeadlessRun, ScreenshotCommandWritesThePortraitFrame) {
    std::string shot = dir_ + "/shot.png";
    auto r = Run("frames 3\nscreenshot " + shot + "\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("Screenshot saved: " + shot), std::string::npos) << r.log;
    // A PNG of the default 576 x 1244 frame: width and height sit in the IHDR chunk.
    std::ifstream in(shot, std::ios::binary);
    ASSERT_TRUE(in.good());
    // Zeroed first, so a file shorter than 24 bytes fails the comparisons below and doesn't leave
    // them reading indeterminate bytes.
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    // PNG numbers are big-endian. After the 8-byte signature come the chunk's length and name, 4
    // bytes each, so the width starts at byte 16 and the height at 20. A height of 1244 is stored
    // as 00 00 04 DC: 4 * 256 + 220. The buffer is unsigned so that a byte such as DC isn't
    // sign-extended.
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    EXPECT_EQ(be32(16), 576);
    EXPECT_EQ(be32(20), 1244);
}

TEST_F(HeadlessRun, CommandsStreamFromStandardInputAndDumpToStandardOutput) {
    // A program playing in a closed loop: commands on stdin, one JSON line per dump.
    std::string cmd = "printf 'frames 2\\ndump -\\nwait 0.1\\ndump -\\nquit\\n' | " + std::string(SQUAD_BINARY_DIR) +
                      "/squad-patrol --headless --seed 3 --data-dir " + dir_ + "/data --script - 2>/dev/null";
    // Run() can't serve here, as it sends standard output to /dev/null and reads the script from a
    // file. The doubled backslashes reach the shell as \n, which its printf turns into line ends.
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // A pipeline's status is that of its last command, here the game and not printf. The output
    // was read to its end first, so the game can't be stuck on a full pipe while pclose waits for
    // it.
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 0);
    std::istringstream lines(out);
    std::string line;
    int dumps = 0;
    while (std::getline(lines, line)) {
        // Other text on standard output is tolerated, but a line that opens with a brace must be a
        // whole JSON object. A dump spread over several lines would fail the parse below.
        if (line.empty() || line[0] != '{') continue;
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(j.is_object() && j["objects"].is_array()) << line.substr(0, 200);
        ++dumps;
    }
    EXPECT_EQ(dumps, 2);
}

TEST_F(HeadlessRun, UsageErrorsAndNumbersOutOfRangeExitWithCode2) {
    // Each would otherwise run without the limit asked for (a wrapped count,
    // an infinite time) or not at all.
    const char* lines[] = {
        "--frames 1 --seconds 1",
        "--build weird",
        "--frames 18446744073709551615",
        "--frames 99999999999999999999",
        "--frames -1",
        "--frames 1e3",
        "--seconds inf",
        "--seconds nan",
        "--seconds 1e999",
        "--seconds 5x",
        "--seconds -0.5",
        "--seed 18446744073709551616",
    };
    // 18446744073709551615 is the largest 64-bit unsigned value and is refused as a frame count
    // although it fits; the seed given is one more, which doesn't fit. 1e999 overflows a double to
    // infinity. The first entry is refused for giving both limits at once.
    for (const char* args : lines) {
        SCOPED_TRACE(args);
        std::string cmd = Game() + " --headless --data-dir " + data_ + " " + args + " >/dev/null 2>&1";
        // FromStatus leaves -1 for a process ended by a signal, so a crash can't pass for the
        // usage code 2.
        EXPECT_EQ(FromStatus(std::system(cmd.c_str())).exitCode, 2);
    }
}

TEST_F(HeadlessRun, StandardInputThatOutlivesTheRunEndsCleanly) {
    // The reader thread still has lines to push when the run ends: by quit,
    // by --frames, or because the script is waiting.
    const std::string game = Game() + " --headless --seed 1 --data-dir " + data_ + " --script -";
    // `runs` repeats a command because the outcome depends on how the reader thread and the end of
    // the run interleave; one good pass would prove little.
    struct Case { std::string line; int runs; };
    // Three million lines of "frames 1" come to 27 MB, far more than a pipe holds, so the writer
    // is still busy when the game stops. In the last case "wait 100" holds the script while the
    // limit of 0.1 seconds runs out.
    const Case cases[] = {
        {"(echo quit; yes 'frames 1' | head -n 3000000) | " + game, 20},
        {"yes 'frames 1' | head -n 3000000 | " + game + " --frames 3", 5},
        {"(echo 'wait 100'; yes '# more' | head -n 3000000) | " + game + " --seconds 0.1", 5},
    };
    for (const auto& [c, runs] : cases) {
        SCOPED_TRACE(c);
        for (int i = 0; i < runs; ++i) {
            // The outer parentheses put the redirection over the whole pipeline, so complaints
            // from `yes` or `head` about the closed pipe are dropped too.
            RunResult r = FromStatus(std::system(("(" + c + ") >/dev/null 2>&1").c_str()));
            ASSERT_EQ(r.exitCode, 0) << "run " << i << " ended by signal " << r.signal;
        }
    }
}

TEST_F(HeadlessRun, FailedWritesAreReportedAsFailures) {
    // The two targets fail at different moments: /dev/full opens normally and refuses the data
    // when it is written out, while a path in a missing folder fails on opening. Checking the open
    // alone would miss the first.
    auto r = Run("frames 2\nscreenshot /dev/full\ndump /dev/full\ndump " + dir_ + "/no/such/folder/d.json\nscreenshot " + dir_ +
                 "/no/such/folder/s.png\nquit\n");
    EXPECT_EQ(r.log.find("Screenshot saved"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("[E] Screenshot /dev/full: cannot write"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("[E] script line 3: cannot write /dev/full"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("[E] script line 4: cannot write " + dir_ + "/no/such/folder/d.json"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("[E] Screenshot " + dir_ + "/no/such/folder/s.png: cannot write"), std::string::npos) << r.log;
}

TEST_F(HeadlessRun, DumpIntoAClosedPipeIsAFailedWriteNotASignal) {
    // Standard output is a pipe into `true`, long gone when the dump comes.
    const std::string script = dir_ + "/script.txt";
    std::ofstream(script) << "wait 0.2\nframes 2\ndump -\nquit\n";
    const std::string status = dir_ + "/status";
    // The pipeline's own status is that of `true`, so the game's is saved to a file from inside
    // the braces. The assertion on system() below therefore says nothing about the game.
    const std::string cmd = "{ " + Game() + " --headless --seed 7 --data-dir " + data_ + " --script " + script + " --log " + LogPath() +
                            " 2>/dev/null; echo $? > " + status + "; } | true";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string log = ReadAll(LogPath());
    EXPECT_EQ(ReadAll(status), "3\n") << "3: a line could not be carried out (141 would be the broken pipe's signal)\n" << log;
    EXPECT_NE(log.find("[E] script line 3: cannot write the dump to standard output"), std::string::npos) << log;
}

TEST_F(HeadlessRun, ScriptLinesAreEchoedPrintableAndCutShort) {
    // The zero byte is added as a char because a literal converted to a string would end at it.
    // The run of A's is added separately, since directly after \xff they would be read as more hex
    // digits.
    std::string line = std::string("bogus \x1b[2J\x07") + '\0' + "after\xff";
    line += std::string(10 * 1024 * 1024, 'A');
    auto r = Run(line + "\nquit\n");
    EXPECT_NE(r.log.find("[E] script line 1: unknown command: bogus \\x1b[2J\\x07\\x00after\\xffAAAA"), std::string::npos)
        << r.log.substr(0, 2000);
    // The first 200 bytes are echoed and the rest counted. The line is 18 bytes plus 10485760 A's,
    // so the log must name 10485578 more bytes.
    EXPECT_NE(r.log.find("... (" + std::to_string(line.size() - 200) + " more bytes)"), std::string::npos) << r.log.substr(0, 2000);
    EXPECT_LT(r.log.size(), 8192u) << "the log grew with the line";
    // Where char is signed, bytes from 0x80 up are negative and fail this test as well, so a raw
    // \xff would be caught along with the control characters.
    for (char c : r.log) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f)) << "raw control byte " << static_cast<int>(c);
}

TEST_F(HeadlessRun, ReadOnlyDataFolderStartsOnTheSavedLevelAndLeavesTheFileAlone) {
    ASSERT_TRUE(engine::Prefs::Open(data_));
    engine::Prefs::SetInt("LEVEL1", 5);
    // Closed before the file is read below, so that `before` holds the finished file and this
    // process has no hold on it during the run.
    engine::Prefs::Close();
    const std::string file = data_ + "/prefs.sqlite";
    const std::string before = ReadAll(file);
    // The run as a user who may not write the folder; its log and dump go
    // to a folder it may write.
    std::string out = dir_ + "/out";
    fs::create_directories(out);
    fs::permissions(out, fs::perms::all);
    // mkdtemp makes the folder for its owner alone. The execute bits let another user pass through
    // to the data and output folders without listing this one.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Nobody keeps write permission here, the owner included, so the folder is read-only even when
    // the test isn't run as root. TearDown gives the owner's rights back before it deletes the
    // folder.
    fs::permissions(data_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    std::string script = out + "/script.txt";
    std::ofstream(script) << "frames 3\ndump " + out + "/scene.json\nquit\n";
    fs::permissions(script, fs::perms::all);
    // Root ignores permission bits, so an ordinary Run() under root would write to the folder and
    // the warning would not appear.
    int rc = ShellAsNobody(Game() + " --headless --seed 7 --data-dir " + data_ + " --script " + script + " --log " + out +
                           "/run.log >/dev/null 2>&1");
    if (rc == 126) GTEST_SKIP() << "an unprivileged user cannot reach the build folder";
    std::string log = ReadAll(out + "/run.log");
    EXPECT_EQ(rc, 0) << log;
    EXPECT_NE(log.find("[W] Prefs: " + file + " is unwritable (its folder is read-only); its saved values are used and nothing will be saved"),
              std::string::npos) << log;
    auto dump = nlohmann::json::parse(ReadAll(out + "/scene.json"), nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << log;
    const nlohmann::json& objects = dump.is_array() ? dump : dump["objects"];
    bool level5 = false, level1 = false;
    for (auto& o : objects) {
        // Map names count from 0, so saved level 5 is Map4. Map0 would mean that the saved value
        // was not read and the run began at level 1.
        level5 = level5 || o["path"] == "Game/Map4";
        level1 = level1 || o["path"] == "Game/Map0";
    }
    EXPECT_TRUE(level5) << "level 5 is Maps/Map4";
    EXPECT_FALSE(level1);
    // Compared inside EXPECT_TRUE so that a failure doesn't print two binary files.
    EXPECT_TRUE(ReadAll(file) == before) << "the saved file changed";
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(data_)) names.push_back(e.path().filename().string());
    // The exact list also rules out a journal or any other file left beside the saved one.
    EXPECT_EQ(names, std::vector<std::string>{"prefs.sqlite"});
}

// A copy of the program runs from anywhere: it finds its resources beside
// itself, in the folder the environment names, or in the one --resources names.
TEST_F(HeadlessRun, ACopyElsewhereFindsItsResources) {
    const std::string source = std::string(SQUAD_SOURCE_DIR) + "/resources";
    fs::create_directories(dir_ + "/copy");
    fs::copy_file(std::string(SQUAD_BINARY_DIR) + "/squad-patrol", dir_ + "/copy/squad-patrol");
    fs::permissions(dir_ + "/copy/squad-patrol", fs::perms::owner_exec, fs::perm_options::add);
    const std::string copy = dir_ + "/copy/squad-patrol --headless --frames 3 --data-dir " + dir_ + "/d --log " + dir_ + "/copy.log";
    // Returns the exit code with the log's text. All the commands built from `copy` log to the
    // same file, so it is read straight after each run.
    auto run = [&](const std::string& cmd) {
        int rc = WEXITSTATUS(std::system((cmd + " >/dev/null 2>&1").c_str()));
        std::ifstream in(dir_ + "/copy.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return std::make_pair(rc, ss.str());
    };
    struct Case {
        const char* name;
        std::string cmd;
    };
    // An empty folder beside the copy is taken over the source tree: nothing to start.
    fs::create_directories(dir_ + "/copy/resources");
    auto [emptyRc, emptyLog] = run(copy);
    EXPECT_EQ(emptyRc, 1);
    EXPECT_NE(emptyLog.find("start-up failed"), std::string::npos) << emptyLog;
    // The environment and the option name another folder, the option first.
    for (const Case& c : {Case{"--resources", copy + " --resources " + source},
                          Case{"environment", "SQUAD_RESOURCES=" + source + " " + copy},
                          Case{"both", "SQUAD_RESOURCES=" + dir_ + "/copy/resources " + copy + " --resources " + source}}) {
        // The empty folder still lies beside the copy, so the "environment" case passes only if
        // the variable comes before it. In "both" the variable names that empty folder, which
        // can't start the game, so exit code 0 shows that the option won.
        SCOPED_TRACE(c.name);
        auto [rc, log] = run(c.cmd);
        EXPECT_EQ(rc, 0) << log;
        EXPECT_EQ(log.find("[E]"), std::string::npos) << log;
    }
    // A named folder that doesn't exist ends the run, with no fall back to another one.
    auto [missingRc, missingLog] = run(copy + " --resources " + dir_ + "/none");
    EXPECT_EQ(missingRc, 1);
    EXPECT_NE(missingLog.find("resource folder not found: " + dir_ + "/none was searched"), std::string::npos) << missingLog;
}

TEST_F(HeadlessRun, FramesLimitEndsTheRun) {
    // No script is given, so the frame limit is what has to end this run.
    std::string cmd = std::string(SQUAD_BINARY_DIR) + "/squad-patrol --headless --frames 5 --data-dir " + dir_ + "/d >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
}

TEST_F(HeadlessRun, FramesAndWaitAdvanceExactlyWhatTheySay) {
    // At 60 frames a second: frames 1, frames 10, wait 0.5 (30 frames).
    auto r = Run("frames 5\ndump " + dir_ + "/a.json\nframes 1\ndump " + dir_ + "/b.json\nframes 10\ndump " + dir_ +
                 "/c.json\nwait 0.5\ndump " + dir_ + "/d.json\nframes 0\ndump " + dir_ + "/e.json\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    // Gives -1 for a dump that is missing or broken. With the script above the counts are 5, 6,
    // 16, 46 and 46, which also shows that a dump takes no frame of its own.
    auto frame = [&](const char* name) {
        auto j = nlohmann::json::parse(ReadAll(dir_ + "/" + name), nullptr, false);
        return j.is_object() ? j["frame"].get<int64_t>() : -1;
    };
    EXPECT_EQ(frame("a.json"), 5);
    EXPECT_EQ(frame("b.json") - frame("a.json"), 1);
    EXPECT_EQ(frame("c.json") - frame("b.json"), 10);
    EXPECT_EQ(frame("d.json") - frame("c.json"), 30);
    EXPECT_EQ(frame("e.json") - frame("d.json"), 0);
}

TEST_F(HeadlessRun, EveryKindOfBadLineFailsTheRunAndACleanScriptPasses) {
    struct Case { const char* line; const char* logged; };
    const Case cases[] = {
        {"jump 3", "unknown command: jump 3"},
        {"wait", "usage: wait SECONDS"},
        {"frames 2.5", "usage: frames N"},
        {"frames 1e10", "usage: frames N (a whole number from 0 to 2147483647)"},
        {"stick 0 1", "usage: stick X Y SECONDS"},
        {"tap Canvas/No/Such", "no object at path"},
        {"tap Game", "not a UI element"},
        {"stick 0 1 0.5", "no joystick on screen"},   // the home screen has none
        {"dump /dev/full", "cannot write /dev/full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = Run(std::string("frames 2\n") + c.line + "\nframes 2\nquit\n");
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_NE(r.log.find(std::string("[E] script line 2: ") + c.logged), std::string::npos) << r.log;
    }
    // The same stick command that was refused on the home screen passes once Play has been tapped
    // and the level has had half a second to start.
    auto r = Run("frames 2\ntap Canvas/MenuHome/PlayArea/bPlay\nwait 0.5\nstick 0 1 0.5\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
}

TEST_F(HeadlessRun, AMissingResourceFolderNamesTheFolderSearched) {
    std::string missing = dir_ + "/no-resources";
    // The assignment stands before the game's path, so the shell sets the variable for that one
    // command. Run() has no place for such a prefix, hence the log is read by hand.
    RunResult r = FromStatus(std::system(("SQUAD_RESOURCES=" + missing + " " + Command("frames 2\n")).c_str()));
    r.log = ReadAll(LogPath());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.log.find("[E] resource folder not found: " + missing + " was searched"), std::string::npos) << r.log;
}

TEST_F(HeadlessRun, TheExampleScriptWinsTheFirstLevelAndTheDumpsTellWhatHappened) {
    // The README's example, then Next once the interstitials' 20 s since the
    // ads started are over: the interstitial that follows stops the game's
    // time while it shows.
    std::string script = ReadAll(std::string(SQUAD_SOURCE_DIR) + "/scripts/examples/first-level.txt");
    // The replacement below needs this exact ending; if the example changes, the test stops here
    // and doesn't call replace with a position that isn't there.
    ASSERT_NE(script.find("dump -\nquit\n"), std::string::npos);
    script.replace(script.find("dump -\nquit\n"), std::string::npos,
                   "dump " + dir_ + "/win.json\nwait 5\ntap Canvas/MenuWin/bNext\nwait 1\ndump " + dir_ + "/ad.json\nquit\n");
    auto r = Run(script);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    auto win = nlohmann::json::parse(ReadAll(dir_ + "/win.json"), nullptr, false);
    ASSERT_TRUE(win.is_object());
    EXPECT_EQ(win["state"], "Win");
    bool shown = false, winPlayed = false;
    for (auto& o : win["objects"]) shown = shown || (o["path"] == "Canvas/MenuWin" && o["activeInHierarchy"] == true);
    for (auto& s : win["sounds"]) winPlayed = winPlayed || s["clip"] == "Win";
    EXPECT_TRUE(shown) << "the win screen is not up";
    EXPECT_TRUE(winPlayed) << win["sounds"].dump();
    EXPECT_GT(win["time"].get<double>(), 10.0);
    // Time still runs on the win screen, so the 0 found in the second dump comes from what
    // followed the tap on Next.
    EXPECT_EQ(win["timeScale"], 1.0);

    auto ad = nlohmann::json::parse(ReadAll(dir_ + "/ad.json"), nullptr, false);
    ASSERT_TRUE(ad.is_object());
    EXPECT_EQ(ad["timeScale"], 0.0) << "no interstitial on screen after Next";
    // The waits, and a tap is two frames (press, release).
    EXPECT_NEAR(ad["unscaledTime"].get<double>() - win["unscaledTime"].get<double>(), 5.0 + 2.0 / 60 + 1.0, 1e-6);
    // A dump lists the sounds played since the one before it, so the win sound must not turn up
    // again.
    for (auto& s : ad["sounds"]) EXPECT_NE(s["clip"], "Win") << "a play shown in two dumps";
    EXPECT_EQ(ReadAll(dir_ + "/data/prefs.sqlite").empty(), false);
}

} // namespace
