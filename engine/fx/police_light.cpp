/*
 * Drives two-tone flashing lights, glowing lamps and a looping siren from one flag. Each Update
 * turns game time into the side that should be lit, and touches lights and lamps only when that
 * side differs from the last one applied. The siren is checked on each update as well, but starts
 * or stops only when its playing state disagrees with the flag. Disabling the component darkens
 * and silences it.
 */
#include "engine/fx/police_light.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/data/codecs.h"

namespace engine {

void PoliceLight::Reflect(TypeBuilder<PoliceLight>& t) {
    t.Field("activeLight", &PoliceLight::activeLight)
        .Field("redLights", &PoliceLight::redLights)
        .Field("blueLights", &PoliceLight::blueLights)
        .Field("redLamps", &PoliceLight::redLamps)
        .Field("blueLamps", &PoliceLight::blueLamps)
        .Field("flashPeriod", &PoliceLight::flashPeriod)
        .Field("intensity", &PoliceLight::intensity)
        .Field("siren", &PoliceLight::siren)
        .Field("sirenClip", &PoliceLight::sirenClip)
        .Field("sirenVolume", &PoliceLight::sirenVolume);
}

PoliceLight::Side PoliceLight::SideAt(double t, float period) {
    // Written as a negation so that a NaN period also ends here, before it can reach the division.
    if (!(period > 0.f)) return Side::Red;
    double u = std::fmod(t, static_cast<double>(period)) / period;
    if (u < 0) u += 1.0;
    Side side = u < 0.5 ? Side::Red : Side::Blue;
    // With a period of 0.6, t = 0.35 gives u = 0.583, so blue, and local = 0.167, inside the first
    // flash; t = 0.13 gives local = 0.433, the gap, so None.
    double local = std::fmod(u, 0.5) * 2.0;   // 0..1 within the half
    bool on = local < 0.4 || (local >= 0.5 && local < 0.9);
    return on ? side : Side::None;
}

bool PoliceLight::sirenPlaying() const {
    AudioSource* s = siren.Get();
    return s && s->isPlaying();
}

void PoliceLight::Awake() {
    // Dark until switched on, whatever the template left enabled.
    Apply(Side::None);
}

void PoliceLight::Update() {
    Side side = activeLight ? SideAt(Time::timeD(), flashPeriod) : Side::None;
    if (!applied_ || side != lit_) Apply(side);
    SetSiren(activeLight);
}

void PoliceLight::OnDisable() {
    Apply(Side::None);
    SetSiren(false);
}

// Intensity is written only here, so a change made while running shows at the next change of side.
void PoliceLight::Apply(Side side) {
    applied_ = true;
    lit_ = side;
    auto lights = [&](std::vector<Ref<Light>>& list, bool on) {
        for (auto& l : list)
            if (Light* light = l.Get()) {
                light->intensity = intensity;
                if (light->enabled() != on) light->SetEnabled(on);
            }
    };
    auto lamps = [](std::vector<Ref<Renderer>>& list, bool on, const Color& glow) {
        for (auto& r : list)
            if (Renderer* renderer = r.Get())
                if (auto m = renderer->material()) m->emission = on ? glow : Color::Black();
    };
    lights(redLights, side == Side::Red);
    lights(blueLights, side == Side::Blue);
    lamps(redLamps, side == Side::Red, Color(1.f, 0.15f, 0.1f));
    lamps(blueLamps, side == Side::Blue, Color(0.15f, 0.35f, 1.f));
}

void PoliceLight::SetSiren(bool on) {
    AudioSource* s = siren.Get();
    // An inactive or disabled source is left untouched, for stopping as well as for starting.
    if (!s || !s->isActiveAndEnabled()) return;
    if (on) {
        // Runs on each update, so a siren already sounding must not be started again; clip and
        // volume therefore take effect only at a start.
        if (s->isPlaying()) return;
        if (sirenClip && s->clip != sirenClip) s->clip = sirenClip;
        if (!s->clip) return;
        s->loop = true;
        s->volume = sirenVolume;
        s->Play();
    } else if (s->isPlaying()) {
        s->Stop();
    }
}

ENGINE_REGISTER_COMPONENT(PoliceLight, Component)

} // namespace engine
