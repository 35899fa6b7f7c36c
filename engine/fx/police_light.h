#pragma once
// Police lights of a vehicle. While `activeLight` is true the red and the
// blue lights flash in turn (two quick flashes per side, `flashPeriod` for a
// whole red-and-blue cycle, in game time) and the siren loops; while it is
// false every light is off, the lamps are dark and the siren is silent.
// Game code only writes `activeLight`; the pattern is this component's own.
//
// Template:
//   {"type": "PoliceLight", "redLights": ["Bar/RedLight"], "blueLights": ["Bar/BlueLight"],
//    "redLamps": ["Bar/Red"], "blueLamps": ["Bar/Blue"], "siren": "Bar",
//    "sirenClip": "Sounds/Vehicle/Siren", "flashPeriod": 0.6, "intensity": 4}
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

class PoliceLight : public Component {
public:
    enum class Side { None = 0, Red = 1, Blue = 2 };

    bool activeLight = false;
    std::vector<Ref<Light>> redLights;
    std::vector<Ref<Light>> blueLights;
    // Lamp bodies, lit with their side's colour while it flashes.
    std::vector<Ref<Renderer>> redLamps;
    std::vector<Ref<Renderer>> blueLamps;
    float flashPeriod = 0.6f;
    float intensity = 4.f;
    Ref<AudioSource> siren;
    std::shared_ptr<AudioClip> sirenClip;
    float sirenVolume = 0.6f;

    static void Reflect(TypeBuilder<PoliceLight>& t);

    // The side lit at game time `t`: the first half of a period is red, the
    // second blue, each half two flashes of 40 % of the half with gaps.
    static Side SideAt(double t, float period);
    Side litSide() const { return lit_; }
    bool sirenPlaying() const;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void Apply(Side side);
    void SetSiren(bool on);
    Side lit_ = Side::None;
    bool applied_ = false;
};

} // namespace engine
