#pragma once
// Two SDKs that need nothing from the game once started: the social SDK
// (when its application id is configured) and the analytics-event SDK.
#include "kit/base_manager.h"

class SocialSdkManager : public BaseManager {
public:
    bool isEnable() const { return _isEnable; }

protected:
    void Awake() override;

private:
    void InitCallback();
    void OnHideUnity(bool isGameShown);
    bool _isEnable = false;
};

class AnalyticsSdkManager : public BaseManager {
protected:
    void Start() override;
};
