#pragma once
// The kit's analytics session. For now only the game records the hub opens
// and closes; the session, counters and upload come with the analytics work.
#include <string>
#include <vector>

#include "kit/base_manager.h"

class AnalyticsManager : public BaseManager {
public:
    struct GameData {
        int level = 0;
        float score = 0;
        std::string status;   // "START", "WIN", "LOSE"
    };

    void OnGameStarted(int level);
    void OnGameFinished(bool win, float score);

    const std::vector<GameData>& games() const { return games_; }
    bool HasOpenGame() const { return open_ >= 0; }

protected:
    void Awake() override;

private:
    std::vector<GameData> games_;
    int open_ = -1;
};
