#pragma once
// Lights: directional (sun; its forward is the light direction) and point
// lights with a range (police lights, brake lights). A disabled light or an
// inactive object gives no light. Spot lights light like point lights (no
// cone). At most 2 directional and the 8 point lights nearest the camera
// (among those reaching its view) are used per camera.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/field_codecs.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };
ENGINE_NAMED_ENUM(LightType, {"Spot", LightType::Spot}, {"Directional", LightType::Directional}, {"Point", LightType::Point})

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1.f;
    float range = 10.f;

    static void Reflect(TypeBuilder<Light>& t);
    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
};

} // namespace engine
