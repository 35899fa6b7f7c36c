/*
 * Delivers log lines to stderr and to registered sinks, and turns raw bytes into printable text.
 * Info, Warning and Error pass through Write, which copies the sink list and console flag under
 * one mutex and does its output after releasing it. AddSink, RemoveSink and SetConsole change that
 * shared state under the same mutex. LogCapture is itself a sink: it registers on construction,
 * stores what it is given and unregisters on destruction.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
struct SinkEntry { int token; Log::Sink sink; };
// A function-local static is built on first use, so static initialisers in other files can already
// log or add sinks.
std::mutex& LogMutex() { static std::mutex m; return m; }
std::vector<SinkEntry>& Sinks() { static std::vector<SinkEntry> s; return s; }
int g_nextToken = 1;
bool g_console = true;
}

std::string Log::Format(LogLevel level, const std::string& text) {
    const char* p = level == LogLevel::Info ? "[I] " : level == LogLevel::Warning ? "[W] " : "[E] ";
    return p + text;
}

namespace {
// Length of the well-formed UTF-8 sequence starting at s[i] (2 to 4), or 0.
size_t Utf8Sequence(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    // Must come before the read of s[i + 1]; a lead byte at the very end of the string is rejected
    // here.
    if (len == 0 || i + len > s.size()) return 0;
    unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 > 0x9f) || (c == 0xf0 && c1 < 0x90) || (c == 0xf4 && c1 > 0x8f)) return 0;
    for (size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return 0;
    return len;
}
}

std::string Log::Printable(const std::string& text, size_t maxBytes) {
    static const char* hex = "0123456789abcdef";
    size_t end = std::min(text.size(), maxBytes);
    std::string out;
    out.reserve(end + 16);
    size_t i = 0;
    while (i < end) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The sequence is tested against the whole text, not `end`, to tell a character cut by the
        // limit from a malformed one. "aé" is 3 bytes; with maxBytes 2, len is 2 but i + len is 3,
        // so the loop stops and the result is "a... (2 more bytes)".
        size_t len = c >= 0x80 ? Utf8Sequence(text, i) : 0;
        if (len && i + len <= end) {
            out.append(text, i, len);
            i += len;
            continue;
        }
        if (len) break;   // a character cut by the limit
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
        ++i;
    }
    // Counts input bytes from the stopping point, not characters or escaped output.
    if (i < text.size()) out += "... (" + std::to_string(text.size() - i) + " more bytes)";
    return out;
}

void Log::Write(LogLevel level, const std::string& text) {
    std::vector<SinkEntry> snapshot;
    bool console;
    {
        // The lock ends before the sinks run. std::mutex is not recursive, so a sink that logs or
        // adds a sink would otherwise block on itself.
        std::lock_guard<std::mutex> lock(LogMutex());
        snapshot = Sinks();
        console = g_console;
    }
    if (console) {
        std::string line = Format(level, text);
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    // Sinks run in the order they were added and get the text without the "[I] " prefix, which
    // only the console line carries.
    for (auto& e : snapshot) e.sink(level, text);
}

void Log::Info(const std::string& text) { Write(LogLevel::Info, text); }
void Log::Warning(const std::string& text) { Write(LogLevel::Warning, text); }
void Log::Error(const std::string& text) { Write(LogLevel::Error, text); }

int Log::AddSink(Sink sink) {
    std::lock_guard<std::mutex> lock(LogMutex());
    // Tokens only count up, so removing a sink does not free its number for a later one.
    int t = g_nextToken++;
    Sinks().push_back({t, std::move(sink)});
    return t;
}

void Log::RemoveSink(int token) {
    std::lock_guard<std::mutex> lock(LogMutex());
    auto& s = Sinks();
    s.erase(std::remove_if(s.begin(), s.end(), [&](const SinkEntry& e) { return e.token == token; }), s.end());
}

void Log::SetConsole(bool on) {
    std::lock_guard<std::mutex> lock(LogMutex());
    g_console = on;
}

LogCapture::LogCapture() {
    // The lambda holds `this`, which ties the registration to this object's address; the
    // destructor has to remove it.
    token_ = Log::AddSink([this](LogLevel l, const std::string& t) { lines_.push_back({l, t}); });
}
LogCapture::~LogCapture() { Log::RemoveSink(token_); }

bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }
int LogCapture::Count(const std::string& text) const {
    // Compares the whole text and ignores the level.
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}
bool LogCapture::ContainsSubstring(const std::string& part) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text.find(part) != std::string::npos; });
}

} // namespace engine
