/*
 * Makes the bonus objects from their templates when the module awakes, then switches their
 * behaviours as the game state changes. UnlockBonus sets a bonus's persistence: a positive number
 * of finished levels, or FULLY_UNLOCK (-1) for good. Win and Lose lower the positive counts;
 * Playing turns everything off, then turns on what has persistence left and is in
 * _nonExcludedBonuses. Reset rebuilds that list from the current map, so it has to run before
 * Playing for a level's exclusions to hold at its start.
 */
#include "progression/bonus_module.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "game/map.h"

void BonusModule::Reflect(engine::TypeBuilder<BonusModule>& t) { t.Field("bonuses", &BonusModule::bonusTemplates); }

// Serves the calls that change something, so a missing module leaves a warning; the queries test
// Instance() themselves and quietly answer false or an empty list.
BonusModule* BonusModule::Get(const char* what) {
    BonusModule* m = Instance();
    if (!m) engine::Log::Warning(std::string("BonusModule: no bonus module in the scene; ") + what + " ignored");
    return m;
}

int BonusModule::GetBonus(const std::string& key) { return GetInt(BONUS + key, 0); }
void BonusModule::SetBonus(const std::string& key, int persistence) { SetInt(BONUS + key, persistence); }

void BonusModule::UnlockBonus(const std::string& key, int persistence) {
    if (BonusModule* m = Get("UnlockBonus")) m->_UnlockBonus(key, persistence);
}

bool BonusModule::IsBonusActive(const std::string& key) {
    BonusModule* m = Instance();
    return m && m->_IsBonusActive(key);
}

std::vector<Bonus*> BonusModule::GetActiveBonuses() {
    BonusModule* m = Instance();
    return m ? m->Select(true) : std::vector<Bonus*>{};
}

std::vector<Bonus*> BonusModule::GetInactiveBonuses() {
    BonusModule* m = Instance();
    return m ? m->Select(false) : std::vector<Bonus*>{};
}

void BonusModule::Reset() {
    if (BonusModule* m = Get("Reset")) m->_Reset();
}

void BonusModule::OnSingletonAwake() { SetupBonuses(); }

void BonusModule::SetupBonuses() {
    Game* g = GAME.Get();
    engine::Transform* parent = g ? g->transform() : nullptr;
    if (!g) engine::Log::Error("BonusModule: no Game in the scene; bonuses are made at the scene root and never switched");
    bonuses.clear();
    for (const auto& tpl : bonusTemplates) {
        if (!tpl) {
            engine::Log::Error("BonusModule: a bonus template is missing");
            continue;
        }
        engine::GameObject* go = engine::Instantiate(tpl, parent);
        Bonus* b = go ? go->GetComponent<Bonus>() : nullptr;
        if (!b) {
            engine::Log::Error("BonusModule: the template " + tpl->path + " carries no bonus");
            // The object has already been made, so it is destroyed rather than left in the scene
            // without a Bonus.
            if (go) engine::Destroy(go);
            continue;
        }
        // Only the permanent unlock is read back; a key that was never written reads 0 and leaves
        // the bonus as instantiated.
        if (GetBonus(b->key) == FULLY_UNLOCK) b->SetPersistence(FULLY_UNLOCK);
        bonuses.emplace_back(b);
    }
    _nonExcludedBonuses = bonuses;
    if (g) {
        // Remembers the very Game subscribed to, because GAME may give another one, or none, by
        // the time the token is removed.
        listenedGame_.Reset(g);
        stateToken_ = g->onStateChanged.Add(this, [this](Game::States s) { UpdateBonusesOnState(s); });
    }
}

void BonusModule::OnSingletonDestroy() {
    if (Game* g = listenedGame_.Get()) g->onStateChanged.Remove(stateToken_);
}

void BonusModule::UpdateBonusesOnState(Game::States state) {
    switch (state) {
        case Game::States::Win:
        case Game::States::Lose:
            // Above 0 only, so 0 stays locked and -1 stays permanent. A bonus unlocked with 2
            // before a level lasts for two: the count drops to 1 at the first end and to 0 at the
            // second.
            for (auto& r : bonuses)
                if (Bonus* b = r.Get(); b && b->persistence() > 0) b->SetPersistence(b->persistence() - 1);
            break;
        case Game::States::Playing:
            // Goes through all bonuses, not just the allowed ones, so that one the new level
            // excludes is switched off too.
            for (auto& r : bonuses)
                if (Bonus* b = r.Get()) b->Deactivate();
            for (auto& r : _nonExcludedBonuses)
                if (Bonus* b = r.Get(); b && b->persistence() != 0) b->Activate();
            break;
        default: break;
    }
}

void BonusModule::_Reset() {
    Game* g = GAME.Get();
    Map* map = g ? g->map() : nullptr;
    ExcludeBonus* exclude = map ? map->gameObject()->GetComponent<ExcludeBonus>() : nullptr;
    // Without a map, or without an exclude list on it, every bonus is allowed.
    if (!exclude) {
        _nonExcludedBonuses = bonuses;
        return;
    }
    _nonExcludedBonuses.clear();
    for (auto& r : bonuses) {
        Bonus* b = r.Get();
        if (b && std::find(exclude->bonuses.begin(), exclude->bonuses.end(), b->key) == exclude->bonuses.end())
            _nonExcludedBonuses.push_back(r);
    }
}

void BonusModule::_UnlockBonus(const std::string& key, int persistence) {
    auto it = std::find_if(bonuses.begin(), bonuses.end(), [&](const engine::Ref<Bonus>& r) { return r && r->key == key; });
    if (it == bonuses.end()) {
        engine::Log::Warning("BonusModule: no bonus \"" + key + "\" to unlock");
        return;
    }
    // Reached only when the key was found, so an unknown key is never stored.
    if (persistence == FULLY_UNLOCK) SetBonus(key, FULLY_UNLOCK);
    (*it)->SetPersistence(persistence);
}

// Tells whether the bonus is allowed and has persistence left, not whether its behaviour is
// running: this module calls Activate only at the next Playing.
bool BonusModule::_IsBonusActive(const std::string& key) const {
    for (auto& r : _nonExcludedBonuses)
        if (Bonus* b = r.Get(); b && b->key == key) return b->persistence() != 0;
    return false;
}

std::vector<Bonus*> BonusModule::Select(bool active) const {
    std::vector<Bonus*> out;
    for (auto& r : _nonExcludedBonuses)
        if (Bonus* b = r.Get(); b && (b->persistence() != 0) == active) out.push_back(b);
    return out;
}

using BonusModuleSingleton = ISingleton<BonusModule>;
ENGINE_REGISTER_COMPONENT(BonusModuleSingleton, Module)
ENGINE_REGISTER_COMPONENT(BonusModule, BonusModuleSingleton)
