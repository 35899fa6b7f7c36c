#pragma once
// Engine log: info, warning and error lines delivered to pluggable sinks.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Info(const std::string& text);
    static void Warning(const std::string& text);
    static void Error(const std::string& text);
    static void Write(LogLevel level, const std::string& text);

    // Returns a token for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int token);
    // Stderr echo is on by default; tests and headless runs may switch it off.
    static void SetConsole(bool on);

    // Outside text (keys, addresses, script lines) shown on one line: control
    // bytes and bytes that are not UTF-8 as \xNN. Past `maxBytes` of the
    // input the rest is replaced by a note of how much was left out.
    static std::string Printable(const std::string& text, size_t maxBytes = std::string::npos);

    // "[I] text", "[W] text", "[E] text"
    static std::string Format(LogLevel level, const std::string& text);
};

// Captures every line while alive; used by tests to assert on the system's texts.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line { LogLevel level; std::string text; };
    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(const std::string& text) const;          // exact line
    bool ContainsSubstring(const std::string& part) const;
    int Count(const std::string& text) const;              // exact line count
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int token_ = 0;
};

} // namespace engine
