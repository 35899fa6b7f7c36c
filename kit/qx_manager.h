#pragma once
// The kit's hub: one slot per kit manager, the configuration record, the
// launch count and the game open/close entry points.
#include <memory>
#include <set>
#include <string>

#include "engine/core/ref.h"
#include "kit/a_analytics_manager.h"
#include "kit/a_mmp_manager.h"
#include "kit/base_manager.h"
#include "kit/qx_config.h"

class ABTestingManager;
class AdsManager;
class SocialSdkManager;
class GdprManager;
class I18nManager;
class NoInternetManager;
class PushNotificationManager;
class RequestManager;
class SettingManager;
class SoundManager;
class VibrationManager;
class QXDataManager;

class QXManager : public BaseManager {
public:
    static inline engine::Ref<QXManager> instance;
    static inline const std::string VERSION = "0.1.0";

    bool HasGameStarted() const { return hasGameStarted_; }

    std::shared_ptr<QXConfig> qxConfig;

    // Slots: each manager writes itself here in its own creation step; no one
    // else writes them and the hub never looks a manager up. The analytics
    // session and the attribution list sit in the layer above; the kit reaches
    // them only through the bases it owns.
    engine::Ref<ABTestingManager> abTestingManager;
    engine::Ref<AdsManager> adsManager;
    engine::Ref<AAnalyticsManager> analyticsManager;
    engine::Ref<SocialSdkManager> socialSdkManager;
    engine::Ref<GdprManager> gdprManager;
    engine::Ref<I18nManager> i18nManager;
    engine::Ref<AMmpManager> mmpManager;
    engine::Ref<NoInternetManager> noInternetManager;
    engine::Ref<PushNotificationManager> pushNotificationManager;
    engine::Ref<RequestManager> requestManager;
    engine::Ref<SettingManager> settingManager;
    engine::Ref<SoundManager> soundManager;
    engine::Ref<VibrationManager> vibrationManager;
    engine::Ref<QXDataManager> dataManager;

    int currentLevel() const { return _currentLevel; }

    void OnGameStarted(int level);
    void OnGameFinished(bool levelComplete, float score);
    int GetPlayerLaunchCount() const;
    bool IsFirstTimeAppLaunched() const;
    // Editor, developer or debug build: here the engine's development build kind.
    static bool IsTestBuild();
    void CheckMmpLaunchCountEvent();

    static void Reflect(engine::TypeBuilder<QXManager>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    // An unset slot is reported once per hub, then the call goes on without it.
    bool SlotMissing(bool missing, const std::string& slot);

    bool hasGameStarted_ = false;
    int _currentLevel = 0;
    std::set<std::string> reportedSlots_;
};
