#pragma once
// Asynchronous HTTP client on libcurl's multi interface. Requests are started
// at once and advanced by one non-blocking pump at the start of every frame on
// the main thread; their results are read there, so nothing reaches the game
// from another thread. Every request has a connect and a total time-out, so
// none lives for ever. A finished request is dropped by the client: whoever
// still holds it reads its result, and one nobody holds is freed with its
// buffers.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpOptions {
    long connectTimeoutMs = 5000;
    long timeoutMs = 15000;   // whole request, answer included
    // The client's defaults (settable with Http::SetDefaultOptions).
    static HttpOptions Defaults();
};

class HttpRequest {
public:
    // The type name error lines carry.
    static constexpr const char* TypeName = "HttpRequest";

    enum class Method { Get, Post };

    const std::string& url() const { return url_; }
    Method method() const { return method_; }
    bool isDone() const { return done_; }
    // No answer: refused, unreachable, timed out, aborted, bad address.
    bool isNetworkError() const { return done_ && networkError_; }
    // An answer with a status of 400 or more.
    bool isHttpError() const { return done_ && !networkError_ && responseCode_ >= 400; }
    long responseCode() const { return responseCode_; }
    // Why it failed ("" on success).
    const std::string& error() const { return error_; }
    // The answer's body.
    const std::string& text() const { return response_; }

    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

private:
    friend class Http;
    friend struct HttpClientState;
    HttpRequest() = default;

    std::string url_;
    Method method_ = Method::Get;
    std::string body_;
    std::string response_;
    std::string error_;
    long responseCode_ = 0;
    bool done_ = false;
    bool networkError_ = false;
    void* easy_ = nullptr;     // CURL*
    void* headers_ = nullptr;  // curl_slist*
    char errorBuffer_[256] = {};
};

class Http {
public:
    using Request = std::shared_ptr<HttpRequest>;

    static Request Get(const std::string& url, const HttpHeaders& headers = {},
                       const HttpOptions& options = HttpOptions::Defaults());
    static Request Post(const std::string& url, std::string body, const HttpHeaders& headers = {},
                        const HttpOptions& options = HttpOptions::Defaults());
    static void SetDefaultOptions(const HttpOptions& options);

    // One non-blocking step of every request in flight; the engine runs it at
    // the start of each frame.
    static void Pump();
    // Blocks until every request in flight has finished or `seconds` of real
    // time have passed; true when none is left. Used at quit so the last
    // requests are not lost to the exit itself.
    static bool Drain(double seconds);
    // Ends every request in flight as a network error ("aborted").
    static void AbortAll();
    static int InFlight();

    // How long an engine's shutdown waits for requests in flight (default 2 s).
    static void SetShutdownDrain(double seconds);
    static double ShutdownDrain();
};

} // namespace engine
