// games-service: a local stand-in for the games service, to watch the game's
// session uploads. Each body received on POST /v6/analytics/session is
// appended as one line to the file given (default sessions.jsonl).
//
//   build/games-service [--port N] [--out FILE]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "games_service.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv) {
    int port = 8766;
    std::string out = "sessions.jsonl";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--port N] [--out FILE]\n", argv[0]);
            return 2;
        }
    }
    games_service::GamesService service(out);
    int bound = service.Start("127.0.0.1", port);
    if (bound < 0) {
        std::fprintf(stderr, "games-service: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("games-service: listening on %s, uploads go to %s\n", service.BaseUrl().c_str(), out.c_str());
    std::printf("run the game with SQUAD_GAMES_SERVICE=%s\n", service.BaseUrl().c_str());
    std::fflush(stdout);
    size_t seen = 0;
    while (!g_stop) {
        if (service.WaitFor(seen + 1, 0.2)) {
            seen = service.Count();
            std::printf("games-service: %zu session(s) received\n", seen);
            std::fflush(stdout);
        }
    }
    service.Stop();
    return 0;
}
