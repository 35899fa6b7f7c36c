/*
 * Draws tyre marks as one mesh built from a ring of sections. LateUpdate gives each wheel collider
 * a WheelSkidmarks, whose FixedUpdate calls AddSkidMark while the wheel slips sideways and passes
 * back the index it got last time, which links the sections into a strip. AddSkidMark only stores
 * data and sets `updated`; the next LateUpdate then rebuilds the mesh once, however many wheels
 * have written.
 */
#include "game/skidmarks.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/codecs.h"
#include "engine/render/mesh_renderer.h"
#include "game/player.h"
#include "game/vehicle_control.h"
#include "kit/qx_manager.h"
#include "kit/sound_manager.h"

using engine::Vector3;
using engine::Vector4;

void Skidmarks::Reflect(engine::TypeBuilder<Skidmarks>& t) {
    t.Field("maxMarks", &Skidmarks::maxMarks)
        .Field("markWidth", &Skidmarks::markWidth)
        .Field("groundOffset", &Skidmarks::groundOffset)
        .Field("numMarks", &Skidmarks::numMarks)
        .Field("updated", &Skidmarks::updated)
        .Field("skidmake", &Skidmarks::skidmake);
}

void Skidmarks::Awake() {
    // At least one slot is needed, because AddSkidMark takes remainders by the slot count and zero
    // would be a division by zero.
    if (maxMarks < 1) {
        engine::Log::Error("Skidmarks: maxMarks " + std::to_string(maxMarks) + " holds no section; 1 is used");
        maxMarks = 1;
    }
    skidmarks.assign(static_cast<size_t>(maxMarks), markSection{});
    engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
    if (filter && filter->sharedMesh) {
        mesh_ = filter->mesh();
    } else {
        // Without a filter the mesh is still created and filled, but nothing shows it.
        mesh_ = std::make_shared<engine::Mesh>();
        mesh_->name = "Skidmarks";
        if (filter) filter->SetMesh(mesh_);
    }
}

void Skidmarks::Start() {
    // Mesh coordinates are world coordinates.
    Vector3 p = transform()->position();
    // Compares the squared length, so offsets shorter than about 1e-5 count as being at the origin
    // already.
    if (glm::dot(p, p) >= 1e-10f) transform()->SetPosition(Vector3(0.f));
}

// Returns the running number of the new section, not its slot. The caller hands it back as
// lastIndex to continue the strip, or passes -1 to begin a new one.
int Skidmarks::AddSkidMark(const Vector3& pos, const Vector3& normal, float intensity, int lastIndex) {
    if (QXManager* hub = QXMANAGER.Get())
        if (SoundManager* sound = hub->soundManager.Get()) {
            std::string name = "Brake" + std::to_string(engine::Random::Range(1, 3));
            sound->PlayEffect(name, 1.f, engine::Random::Range(0.8f, 1.2f), "", 3.f);
        }
    if (intensity > 1.f) intensity = 1.f;
    else if (intensity < 0.f) return -1;

    const int slots = static_cast<int>(skidmarks.size());
    // numMarks keeps growing while the slot wraps round: with 100 slots, section 250 goes into
    // slot 50 and overwrites section 150.
    markSection& s = skidmarks[static_cast<size_t>(numMarks % slots)];
    s.pos = pos + normal * groundOffset;
    s.normal = normal;
    s.intensity = intensity;
    s.lastIndex = lastIndex;
    if (lastIndex != -1 && lastIndex >= 0) {
        markSection& p = skidmarks[static_cast<size_t>(lastIndex % slots)];
        // The cross product points across the track. For a step along +z on ground with normal +y
        // it is -x, so a markWidth of 0.3 puts posl at x - 0.15 and posr at x + 0.15.
        Vector3 x = glm::cross(s.pos - p.pos, normal);
        float len = glm::length(x);
        // A section at the same spot as the previous one has no direction; dividing by its zero
        // length would put invalid numbers into the mesh, so it gets zero width instead.
        x = len > 1e-5f ? x / len : Vector3(0.f);
        Vector3 half = x * (markWidth * 0.5f);
        s.posl = s.pos + half;
        s.posr = s.pos - half;
        s.tangent = Vector4(x, 1.f);
        // The first section of a strip has no direction of its own, so its edges are set only now,
        // from the second one.
        if (p.lastIndex == -1) {
            p.tangent = s.tangent;
            p.posl = p.pos + half;
            p.posr = p.pos - half;
        }
    }
    updated = true;
    return numMarks++;
}

void Skidmarks::LateUpdate() {
    // Every active wheel collider gets a writer, also one shown after the first frame.
    const auto& all = engine::WheelCollider::All();
    for (size_t i = 0; i < all.size(); ++i) {
        engine::WheelCollider* w = all[i];
        if (w && !w->GetComponent<WheelSkidmarks>()) w->gameObject()->AddComponent<WheelSkidmarks>();
    }
    skidmake = true;
    if (!updated) return;
    updated = false;
    RebuildMesh();
}

void Skidmarks::RebuildMesh() {
    if (!mesh_) return;
    mesh_->Clear();
    const int slots = static_cast<int>(skidmarks.size());
    // Until the ring has filled up, the slots from numMarks onwards hold no section yet.
    const int used = std::min(numMarks, slots);
    int quads = 0;
    for (int i = 0; i < used; ++i) {
        int last = skidmarks[static_cast<size_t>(i)].lastIndex;
        // Skips strip starts and links whose predecessor may be overwritten. With 4 slots and
        // numMarks 10 the ring holds sections 6 to 9, and only predecessors above 6 count. The
        // loop below must apply the same test, as this count sets the reserved space.
        if (last != -1 && last > numMarks - slots) ++quads;
    }
    std::vector<Vector3> vertices, normals;
    std::vector<Vector4> tangents;
    std::vector<engine::Color> colors;
    std::vector<engine::Vector2> uvs;
    std::vector<int> triangles;
    vertices.reserve(static_cast<size_t>(quads) * 4);
    normals.reserve(static_cast<size_t>(quads) * 4);
    tangents.reserve(static_cast<size_t>(quads) * 4);
    colors.reserve(static_cast<size_t>(quads) * 4);
    uvs.reserve(static_cast<size_t>(quads) * 4);
    triangles.reserve(static_cast<size_t>(quads) * 6);
    for (int i = 0; i < used; ++i) {
        const markSection& curr = skidmarks[static_cast<size_t>(i)];
        if (curr.lastIndex == -1 || curr.lastIndex <= numMarks - slots) continue;
        const markSection& last = skidmarks[static_cast<size_t>(curr.lastIndex % slots)];
        int k = static_cast<int>(vertices.size());
        // Each quad gets four vertices of its own, previous section first; the index, colour and
        // texture lists below rely on this order.
        vertices.insert(vertices.end(), {last.posl, last.posr, curr.posl, curr.posr});
        normals.insert(normals.end(), {last.normal, last.normal, curr.normal, curr.normal});
        tangents.insert(tangents.end(), {last.tangent, last.tangent, curr.tangent, curr.tangent});
        // The intensity becomes the alpha of black, so a mark fades between its two sections.
        engine::Color a(0, 0, 0, last.intensity), b(0, 0, 0, curr.intensity);
        colors.insert(colors.end(), {a, a, b, b});
        uvs.insert(uvs.end(), {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}});
        // The two triangles share the diagonal from k + 1 to k + 2. The second quad starts at k =
        // 4 and gives 4, 6, 5 and 6, 7, 5.
        triangles.insert(triangles.end(), {k, k + 2, k + 1, k + 2, k + 3, k + 1});
    }
    mesh_->SetVertices(std::move(vertices));
    mesh_->SetNormals(std::move(normals));
    mesh_->SetTangents(std::move(tangents));
    mesh_->SetTriangles(std::move(triangles));
    mesh_->SetColors(std::move(colors));
    mesh_->SetUVs(std::move(uvs));
}

void WheelSkidmarks::Reflect(engine::TypeBuilder<WheelSkidmarks>& t) {
    t.Field("skidCaller", &WheelSkidmarks::skidCaller)
        .Field("startSlipValue", &WheelSkidmarks::startSlipValue)
        .Field("skidmarks", &WheelSkidmarks::skidmarks)
        .Field("lastSkidmark", &WheelSkidmarks::lastSkidmark)
        .Field("wheel_col", &WheelSkidmarks::wheel_col);
}

void WheelSkidmarks::Start() {
    Player* p = PLAYER.Get();
    // Slip comes from this wheel, but velocity is taken from the player's car, whichever object
    // the wheel belongs to.
    VehicleControl* car = p ? p->carController.Get() : nullptr;
    skidCaller.Reset(car ? car->gameObject() : nullptr);
    body_.Reset(car ? car->GetComponent<engine::Rigidbody>() : nullptr);
    wheel_col.Reset(GetComponent<engine::WheelCollider>());
    skidmarks.Reset(engine::FindObjectOfType<Skidmarks>());
    if (!skidmarks) engine::Log::Warning(kNoSkidmarks);
}

void WheelSkidmarks::FixedUpdate() {
    Skidmarks* marks = skidmarks.Get();
    engine::WheelCollider* col = wheel_col.Get();
    if (!marks || !col) return;
    engine::WheelHit hit;
    col->GetGroundHit(hit);   // a wheel in the air reads zero slip
    float side = std::fabs(hit.sidewaysSlip);
    if (side > startSlipValue) {
        // A car without a body shifts nothing.
        engine::Rigidbody* rb = body_.Get();
        Vector3 v = rb ? rb->velocity() : Vector3(0.f);
        // The point is moved along the velocity: at speed 10 with a delta of 0.02 it lies 0.4
        // further on. Half the slip is the intensity, so a slip of 0.6 gives 0.3, and from 2
        // upwards it is capped at 1.
        lastSkidmark = marks->AddSkidMark(hit.point + 2.f * v * engine::Time::deltaTime(), hit.normal, side * 0.5f, lastSkidmark);
    } else {
        // Ends the strip, so that the next slide is not joined to this one across the gap.
        lastSkidmark = -1;
    }
}

ENGINE_REGISTER_COMPONENT(Skidmarks, QXBehaviour)
ENGINE_REGISTER_COMPONENT(WheelSkidmarks, QXBehaviour)
