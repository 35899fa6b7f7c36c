#pragma once
// The engine system that owns the Bullet world. Each engine physics step it
//   1. applies colliders, bodies and settings changed since the last step,
//      teleports bodies whose transforms were written by anyone else, moves
//      static and trigger colliders to their objects, sets kinematic targets;
//   2. runs the wheel colliders;
//   3. steps Bullet once, by exactly 0.02 s, without substeps;
//   4. writes body poses back to their transforms;
//   5. reports trigger and collision enter/stay/exit (see physics.h).
// The world is rebuilt from the surviving colliders after a scene unload.
#include <memory>

#include "engine/core/engine.h"

class btDiscreteDynamicsWorld;

namespace engine {

namespace physics_detail {
struct Impl;
}

class PhysicsSystem : public EngineSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    // The system of the running engine, or none.
    static PhysicsSystem* Instance() { return instance_; }

    void OnInit(const EngineOptions& options) override;
    void OnPhysicsStep() override;
    void OnSceneUnload() override;
    void OnShutdown() override;

    // The Bullet world, for diagnostics and benchmarks; none after shutdown.
    btDiscreteDynamicsWorld* bulletWorld();
    // Brings the Bullet world up to date with the scene without stepping.
    void Sync();
    int64_t stepCount() const;

    physics_detail::Impl& impl() { return *impl_; }

private:
    std::unique_ptr<physics_detail::Impl> impl_;
    static inline PhysicsSystem* instance_ = nullptr;
};

} // namespace engine
