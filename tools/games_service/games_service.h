#pragma once
// A small stand-in for the games service: accepts "POST /v6/analytics/session"
// and appends each body, one line each, to a JSON-lines file (when given) and
// to memory. Every other path answers 404. Runs on a thread of its own.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib { class Server; }

namespace games_service {

struct Upload {
    std::string path;
    std::string contentType;
    std::string body;
};

class GamesService {
public:
    // `jsonlPath` empty: uploads are kept in memory only.
    explicit GamesService(std::string jsonlPath = "");
    ~GamesService();
    GamesService(const GamesService&) = delete;
    GamesService& operator=(const GamesService&) = delete;

    // Listens on host:port (port 0: any free port), forgetting earlier
    // uploads. Returns the port, or -1.
    int Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();
    int port() const { return port_; }
    // The base address the game takes: "http://host:port/v".
    std::string BaseUrl() const;

    std::vector<Upload> Uploads() const;
    size_t Count() const;
    // Waits until at least `n` uploads arrived or `seconds` passed.
    bool WaitFor(size_t n, double seconds) const;

private:
    std::string jsonlPath_;
    std::string host_;
    int port_ = -1;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Upload> uploads_;
};

} // namespace games_service
