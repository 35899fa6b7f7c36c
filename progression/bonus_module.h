#pragma once
// Owns the bonus behaviours, counts the finished levels each stays on, keeps
// the permanent ones under the raw keys "BONUS" + key, leaves out what the
// current level excludes, and switches the behaviours at each level start.
#include <memory>
#include <string>
#include <vector>

#include "engine/data/template.h"
#include "game/game.h"
#include "game/i_singleton.h"
#include "progression/bonus.h"

class BonusModule : public ISingleton<BonusModule> {
public:
    static constexpr int FULLY_UNLOCK = -1;
    static inline const std::string BONUS = "BONUS";

    // Set in the scene to the bonus templates; each becomes the object made from it.
    std::vector<std::shared_ptr<engine::Template>> bonusTemplates;
    std::vector<engine::Ref<Bonus>> bonuses;

    static void UnlockBonus(const std::string& key, int persistence);
    static bool IsBonusActive(const std::string& key);
    static std::vector<Bonus*> GetActiveBonuses();
    static std::vector<Bonus*> GetInactiveBonuses();
    // The bonuses the current level allows.
    static void Reset();

    const std::vector<engine::Ref<Bonus>>& nonExcludedBonuses() const { return _nonExcludedBonuses; }

    static void Reflect(engine::TypeBuilder<BonusModule>& t);

protected:
    void OnSingletonAwake() override;
    void OnSingletonDestroy() override;

private:
    static BonusModule* Get(const char* what);
    static int GetBonus(const std::string& key);
    static void SetBonus(const std::string& key, int persistence);
    void SetupBonuses();
    void UpdateBonusesOnState(Game::States state);
    void _Reset();
    void _UnlockBonus(const std::string& key, int persistence);
    bool _IsBonusActive(const std::string& key) const;
    std::vector<Bonus*> Select(bool active) const;

    std::vector<engine::Ref<Bonus>> _nonExcludedBonuses;
    engine::EventToken stateToken_ = 0;
    engine::Ref<Game> listenedGame_;
};
