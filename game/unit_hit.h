#pragma once
// What a squad member shows when a protester hits it, deployed or on foot:
// the hit animation and the "SplashCop" effect at its hit point.
namespace engine {
class Animator;
class GameObject;
}

namespace game {
void ShowUnitHit(engine::Animator* animator, engine::GameObject* hitPosition);
} // namespace game
