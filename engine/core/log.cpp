#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
struct SinkEntry { int token; Log::Sink sink; };
std::mutex& LogMutex() { static std::mutex m; return m; }
std::vector<SinkEntry>& Sinks() { static std::vector<SinkEntry> s; return s; }
int g_nextToken = 1;
bool g_console = true;
}

std::string Log::Format(LogLevel level, const std::string& text) {
    const char* p = level == LogLevel::Info ? "[I] " : level == LogLevel::Warning ? "[W] " : "[E] ";
    return p + text;
}

std::string Log::Printable(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void Log::Write(LogLevel level, const std::string& text) {
    std::vector<SinkEntry> snapshot;
    bool console;
    {
        std::lock_guard<std::mutex> lock(LogMutex());
        snapshot = Sinks();
        console = g_console;
    }
    if (console) {
        std::string line = Format(level, text);
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    for (auto& e : snapshot) e.sink(level, text);
}

void Log::Info(const std::string& text) { Write(LogLevel::Info, text); }
void Log::Warning(const std::string& text) { Write(LogLevel::Warning, text); }
void Log::Error(const std::string& text) { Write(LogLevel::Error, text); }

int Log::AddSink(Sink sink) {
    std::lock_guard<std::mutex> lock(LogMutex());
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
    token_ = Log::AddSink([this](LogLevel l, const std::string& t) { lines_.push_back({l, t}); });
}
LogCapture::~LogCapture() { Log::RemoveSink(token_); }

bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }
int LogCapture::Count(const std::string& text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}
bool LogCapture::ContainsSubstring(const std::string& part) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text.find(part) != std::string::npos; });
}

} // namespace engine
