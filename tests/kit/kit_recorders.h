#pragma once
// An attribution manager that records what the list hands it.
#include <string>
#include <vector>

#include "ads/mmp_manager.h"

class RecordingMmp : public MmpBaseManager {
public:
    std::vector<std::string> events;
    int inits = 0;
    void Init() override { ++inits; }
    void SendEvent(const std::string& eventName) override { events.push_back(eventName); }
};
