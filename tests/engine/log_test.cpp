/*
 * Checks that captured log lines can be counted and searched, that levels get their prefix, and
 * that Printable makes text fit for a terminal by escaping control and invalid bytes and
 * shortening long input.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"

TEST(Log, CaptureAndFormat) {
    engine::LogCapture cap;
    engine::Log::SetConsole(false);
    engine::Log::Info("a");
    engine::Log::Warning("b");
    engine::Log::Error("c");
    ASSERT_EQ(cap.Lines().size(), 3u);
    EXPECT_TRUE(cap.Contains("b"));
    EXPECT_EQ(engine::Log::Format(engine::LogLevel::Error, "x"), "[E] x");
    EXPECT_EQ(engine::Log::Format(engine::LogLevel::Warning, "x"), "[W] x");
}

TEST(Log, PrintableEscapesWhatATerminalWouldActOnAndCutsLongText) {
    using engine::Log;
    struct Case { const char* name; std::string in; size_t max; std::string out; };
    // Strings holding a zero byte need an explicit length, or construction would stop there. A cut
    // counts bytes but never splits a character: with a limit of 4, "abc" plus a two-byte letter
    // is cut at 3, leaving 2 of its 5 bytes.
    const Case cases[] = {
        {"plain", "tap Canvas/bPlay", std::string::npos, "tap Canvas/bPlay"},
        {"control bytes", std::string("a\x1b[2Jb\x07\x7f\n", 9), std::string::npos, "a\\x1b[2Jb\\x07\\x7f\\x0a"},
        {"NUL does not end it", std::string("a\0b", 3), std::string::npos, "a\\x00b"},
        {"UTF-8 kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x93", std::string::npos, "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x93"},
        {"stray and overlong bytes", "\xff\xc0\xaf\xed\xa0\x80x", std::string::npos, "\\xff\\xc0\\xaf\\xed\\xa0\\x80x"},
        {"truncated sequence", "ok\xe2\x82", std::string::npos, "ok\\xe2\\x82"},
        {"cut", std::string(1000, 'A'), 10, "AAAAAAAAAA... (990 more bytes)"},
        {"cut before a whole character", "abc\xc3\xa9", 4, "abc... (2 more bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Log::Printable(c.in, c.max), c.out);
    }
}
