#pragma once
// Bonus behaviours: each switches one advantage of the game on and off. The
// persistence counts the finished levels a bonus stays on (0 off, -1 for
// good); it is not part of the template, so every bonus object starts at 0.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "game/qx_behaviour.h"

class Bonus : public QXBehaviour {
public:
    std::string key;
    std::shared_ptr<engine::Sprite> sprite;
    int cost = 0;

    int persistence() const { return persistence_; }
    void SetPersistence(int value) { persistence_ = value; }

    virtual void Activate() = 0;
    virtual void Deactivate() = 0;

    static void Reflect(engine::TypeBuilder<Bonus>& t);

protected:
    Bonus() = default;

private:
    int persistence_ = 0;
};

// The in-game weapon button (grenade from the car, missile from the helicopter).
class Explosive : public Bonus {
public:
    void Activate() override;
    void Deactivate() override;
};

// The in-game saw button.
class Saw : public Bonus {
public:
    void Activate() override;
    void Deactivate() override;
};

// Squad units move faster.
class FastUnit : public Bonus {
public:
    void Activate() override;
    void Deactivate() override;
};

// The car and the helicopter go faster and pick up speed sooner.
class FastVehicle : public Bonus {
public:
    void Activate() override;
    void Deactivate() override;
};

// On a level template's root: the bonuses this level neither offers nor applies.
class ExcludeBonus : public QXBehaviour {
public:
    std::vector<std::string> bonuses;
    static void Reflect(engine::TypeBuilder<ExcludeBonus>& t);
};
