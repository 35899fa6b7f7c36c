#pragma once
// What the kit asks of the attribution list: start it, fan an event out to
// its managers, and hear when it has started. The list lives with the ads and
// analytics layer, which fills the hub's `mmpManager` slot.
#include <string>

#include "engine/core/event.h"
#include "kit/base_manager.h"

class AMmpManager : public BaseManager {
public:
    // Raised once every attribution manager has been started.
    engine::Event<> OnMmpsInit;

    virtual void Init() = 0;
    virtual void SendEvent(const std::string& eventName) = 0;
    virtual void SetConsent(bool consent) = 0;
    virtual bool IsInit() const = 0;
};
