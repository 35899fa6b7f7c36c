#pragma once
// A squad unit (cop, dog, giant, bear, shield or goose: one component, six
// templates). Deployed from the vehicle into the current crowd, it waits
// 1.5 s, walks to the least-chosen protester, stops below its stop distance
// and fights; when the crowd is empty it walks back into the vehicle.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/render/texture.h"
#include "game/qx_behaviour.h"

namespace engine {
class Animator;
class GameObject;
class Rigidbody;
}
class Protester;
class Crowd;

class Cop : public QXBehaviour {
public:
    enum class UnitType : int { cop = 0, dog = 1, giant = 2, bear = 3, shield = 4, goose = 5, COUNT = 6 };

    UnitType unitType = UnitType::cop;
    std::shared_ptr<engine::Sprite> unitSprite;
    int price = 0;
    engine::Ref<engine::Animator> copAnimator;
    float health = 3;
    bool isAlive = false;
    engine::Ref<engine::GameObject> hitPosition;
    engine::Ref<Protester> target;
    float speed = 0;
    float stopDistance = 0;
    engine::Ref<engine::GameObject> aiSteer;
    float lerpValue = 0;
    bool canMove = false;
    float damage = 1;
    std::string unitName;
    int unitLvl = 0;
    engine::Ref<engine::GameObject> baseAbility;
    engine::Ref<engine::GameObject> upgrade_1;
    engine::Ref<engine::GameObject> upgrade_2;
    std::vector<engine::Vector3> additionalStat;

    void SetUnitUpgrade(int level);
    // The unit's hit on its target (an animation event through AnimTrigger).
    void GiveDamge();
    void TakeDamage(float damage);
    void Die();

    bool backToCar() const { return _backtoCar; }
    Crowd* crowd() const { return _crowd.Get(); }
    bool boarded() const { return _boarded; }

    static void Reflect(engine::TypeBuilder<Cop>& t);

    // False when no unit was ever set up on the object: a cheap first test
    // before GetComponent<Cop> for searches that pass many other objects.
    static bool MayBeOn(const engine::GameObject* go);

    ~Cop() override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    void Board();
    void SetAnim(int parameter, bool v);

    engine::Ref<engine::Rigidbody> _rb;
    bool _backtoCar = false;
    engine::Ref<Crowd> _crowd;
    bool _boarded = false;
    bool _dead = false;
    const engine::GameObject* _listedOn = nullptr;   // the object this unit counts for in MayBeOn
    void Unlist();
};
