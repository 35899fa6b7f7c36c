/*
 * Keeps the enabled cameras in a live list and converts points between world, viewport and screen
 * space. The normalised rect, scaled by the screen size, gives the pixel rect, whose aspect ratio
 * feeds the projection. Projection times view maps world points to the viewport, and its inverse
 * turns viewport points into rays. The screen variants only add the pixel rect mapping around the
 * viewport ones. Matrices are rebuilt on every call, so field and transform changes take effect at
 * once.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/data/codecs.h"
#include "engine/core/live_list.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"

namespace engine {

namespace {
uint64_t g_cameraOrder = 0;
}

// Asks the renderer first, then the engine options, then falls back to a constant, so a size is
// available before either exists.
int Screen::width() {
    if (auto* r = RenderSystem::Get()) return r->Width();
    return Engine::Current() ? Engine::Current()->options().windowWidth : 576;
}

int Screen::height() {
    if (auto* r = RenderSystem::Get()) return r->Height();
    return Engine::Current() ? Engine::Current()->options().windowHeight : 1244;
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("rect", &Camera::rect)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize);
}

void Camera::OnEnable() {
    // Re-enabling takes a new number, which moves the camera behind others of equal depth.
    liveOrder_ = ++g_cameraOrder;
    LiveList<Camera>::Add(this);
}
void Camera::OnDisable() { LiveList<Camera>::Remove(this); }
// Covers destruction without a prior OnDisable, which would leave a dangling pointer in the list.
Camera::~Camera() { LiveList<Camera>::Remove(this); }

// With several tagged cameras the lowest depth wins, then the earliest enabled; null when none is
// tagged.
Camera* Camera::main() {
    for (Camera* c : allCameras())
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> v = LiveList<Camera>::Items();
    std::stable_sort(v.begin(), v.end(), [](Camera* a, Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->liveOrder_ < b->liveOrder_;
    });
    return v;
}

Vector4 Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float x0 = std::clamp(rect.x, 0.f, 1.f), y0 = std::clamp(rect.y, 0.f, 1.f);
    // Edges are clamped rather than the size, so a rect partly off screen shrinks: x -0.25 with
    // width 0.75 spans 0 to 0.5, or 288 of 576 pixels.
    float x1 = std::clamp(rect.x + rect.z, 0.f, 1.f), y1 = std::clamp(rect.y + rect.w, 0.f, 1.f);
    return {x0 * w, y0 * h, std::max(0.f, x1 - x0) * w, std::max(0.f, y1 - y0) * h};
}

int Camera::pixelWidth() const { return static_cast<int>(pixelRect().z + 0.5f); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().w + 0.5f); }

float Camera::aspect() const {
    Vector4 r = pixelRect();
    return r.w > 0 ? r.z / r.w : 1.f;
}

Matrix4 Camera::projectionMatrix() const {
    // Keeps near positive and far beyond it: near 10 with far 5 gives far 10.001.
    float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        // orthographicSize is half the view height: size 5 at aspect 2 shows 20 by 10 units.
        float hh = orthographicSize, hw = orthographicSize * aspect();
        return glm::ortho(-hw, hw, -hh, hh, n, f);
    }
    float fov = std::clamp(fieldOfView, 0.01f, 179.f);
    return glm::perspective(fov * math::kDeg2Rad, aspect(), n, f);
}

Matrix4 Camera::worldToCameraMatrix() const {
    // Scale is ignored, as a camera's view does not stretch with its object.
    const Transform* t = transform();
    Matrix4 world = glm::translate(Matrix4(1.f), t->position()) * glm::mat4_cast(t->rotation());
    // The z flip comes after the inverse, so it acts in camera space, giving points on the
    // object's local +z a negative view z.
    return glm::scale(Matrix4(1.f), Vector3(1, 1, -1)) * glm::inverse(world);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
    Vector4 clip = projectionMatrix() * worldToCameraMatrix() * Vector4(p, 1.f);
    float dist = glm::dot(p - transform()->position(), transform()->forward());
    // In perspective, w is zero on the plane through the camera, where the divide would blow up.
    // Behind it w is negative and x and y come out mirrored, so callers need the sign of the
    // returned z.
    if (std::fabs(clip.w) < 1e-12f) return {0.5f, 0.5f, dist};
    Vector3 ndc = Vector3(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, dist};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& p) const {
    Vector3 v = WorldToViewportPoint(p);
    Vector4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& p) const {
    Vector3 origin, dir;
    ViewportPointToRay({p.x, p.y}, origin, dir);
    if (orthographic) return origin + transform()->forward() * p.z;
    // p.z is the distance along the camera's forward, not along the ray.
    float along = glm::dot(dir, transform()->forward());
    // A ray 60 degrees off forward has along 0.5, so a depth of 10 needs 20 units along the ray.
    return transform()->position() + dir * (along > 1e-6f ? p.z / along : p.z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& p) const {
    Vector4 r = pixelRect();
    // Undoes the mapping in WorldToScreenPoint; an empty pixel rect yields the viewport centre
    // instead of dividing by zero.
    return ViewportToWorldPoint({r.z > 0 ? (p.x - r.x) / r.z : 0.5f, r.w > 0 ? (p.y - r.y) / r.w : 0.5f, p.z});
}

void Camera::ViewportPointToRay(const Vector2& p, Vector3& origin, Vector3& direction) const {
    Matrix4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    // Unprojects two depths at the same clip x and y; viewport 0.75 becomes 0.5 in the -1 to 1
    // range.
    Vector4 a = inv * Vector4(p.x * 2 - 1, p.y * 2 - 1, -1, 1);
    Vector4 b = inv * Vector4(p.x * 2 - 1, p.y * 2 - 1, 1, 1);
    Vector3 na = Vector3(a) / a.w, nb = Vector3(b) / b.w;
    direction = math::Normalized(nb - na);
    // Orthographic rays are parallel, so each starts at its own unprojected point; perspective
    // rays share the camera position.
    origin = orthographic ? na : transform()->position();
}

void Camera::ScreenPointToRay(const Vector2& p, Vector3& origin, Vector3& direction) const {
    Vector4 r = pixelRect();
    ViewportPointToRay({r.z > 0 ? (p.x - r.x) / r.z : 0.5f, r.w > 0 ? (p.y - r.y) / r.w : 0.5f}, origin, direction);
}

ENGINE_REGISTER_COMPONENT(Camera, Component)

} // namespace engine
