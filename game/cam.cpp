/*
 * Works on the view in two separate ways: it picks among virtual cameras, and it fades scenery in
 * front of the car. The three camera setters only shift priorities, while CamZoom switches camera
 * objects on and off, so the choice made by priority outlives a zoom. Each Update casts a ray from
 * the real camera towards the car, and a hit tagged Building goes through ActivateFade or DeFade
 * to Fade, which remembers the wanted alpha by object id. Damping follows the game state through a
 * subscription made in Awake and dropped in OnDestroy.
 */
#include "game/cam.h"

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tweens.h"
#include "game/player.h"
#include "game/vehicle_control.h"

using engine::GameObject;
using engine::VirtualCamera;

void Cam::Reflect(engine::TypeBuilder<Cam>& t) {
    t.Field("qxCamera", &Cam::qxCamera)
        .Field("vCamCar", &Cam::vCamCar)
        .Field("vCamHelicopter", &Cam::vCamHelicopter)
        .Field("vCamCarZoom", &Cam::vCamCarZoom)
        .Field("vCamHeliZoom", &Cam::vCamHeliZoom)
        .Field("vCamPlayer", &Cam::vCamPlayer)
        .Field("test", &Cam::test);
}

void Cam::Awake() {
    QXBehaviour::Awake();
    if (Game* g = GAME.Get()) stateToken_ = g->onStateChanged.Add(this, [this](Game::States s) { Game_onStateChanged(s); });
    else engine::Log::Error("Cam: Game is not set; the follow damping does not follow the game state");
}

void Cam::OnDestroy() {
    QXBehaviour::OnDestroy();
    // The callback captures this, so it has to go before the object does. A zero token means Awake
    // found no game and there is nothing to remove.
    if (Game* g = GAME.Get(); g && stateToken_) g->onStateChanged.Remove(stateToken_);
    stateToken_ = 0;
}

void Cam::Update() { CheckRaycast(); }

void Cam::SetPriority(VirtualCamera* v, int priority) {
    if (v) v->priority = priority;
}

void Cam::SetLive(VirtualCamera* v, bool on) {
    if (v) v->gameObject()->SetActive(on);
}

// Writes all three priorities, so the result does not depend on which camera was chosen before.
void Cam::SetCarCamera() {
    SetPriority(vCamCar.Get(), kChosenPriority);
    SetPriority(vCamHelicopter.Get(), kOtherPriority);
    SetPriority(vCamPlayer.Get(), kOtherPriority);
}

void Cam::SetHeliCamera() {
    SetPriority(vCamHelicopter.Get(), kChosenPriority);
    SetPriority(vCamCar.Get(), kOtherPriority);
    SetPriority(vCamPlayer.Get(), kOtherPriority);
}

void Cam::SetPlayerCamera() {
    SetPriority(vCamPlayer.Get(), kChosenPriority);
    SetPriority(vCamCar.Get(), kOtherPriority);
    SetPriority(vCamHelicopter.Get(), kOtherPriority);
}

void Cam::SetCamera(bool state) {
    if (state) SetHeliCamera();
    else SetCarCamera();
}

void Cam::CamZoom(bool isActive) {
    if (isActive) {
        SetLive(vCamCar.Get(), false);
        SetLive(vCamHelicopter.Get(), false);
        Player* p = PLAYER.Get();
        // Without a player, or in anything but the car, the helicopter's zoom camera is used.
        bool onCar = p && p->currentVehicule == p->car;
        SetLive(onCar ? vCamCarZoom.Get() : vCamHeliZoom.Get(), true);
    } else {
        SetLive(vCamCarZoom.Get(), false);
        SetLive(vCamHeliZoom.Get(), false);
        // Both follow cameras come back whatever the vehicle is; their priorities, untouched by
        // the zoom, decide between them.
        SetLive(vCamCar.Get(), true);
        SetLive(vCamHelicopter.Get(), true);
    }
}

void Cam::SetDamping(float damping) {
    if (VirtualCamera* v = vCamCar.Get()) v->SetDamping(damping, damping, damping);
}

void Cam::SetCamFov(float fov) {
    if (VirtualCamera* v = vCamCar.Get()) v->lens.fieldOfView = fov;
}

void Cam::Game_onStateChanged(Game::States state) {
    switch (state) {
        case Game::States::Playing: SetDamping(1); break;
        case Game::States::Home:
        case Game::States::Lose:
        case Game::States::Win: SetDamping(0); break;
        // None keeps whatever damping the last state set.
        case Game::States::None: break;
        default:
            engine::Log::Error("Cam: argument out of range, parameter name: state, actual value: " +
                               std::to_string(static_cast<int>(state)));
            break;
    }
}

void Cam::CheckRaycast() {
    engine::Camera* camera = qxCamera.Get();
    Player* p = PLAYER.Get();
    VehicleControl* car = p ? p->carController.Get() : nullptr;
    if (!camera || !car) return;
    engine::Vector3 o = camera->transform()->position();
    engine::Vector3 c = car->transform()->position();
    // The test below is written as "not greater", so a NaN distance is turned away as well.
    float dist = glm::length(c - o);
    // A camera standing on the car gives no direction to look along.
    if (!(dist > 1e-5f)) return;
    // Unit length: a camera at (0, 10, 0) over a car at the origin gives dist 10 and d (0, -1, 0).
    engine::Vector3 d = (c - o) / dist;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(o, d, hit, kRayLength, engine::Physics::DefaultRaycastLayers)) return;
    GameObject* h = hit.gameObject();
    if (h && h->CompareTag("Building")) {
        // test holds a single object, so the previous building must be restored before it is
        // overwritten.
        if (GameObject* old = test.Get(); old && old != h) DeFade(old);
        test.Reset(h);
        ActivateFade(h);
    } else if (GameObject* old = test.Get()) {
        // test keeps its object, so later frames call DeFade again; Fade then returns early
        // because the wanted alpha is already 1.
        DeFade(old);
    }
}

void Cam::ActivateFade(GameObject* gm) { Fade(gm, kFadedAlpha); }
void Cam::DeFade(GameObject* gm) { Fade(gm, 1.f); }

float Cam::WantedAlpha(const GameObject* gm) const {
    auto it = gm ? wanted_.find(gm->InstanceId()) : wanted_.end();
    return it == wanted_.end() ? 1.f : it->second;
}

void Cam::Fade(GameObject* gm, float alpha) {
    if (!gm) return;
    // One fade per change of the wanted alpha: restarting it every frame
    // would keep the building from ever reaching its alpha.
    if (WantedAlpha(gm) == alpha) return;
    if (wanted_.size() > 256) wanted_.clear();
    wanted_[gm->InstanceId()] = alpha;
    ++fadesStarted_;
    for (engine::MeshRenderer* r : gm->GetComponentsInChildren<engine::MeshRenderer>(false)) {
        for (const std::shared_ptr<engine::Material>& m : r->materials()) {
            if (!m) continue;
            ToFadeMode(m.get());
            // A fade still running would write the same alpha as the new one. The new fade reads
            // the current alpha, so a reversal at 0.7 goes on from 0.7.
            engine::Tweens::Kill(m.get());
            // The lambdas own a share of the material, which keeps it alive until the tween lets
            // go of them.
            std::shared_ptr<engine::Material> mat = m;
            engine::Tweens::To<float>([mat] { return mat->color.a; }, [mat](const float& a) { mat->color.a = a; }, alpha, kFadeDuration)
                .SetEase(engine::Ease::Linear)
                .SetTarget(m.get(), r);
        }
    }
}

// Alpha shows only with blending on: at 0.5 the pixel is half building, half what lies behind.
// Depth writes go off so the faded surface does not hide things drawn after it.
void Cam::ToFadeMode(engine::Material* material) {
    if (!material) return;
    material->SetOverrideTag("RenderType", "Transparent");
    material->SetInt("_SrcBlend", static_cast<int>(engine::BlendMode::SrcAlpha));
    material->SetInt("_DstBlend", static_cast<int>(engine::BlendMode::OneMinusSrcAlpha));
    material->SetInt("_ZWrite", 0);
    material->DisableKeyword("_ALPHATEST_ON");
    material->EnableKeyword("_ALPHABLEND_ON");
    material->DisableKeyword("_ALPHAPREMULTIPLY_ON");
    material->SetRenderQueue(3000);
}

ENGINE_REGISTER_COMPONENT(Cam, QXBehaviour)
