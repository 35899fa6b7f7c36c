#include "games_service.h"

#include <httplib.h>

#include <chrono>
#include <fstream>

namespace games_service {

namespace {
// The session body is one JSON text; a line break inside it would split the
// record in the file, so any raw one is escaped.
std::string OneLine(const std::string& body) {
    std::string out;
    out.reserve(body.size());
    for (char c : body) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}
} // namespace

GamesService::GamesService(std::string jsonlPath) : jsonlPath_(std::move(jsonlPath)) {}

GamesService::~GamesService() { Stop(); }

int GamesService::Start(const std::string& host, int port) {
    Stop();
    {
        std::lock_guard<std::mutex> l(mutex_);
        uploads_.clear();
    }
    server_ = std::make_unique<httplib::Server>();
    // One request a connection: a stop never waits on an idle kept-alive one.
    server_->set_keep_alive_max_count(1);
    server_->Post("/v6/analytics/session", [this](const httplib::Request& req, httplib::Response& res) {
        Upload u{req.path, req.get_header_value("Content-Type"), req.body};
        {
            std::lock_guard<std::mutex> l(mutex_);
            if (!jsonlPath_.empty()) {
                std::ofstream out(jsonlPath_, std::ios::app);
                out << OneLine(u.body) << '\n';
            }
            uploads_.push_back(std::move(u));
        }
        arrived_.notify_all();
        res.set_content("{\"status\":\"ok\"}", "application/json");
    });
    host_ = host;
    port_ = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
    if (port_ < 0) {
        server_.reset();
        return -1;
    }
    thread_ = std::thread([s = server_.get()] { s->listen_after_bind(); });
    // Ready once it runs (bounded: listening itself cannot fail after the bind).
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void GamesService::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string GamesService::BaseUrl() const { return "http://" + host_ + ":" + std::to_string(port_) + "/v"; }

std::vector<Upload> GamesService::Uploads() const {
    std::lock_guard<std::mutex> l(mutex_);
    return uploads_;
}

size_t GamesService::Count() const {
    std::lock_guard<std::mutex> l(mutex_);
    return uploads_.size();
}

bool GamesService::WaitFor(size_t n, double seconds) const {
    std::unique_lock<std::mutex> l(mutex_);
    return arrived_.wait_for(l, std::chrono::duration<double>(seconds), [&] { return uploads_.size() >= n; });
}

} // namespace games_service
