#pragma once
// A camera draws the scene into its part of the frame. Cameras draw in depth
// order (lowest first); a camera that clears only depth draws over the ones
// before it (a showcase camera in front of the game, under the UI).
// Screen points are pixels from the bottom left, as game code expects.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/field_codecs.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
ENGINE_NAMED_ENUM(CameraClearFlags, {"Skybox", CameraClearFlags::Skybox}, {"SolidColor", CameraClearFlags::SolidColor},
                  {"Color", CameraClearFlags::SolidColor}, {"Depth", CameraClearFlags::Depth}, {"Nothing", CameraClearFlags::Nothing})

class Camera : public Component {
public:
    float fieldOfView = 60.f;   // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.f};
    // Skybox clears to a vertical gradient made from the background colour.
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    float depth = 0.f;
    int cullingMask = -1;           // bit per object layer
    Vector4 rect{0.f, 0.f, 1.f, 1.f};   // viewport x, y, width, height in 0..1 from the bottom left
    bool orthographic = false;
    float orthographicSize = 5.f;   // half the view height

    static void Reflect(TypeBuilder<Camera>& t);

    // The first live camera tagged "MainCamera" (none if there is none).
    static Camera* main();
    // Live cameras in drawing order.
    static std::vector<Camera*> allCameras();

    // Pixel rectangle from the bottom left of the frame.
    Vector4 pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Matrix4 projectionMatrix() const;
    // World to view space, looking down -Z as the graphics API wants.
    Matrix4 worldToCameraMatrix() const;

    // x, y in pixels from the bottom left; z = distance in front of the camera.
    Vector3 WorldToScreenPoint(const Vector3& p) const;
    Vector3 WorldToViewportPoint(const Vector3& p) const;
    // z of the argument = distance in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& p) const;
    Vector3 ViewportToWorldPoint(const Vector3& p) const;
    void ScreenPointToRay(const Vector2& p, Vector3& origin, Vector3& direction) const;
    void ViewportPointToRay(const Vector2& p, Vector3& origin, Vector3& direction) const;

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

    uint64_t liveOrder() const { return liveOrder_; }

private:
    uint64_t liveOrder_ = 0;
};

} // namespace engine
