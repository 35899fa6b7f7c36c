/*
 * Chooses what an opened chest gives. RewardController listens to the chest room: for an ordinary
 * opening it picks at random among the rewards that still have something, and for the last one it
 * gives the unique reward when one is set. It also keeps the room's CanShowReward flag up to date,
 * which the room checks before opening and again after each chest.
 */
#include "progression/reward.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/codecs.h"
#include "progression/chest_manager.h"

void ExampleReward::Reflect(engine::TypeBuilder<ExampleReward>& t) {
    t.Field("_icon", &ExampleReward::_icon).Field("_title", &ExampleReward::_title).Field("_coins", &ExampleReward::_coins);
}

void ExampleReward::GiveReward(Chest* chest) {
    if (chest) chest->ShowReward(_icon, _title);
}

void RewardController::Reflect(engine::TypeBuilder<RewardController>& t) {
    t.Field("_rewards", &RewardController::_rewards).Field("_uniqueReward", &RewardController::_uniqueReward);
}

bool RewardController::HasReward() const {
    for (auto& r : _rewards)
        if (r && r->HasReward()) return true;
    return false;
}

void RewardController::Start() {
    ChestManager* room = ChestManager::Instance();
    if (!room) {
        engine::Log::Error("RewardController: no chest room in the scene; it gives nothing");
        return;
    }
    room->OnShowReward.Add(this, [this](Chest* c) { ShowReward(c); });
    // Set at the start, so the room does not open at all when no reward has anything to give.
    room->SetCanShowReward(HasReward());
    if (_uniqueReward) {
        room->OnShowChest.Add(this, [this] { SelectUniqueReward(); });
        room->OnShowLastReward.Add(this, [this](Chest* c) { ShowUniqueReward(c); });
    }
}

void RewardController::ShowReward(Chest* chest) {
    ChestManager* room = ChestManager::Instance();
    std::vector<Reward*> available;
    for (auto& r : _rewards)
        if (r && r->HasReward()) available.push_back(r.Get());
    if (available.empty()) {
        if (room) room->SetCanShowReward(false);
        return;
    }
    // Indexing relies on Range leaving out its upper bound.
    available[engine::Random::Range(0, static_cast<int>(available.size()))]->GiveReward(chest);
    // Asked again after giving, which may have used up the last reward; ChestManager::ShowReward
    // reads the flag as soon as the event returns.
    if (room) room->SetCanShowReward(HasReward());
}

void RewardController::SelectUniqueReward() {
    if (ChestManager* room = ChestManager::Instance()) room->EnableItem(true);
}

// Gives the reward without asking HasReward, and leaves the room's flag as it is.
void RewardController::ShowUniqueReward(Chest* chest) {
    if (Reward* r = _uniqueReward.Get()) r->GiveReward(chest);
}

ENGINE_REGISTER_COMPONENT(Reward, QXBehaviour)
ENGINE_REGISTER_COMPONENT(ExampleReward, Reward)
ENGINE_REGISTER_COMPONENT(RewardController, QXBehaviour)
