#pragma once
// The places of local and push notifications and of a connection check. This
// game schedules no notification and checks no connection; the managers stand
// in their hub slots so callers need no test for them.
#include <string>

#include "kit/base_manager.h"

class PushNotificationManager : public BaseManager {
public:
    // Recorded by the analytics session as the push status.
    std::string GetStatus() const { return ""; }
    void DeleteNotification(const std::string& /*key*/) {}

protected:
    void Awake() override;
};

class NoInternetManager : public BaseManager {
public:
    // Called by the home screen after every frame while no full-screen ad shows.
    void CheckInternet() {}

    static void Reflect(engine::TypeBuilder<NoInternetManager>& t);

protected:
    void Awake() override;
};
