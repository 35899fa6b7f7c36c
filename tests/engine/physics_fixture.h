/*
 * Gives each test its own engine and world, with short helpers that fill the world and move time
 * on. GoogleTest calls SetUp before and TearDown after every test body, so the raw pointers the
 * builders return are good until engine_ is reset. The box and sphere builders place an object
 * through Make and then add a collider and, where asked, a rigid body. Nothing here steps the
 * simulation except Steps, so a test can query a scene it has just built or let time pass first.
 */
#pragma once
// Shared set-up for the physics tests: a headless engine per test and small
// builders for bodies and colliders. Frames of 0.02 s give one physics step each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/template.h"
#include "engine/physics/physics.h"

namespace physics_test {

using namespace engine;

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        engine_ = std::make_unique<Engine>();
    }
    void TearDown() override { engine_.reset(); }

    Engine& eng() { return *engine_; }
    World& world() { return engine_->world(); }
    PhysicsSystem* physics() { return PhysicsSystem::Instance(); }

    // One physics step per frame.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(0.02);
    }

    // The position is set after parenting and is in world space, so a child lands at pos wherever
    // its parent stands.
    GameObject* Make(const std::string& name, const Vector3& pos, Transform* parent = nullptr) {
        GameObject* go = world().CreateObject(name, parent);
        go->transform()->SetPosition(pos);
        return go;
    }
    // A static box (no body), e.g. the ground.
    GameObject* StaticBox(const std::string& name, const Vector3& pos, const Vector3& size, bool trigger = false) {
        GameObject* go = Make(name, pos);
        auto* c = go->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return go;
    }
    // Centre at y -0.5 and height 1 put the top face at y = 0, which the tests use as ground
    // level.
    GameObject* Ground(float size = 200.f) { return StaticBox("Ground", {0, -0.5f, 0}, {size, 1, size}); }
    // A box with a rigid body.
    GameObject* BodyBox(const std::string& name, const Vector3& pos, const Vector3& size = Vector3(1.f), float mass = 1.f,
                        bool kinematic = false) {
        GameObject* go = Make(name, pos);
        auto* c = go->AddComponent<BoxCollider>();
        c->size = size;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = mass;
        rb->isKinematic = kinematic;
        return go;
    }
    GameObject* Sphere(const std::string& name, const Vector3& pos, float radius, bool trigger, bool body, bool kinematic = true) {
        GameObject* go = Make(name, pos);
        auto* c = go->AddComponent<SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        if (body) {
            auto* rb = go->AddComponent<Rigidbody>();
            rb->isKinematic = kinematic;
            rb->useGravity = false;
        }
        return go;
    }
    GameObject* FromJson(const Json& j, Transform* parent = nullptr) {
        return Template::FromJson(j, "test")->Instantiate(world(), parent);
    }

    std::unique_ptr<Engine> engine_;
};

inline bool Near(const Vector3& a, const Vector3& b, float tol) { return glm::length(a - b) <= tol; }

} // namespace physics_test
