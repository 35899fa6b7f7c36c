/*
 * Runs HTTP transfers side by side on one libcurl multi handle without blocking the frame. Get and
 * Post fill a request, attach its easy handle and put it in a shared in-flight list. The engine
 * system pumps that list at the start of each frame, and finished transfers get their result and
 * leave the list. At shutdown the system first drains for a limited time, then aborts what is
 * left. The list's shared pointers keep the buffers libcurl uses alive even when the caller drops
 * its request.
 */
#include "engine/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

struct HttpClientState {
    CURLM* multi = nullptr;
    // Requests in flight, in the order they were sent. The client's hold keeps
    // each one's buffers alive while libcurl writes into them.
    std::vector<std::shared_ptr<HttpRequest>> inFlight;
    double shutdownDrain = 2.0;
    HttpOptions defaults;

    HttpClientState() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    ~HttpClientState() {
        // The easy handles have to leave the multi handle before it is cleaned up.
        for (auto& r : inFlight) Release(*r);
        inFlight.clear();
        if (multi) curl_multi_cleanup(multi);
    }

    // Detaches and frees the request's libcurl side. The easy handle goes before the header list
    // because it refers to the list without copying it. Cleared pointers make a second call
    // harmless.
    void Release(HttpRequest& r) {
        if (r.easy_) {
            curl_multi_remove_handle(multi, static_cast<CURL*>(r.easy_));
            curl_easy_cleanup(static_cast<CURL*>(r.easy_));
            r.easy_ = nullptr;
        }
        if (r.headers_) {
            curl_slist_free_all(static_cast<curl_slist*>(r.headers_));
            r.headers_ = nullptr;
        }
    }

    void Fail(HttpRequest& r, const std::string& error) {
        r.done_ = true;
        r.networkError_ = true;
        r.error_ = error;
    }

    // Takes every finished transfer out of the multi handle.
    void Collect() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            // Copied now, because the message's data does not outlast the handle's removal in
            // Release.
            CURLcode code = msg->data.result;
            auto it = std::find_if(inFlight.begin(), inFlight.end(), [easy](auto& r) { return r->easy_ == easy; });
            if (it == inFlight.end()) continue;
            // The client may be the last holder, so this copy keeps the request alive after the
            // erase until Release is done.
            std::shared_ptr<HttpRequest> r = *it;
            inFlight.erase(it);
            r->done_ = true;
            if (code != CURLE_OK) {
                r->networkError_ = true;
                // The buffer holds the more specific message when libcurl wrote one; otherwise the
                // code's general text is used.
                r->error_ = r->errorBuffer_[0] ? r->errorBuffer_ : curl_easy_strerror(code);
            } else {
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                r->responseCode_ = status;
                // A status such as 404 sets the error text but not networkError_, since an answer
                // did arrive and its body stays readable.
                if (status >= 400) r->error_ = "HTTP " + std::to_string(status);
            }
            Release(*r);
        }
    }

    Http::Request Start(HttpRequest::Method method, const std::string& url, std::string* body, const HttpHeaders& headers,
                        const HttpOptions& options, Http::Request r);

    void Perform() {
        if (inFlight.empty()) return;
        int running = 0;
        curl_multi_perform(multi, &running);
        Collect();
    }
};

namespace {

// One client for the whole process, created on first use, so it outlives a single engine.
HttpClientState& S() {
    static HttpClientState s;
    return s;
}

// Called once per piece of the body, hence the append. Returning any count other than the one
// received would make libcurl fail the transfer.
size_t WriteBody(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

} // namespace

// Sets up and launches a request. On failure it still returns the request, already done and marked
// as a network error, so callers need no separate null check.
Http::Request HttpClientState::Start(HttpRequest::Method method, const std::string& url, std::string* body,
                                     const HttpHeaders& headers, const HttpOptions& options, Http::Request r) {
    HttpClientState& s = *this;
    r->url_ = url;
    r->method_ = method;
    if (body) r->body_ = std::move(*body);
    CURL* easy = curl_easy_init();
    if (!easy || !s.multi) {
        if (easy) curl_easy_cleanup(easy);
        s.Fail(*r, "the HTTP client is not available");
        return r;
    }
    r->easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, r->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // At least 1 ms, because libcurl takes 0 as its own default for connecting and as no limit at
    // all for the total time.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, options.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, options.timeoutMs));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r->response_);
    // Only plain web addresses: no file://, no redirects elsewhere.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    if (method == HttpRequest::Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl does not copy these bytes, so they live in the request and must not change while
        // it is in flight. The explicit size lets a body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r->body_.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->body_.size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_slist* list = nullptr;
    // No "Expect: 100-continue" wait on larger bodies.
    list = curl_slist_append(list, "Expect:");
    for (auto& [k, v] : headers) list = curl_slist_append(list, (k + ": " + v).c_str());
    // Stored on the request because the list must last as long as the transfer; Release frees it.
    r->headers_ = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    if (curl_multi_add_handle(s.multi, easy) != CURLM_OK) {
        s.Release(*r);
        s.Fail(*r, "the request could not be started");
        return r;
    }
    // Added only once the multi handle has accepted the transfer, so a failed start leaves nothing
    // in the list.
    s.inFlight.push_back(r);
    return r;
}

namespace {

// Pumps once a frame; at shutdown waits a little for what is still in flight.
class HttpSystem : public EngineSystem {
public:
    // Each engine starts with no request in flight and the standard settings.
    void OnInit(const EngineOptions&) override {
        // The client is shared by the process, so requests and settings from an earlier engine
        // could otherwise carry over.
        Http::AbortAll();
        Http::SetDefaultOptions(HttpOptions{});
        Http::SetShutdownDrain(2.0);
    }
    void OnBeginFrame() override { Http::Pump(); }
    void OnShutdown() override {
        // Draining must come before the abort, which ends whatever has not finished in time.
        Http::Drain(Http::ShutdownDrain());
        Http::AbortAll();
    }
};

} // namespace

ENGINE_REGISTER_SYSTEM(HttpSystem, 40)

HttpRequest::~HttpRequest() {
    if (headers_) curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

Http::Request Http::Get(const std::string& url, const HttpHeaders& headers, const HttpOptions& options) {
    return S().Start(HttpRequest::Method::Get, url, nullptr, headers, options, Request(new HttpRequest()));
}

// The body is taken by value so that Start can move it into the request.
Http::Request Http::Post(const std::string& url, std::string body, const HttpHeaders& headers, const HttpOptions& options) {
    return S().Start(HttpRequest::Method::Post, url, &body, headers, options, Request(new HttpRequest()));
}

HttpOptions HttpOptions::Defaults() { return S().defaults; }
void Http::SetDefaultOptions(const HttpOptions& options) { S().defaults = options; }

void Http::Pump() { S().Perform(); }

// Steps once before looking at the clock, so even 0 seconds collects transfers that are ready to
// finish.
bool Http::Drain(double seconds) {
    HttpClientState& s = S();
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(std::max(0.0, seconds));
    for (;;) {
        s.Perform();
        if (s.inFlight.empty()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        // Sleeps until there is network activity or the wait ends, at most 50 ms or the time left:
        // with 20 ms to go it waits no longer than 20.
        curl_multi_poll(s.multi, nullptr, 0, static_cast<int>(std::min<long long>(left, 50)), nullptr);
    }
}

void Http::AbortAll() {
    HttpClientState& s = S();
    // The list is emptied first, so the client counts nothing in flight while the requests are
    // ended; the local copy keeps them alive until then.
    auto all = std::move(s.inFlight);
    s.inFlight.clear();
    for (auto& r : all) {
        s.Release(*r);
        s.Fail(*r, "aborted");
    }
}

int Http::InFlight() { return static_cast<int>(S().inFlight.size()); }

// A negative wait is stored as 0, which makes shutdown take one step and then abort the rest.
void Http::SetShutdownDrain(double seconds) { S().shutdownDrain = std::max(0.0, seconds); }
double Http::ShutdownDrain() { return S().shutdownDrain; }

} // namespace engine
