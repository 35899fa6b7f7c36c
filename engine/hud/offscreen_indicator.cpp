/*
 * Keeps one on-screen mark per enabled target and moves it after the frame's updates. Targets
 * enter and leave a shared live list as they are enabled and disabled. LateUpdate first drops the
 * marks of targets that are gone, then projects each live target through the camera, lets Place
 * choose box, arrow or nothing, and has Show write the result to the objects that SlotFor builds
 * on first need. Place depends only on its arguments, while the slots hold the state kept between
 * frames.
 */
#include "engine/hud/offscreen_indicator.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/live_list.h"
#include "engine/core/world.h"
#include "engine/data/codecs.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(OffScreenTarget, Component)
ENGINE_REGISTER_COMPONENT(OffScreenIndicator, Component)

void OffScreenTarget::Reflect(TypeBuilder<OffScreenTarget>& t) {
    t.Field("targetColor", &OffScreenTarget::targetColor)
        .Field("sprite", &OffScreenTarget::sprite)
        .Field("needBoxIndicator", &OffScreenTarget::needBoxIndicator)
        .Field("needArrowIndicator", &OffScreenTarget::needArrowIndicator)
        .Field("needDistanceText", &OffScreenTarget::needDistanceText)
        .Field("cop", &OffScreenTarget::cop)
        .Field("isCrowd", &OffScreenTarget::isCrowd)
        .Field("affectedByABMoney", &OffScreenTarget::affectedByABMoney)
        .Field("targetColorMoney", &OffScreenTarget::targetColorMoney);
}

std::vector<OffScreenTarget*> OffScreenTarget::Live() { return LiveList<OffScreenTarget>::Items(); }
void OffScreenTarget::OnEnable() { LiveList<OffScreenTarget>::Add(this); }
void OffScreenTarget::OnDisable() { LiveList<OffScreenTarget>::Remove(this); }
// Removes the target here too, so that the list cannot keep a pointer to a destroyed one.
OffScreenTarget::~OffScreenTarget() { LiveList<OffScreenTarget>::Remove(this); }

void OffScreenIndicator::Reflect(TypeBuilder<OffScreenIndicator>& t) {
    t.Field("camera", &OffScreenIndicator::camera)
        .Field("boxSprite", &OffScreenIndicator::boxSprite)
        .Field("arrowSprite", &OffScreenIndicator::arrowSprite)
        .Field("screenBoundOffset", &OffScreenIndicator::screenBoundOffset)
        .Field("boxSize", &OffScreenIndicator::boxSize)
        .Field("arrowSize", &OffScreenIndicator::arrowSize)
        .Field("iconSize", &OffScreenIndicator::iconSize)
        .Field("fontSize", &OffScreenIndicator::fontSize)
        .Field("distanceFrom", &OffScreenIndicator::distanceFrom);
}

OffScreenIndicator::Mark OffScreenIndicator::Place(const Vector3& p, const Vector2& screen, float boundOffset, bool box, bool arrow) {
    Mark m;
    // The depth test comes first because a point behind the camera can still project to
    // coordinates inside the screen.
    bool inView = p.z > 0.f && p.x >= 0.f && p.x <= screen.x && p.y >= 0.f && p.y <= screen.y;
    if (inView) {
        if (box) {
            m.kind = Kind::Box;
            m.position = Vector2(p.x, p.y);
        }
        // A target in view that wants no box stays Hidden; it does not fall back to an arrow.
        return m;
    }
    if (!arrow) return m;
    Vector2 centre = screen * 0.5f;
    Vector2 d = Vector2(p.x, p.y) - centre;
    // Behind the camera the projection is mirrored through the centre.
    if (p.z < 0.f) d = -d;
    // A target at the centre has no usable direction, and a projection near zero depth may not be
    // finite; both get an arrow pointing straight down.
    if (!(glm::dot(d, d) > 1e-8f) || !std::isfinite(d.x) || !std::isfinite(d.y)) d = Vector2(0.f, -1.f);
    Vector2 bound = centre * std::clamp(boundOffset, 0.f, 1.f);
    float sx = std::fabs(d.x) > 1e-6f ? bound.x / std::fabs(d.x) : 1e30f;
    float sy = std::fabs(d.y) > 1e-6f ? bound.y / std::fabs(d.y) : 1e30f;
    // The smaller factor stops the ray at the first edge it meets. On a 1000 x 2000 screen with
    // offset 0.9, bound is (450, 900); a point at (1500, 1000) in front gives d = (1000, 0), sx =
    // 0.45 and sy = 1e30, so the arrow lands at (950, 1000) with angle 0.
    float s = std::min(sx, sy);
    m.kind = Kind::Arrow;
    m.position = centre + d * s;
    m.angle = std::atan2(d.y, d.x) * math::kRad2Deg;
    return m;
}

OffScreenIndicator::Mark OffScreenIndicator::MarkOf(const OffScreenTarget* target) const {
    // The null check on target keeps a null argument from matching a slot whose own target has
    // gone.
    for (auto& s : slots_)
        if (s.target.Get() == target && target) return s.mark;
    return {};
}

// Finds the target's slot by instance id, or builds its objects: a root carrying the frame image,
// with icon and label as children. The returned reference points into slots_, so it holds only
// until the next slot is added or removed.
OffScreenIndicator::Slot& OffScreenIndicator::SlotFor(OffScreenTarget* t) {
    for (auto& s : slots_)
        if (s.targetId == t->InstanceId() && s.root) return s;
    World* w = gameObject()->world();
    Slot s;
    s.targetId = t->InstanceId();
    s.target.Reset(t);
    GameObject* root = w->CreateObject("Mark " + t->gameObject()->name, transform());
    root->AddComponent<RectTransform>();
    s.root.Reset(root);
    s.frame.Reset(root->AddComponent<Image>());
    // The mark's graphics take no raycasts, so they do not block input to the interface beneath
    // them.
    s.frame->raycastTarget = false;
    GameObject* icon = w->CreateObject("Icon", root->transform());
    RectTransform* irt = icon->AddComponent<RectTransform>();
    irt->SetSizeDelta(Vector2(iconSize));
    s.icon.Reset(icon->AddComponent<Image>());
    s.icon->raycastTarget = false;
    GameObject* label = w->CreateObject("Distance", root->transform());
    RectTransform* lrt = label->AddComponent<RectTransform>();
    lrt->SetSizeDelta(Vector2(boxSize.x * 1.6f, static_cast<float>(fontSize) * 1.4f));
    // Puts the label just under the box: with the default sizes its centre is 55 + 18 = 73 below
    // the mark's centre.
    lrt->SetAnchoredPosition(Vector2(0.f, -boxSize.y * 0.5f - static_cast<float>(fontSize) * 0.6f));
    s.label.Reset(label->AddComponent<Text>());
    s.label->fontSize = fontSize;
    s.label->bold = true;
    s.label->alignment = TextAnchor::MiddleCenter;
    s.label->horizontalOverflow = HorizontalWrapMode::Overflow;
    s.label->outlineWidth = 2.f;
    s.label->raycastTarget = false;
    slots_.push_back(std::move(s));
    return slots_.back();
}

// Writes a mark to the slot's objects. The target may be null only for a Hidden mark, which
// returns before the target is read.
void OffScreenIndicator::Show(Slot& s, const Mark& m, OffScreenTarget* t) {
    GameObject* root = s.root.Get();
    if (!root) return;
    s.mark = m;
    if (m.kind == Kind::Hidden) {
        // The objects are only switched off, so the same slot can be shown again without
        // rebuilding it.
        if (root->activeSelf()) root->SetActive(false);
        return;
    }
    if (!root->activeSelf()) root->SetActive(true);
    bool box = m.kind == Kind::Box;
    if (RectTransform* rt = RectTransform::Of(root)) rt->SetSizeDelta(box ? boxSize : arrowSize);
    root->transform()->SetPosition(Vector3(m.position, 0.f));
    root->transform()->SetRotation(math::Euler(0.f, 0.f, box ? 0.f : m.angle));
    if (Image* f = s.frame.Get()) {
        f->sprite = box ? boxSprite : arrowSprite;
        f->color = t->targetColor;
    }
    if (Image* icon = s.icon.Get()) {
        // The icon and the label stay upright while the arrow turns.
        icon->transform()->SetLocalRotation(math::Euler(0.f, 0.f, box ? 0.f : -m.angle));
        icon->sprite = t->sprite;
        // A target without a sprite gets no icon; the state is compared first so SetActive runs
        // only on a change.
        if (icon->gameObject()->activeSelf() != (t->sprite != nullptr)) icon->gameObject()->SetActive(t->sprite != nullptr);
    }
    if (Text* label = s.label.Get()) {
        label->transform()->SetLocalRotation(math::Euler(0.f, 0.f, box ? 0.f : -m.angle));
        label->text = m.text;
        if (label->gameObject()->activeSelf() != !m.text.empty()) label->gameObject()->SetActive(!m.text.empty());
    }
}

// Runs in LateUpdate so that targets and camera moved in Update are read at their new positions.
void OffScreenIndicator::LateUpdate() {
    Camera* cam = camera.Get();
    if (!cam) cam = Camera::main();
    // Marks of targets that are gone go with them.
    for (auto& s : slots_)
        if (!s.target || !s.target->isActiveAndEnabled()) {
            if (GameObject* r = s.root.Get()) Destroy(r);
            s.root.Reset();
            s.mark = {};
        }
    // Also drops slots whose root object has gone while the target lives on; SlotFor then builds a
    // new one below.
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.root; }), slots_.end());
    if (!cam) {
        // Without a camera nothing can be projected, so the marks are hidden but their slots kept
        // for when one returns.
        for (auto& s : slots_) Show(s, {}, s.target.Get());
        return;
    }
    Vector2 ui = ui::ScreenSize();
    // Converts screen pixels to interface units for each axis: an interface 576 wide on a 1152
    // pixel screen gives 0.5. A screen size of zero falls back to 1 rather than dividing by it.
    float fx = Screen::width() > 0 ? ui.x / static_cast<float>(Screen::width()) : 1.f;
    float fy = Screen::height() > 0 ? ui.y / static_cast<float>(Screen::height()) : 1.f;
    Vector3 from = cam->transform()->position();
    if (distanceFrom == IndicatorDistanceFrom::CameraTarget) {
        CameraBrain* brain = cam->gameObject()->GetComponent<CameraBrain>();
        VirtualCamera* live = brain ? brain->ActiveVirtualCamera() : nullptr;
        // Any missing link, be it brain, live camera or followed object, leaves the camera's own
        // position as the origin.
        if (GameObject* target = live ? live->follow.Get() : nullptr) from = target->transform()->position();
    }
    for (OffScreenTarget* t : OffScreenTarget::Live()) {
        if (!t->isActiveAndEnabled()) continue;
        Vector3 wp = t->transform()->position();
        Vector3 sp = cam->WorldToScreenPoint(wp);
        sp.x *= fx;
        sp.y *= fy;
        // The point is already scaled to interface units, so the size passed with it must be the
        // interface's and not the screen's.
        Mark m = Place(sp, ui, screenBoundOffset, t->needBoxIndicator, t->needArrowIndicator);
        // Rounded to the nearest whole number, so 12.6 is shown as "13m". The distance is stored
        // even when the label is off.
        m.distance = static_cast<int>(std::lround(math::Distance(from, wp)));
        if (m.kind != Kind::Hidden && t->needDistanceText) m.text = std::to_string(m.distance) + "m";
        Show(SlotFor(t), m, t);
    }
}

// Removes the marks along with the component; LateUpdate builds them again from the live list once
// it is enabled.
void OffScreenIndicator::OnDisable() {
    for (auto& s : slots_)
        if (GameObject* r = s.root.Get()) Destroy(r);
    slots_.clear();
}

} // namespace engine
