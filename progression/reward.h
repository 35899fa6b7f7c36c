#pragma once
// Chest rewards: the reward controller hands every opened chest one reward
// drawn among those still available; with a unique reward it switches the
// room's hidden item on and gives that reward to the last chest opened.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "game/qx_behaviour.h"

class Chest;

class Reward : public QXBehaviour {
public:
    virtual void GiveReward(Chest* chest) = 0;
    virtual bool HasReward() const { return true; }

protected:
    Reward() = default;
};

// Shows a fixed icon and title on the chest; credits nothing.
class ExampleReward : public Reward {
public:
    std::shared_ptr<engine::Sprite> _icon;
    std::string _title;
    int _coins = 0;

    void GiveReward(Chest* chest) override;

    static void Reflect(engine::TypeBuilder<ExampleReward>& t);
};

class RewardController : public QXBehaviour {
public:
    std::vector<engine::Ref<Reward>> _rewards;
    engine::Ref<Reward> _uniqueReward;

    // At least one reward can still be given.
    bool HasReward() const;

    static void Reflect(engine::TypeBuilder<RewardController>& t);

protected:
    void Start() override;

private:
    void ShowReward(Chest* chest);
    void SelectUniqueReward();
    void ShowUniqueReward(Chest* chest);
};
