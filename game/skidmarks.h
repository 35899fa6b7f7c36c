#pragma once
// Skid marks: one scene mesh in world coordinates holding every mark as a
// strip of quads, fed from a ring buffer of sections. A `WheelSkidmarks` on
// each wheel collider adds a section every physics step while its wheel
// slides sideways; each new section asks for a tyre screech. Nothing clears
// the marks: the oldest sections are overwritten once the ring is full.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh.h"
#include "game/qx_behaviour.h"

class Skidmarks : public QXBehaviour {
public:
    struct markSection {
        engine::Vector3 pos{0.f};      // contact point lifted by groundOffset
        engine::Vector3 normal{0.f};
        engine::Vector4 tangent{0.f};  // (across direction, 1)
        engine::Vector3 posl{0.f}, posr{0.f};
        float intensity = 0;
        int lastIndex = 0;             // number of the streak's previous section, or -1
    };

    int maxMarks = 1024;
    float markWidth = 0.275f;
    float groundOffset = 0.02f;
    int numMarks = 0;   // sections ever added
    std::vector<markSection> skidmarks;
    bool updated = false;
    bool skidmake = false;

    // Adds a section and returns its number, or -1 for a negative intensity.
    int AddSkidMark(const engine::Vector3& pos, const engine::Vector3& normal, float intensity, int lastIndex);
    // The mesh from the ring: one quad per section whose predecessor is still there.
    void RebuildMesh();
    engine::Mesh* mesh() const { return mesh_.get(); }

    static void Reflect(engine::TypeBuilder<Skidmarks>& t);

protected:
    // Its own creation step in place of the service look-up.
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    std::shared_ptr<engine::Mesh> mesh_;
};

class WheelSkidmarks : public QXBehaviour {
public:
    engine::Ref<engine::GameObject> skidCaller;   // the car, whose velocity shifts the marks
    float startSlipValue = 0.4f;
    engine::Ref<Skidmarks> skidmarks;
    int lastSkidmark = -1;
    engine::Ref<engine::WheelCollider> wheel_col;

    static void Reflect(engine::TypeBuilder<WheelSkidmarks>& t);

    static constexpr const char* kNoSkidmarks = "No skidmarks object found. Skidmarks will not be drawn";

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    engine::Ref<engine::Rigidbody> body_;
};
