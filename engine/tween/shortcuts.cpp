/*
 * Builds tweens that move, turn, scale, punch, fade or fill one object. The public functions only
 * pick a space, axis or kind and forward to the helpers above them. Plain values go through Value
 * as a getter and setter pair; jumps, punches and rotations use Tweens::Make, where one callback
 * records the start and another writes the state for the eased progress, the raw progress and the
 * loop number. Each tween is then tagged with a target, which is what DOKill looks it up by. The
 * callbacks keep raw pointers and do not check them again, so the object has to outlive any call
 * the tween still makes.
 */
#include "engine/tween/shortcuts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::tween {

namespace {

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
float Snap(float v, bool s) { return s ? std::round(v) : v; }
Vector3 Snap(const Vector3& v, bool s) { return s ? glm::round(v) : v; }
Vector2 Snap(const Vector2& v, bool s) { return s ? glm::round(v) : v; }

template <class T, class G, class S>
Tween Value(G getter, S setter, const T& end, float duration) {
    return Tweens::To<T>(std::function<T()>(getter), std::function<void(const T&)>(setter), end, duration);
}

Tween OnTransform(Tween t, Transform* tr) {
    // The transform is the target, so tweens of position, rotation and scale on one object share
    // it and can be killed together.
    if (tr) t.SetTarget(tr, tr->gameObject());
    return t;
}

// Gives callers a real Tween to chain calls on, so a null object needs no check on their side.
Tween Dead() {
    // A shortcut on nothing: a tween that finishes at once and touches nothing.
    return Tweens::Make(nullptr, nullptr, 0.f);
}

enum class Space { World, Local };

Vector3 GetPos(Transform* t, Space s) { return s == Space::World ? t->position() : t->localPosition(); }
void SetPos(Transform* t, Space s, const Vector3& p) {
    if (s == Space::World) t->SetPosition(p);
    else t->SetLocalPosition(p);
}

Tween Move(Transform* t, Space s, const Vector3& end, float d, bool snap) {
    if (!t) return Dead();
    // Snapping rounds only what is written to the transform; the tween's own progress stays
    // unrounded, so slow moves still advance.
    return OnTransform(Value<Vector3>([t, s] { return GetPos(t, s); }, [t, s, snap](const Vector3& v) { SetPos(t, s, Snap(v, snap)); }, end, d), t);
}

Tween MoveAxis(Transform* t, Space s, int axis, float end, float d, bool snap) {
    if (!t) return Dead();
    return OnTransform(Value<float>([t, s, axis] { return GetPos(t, s)[axis]; },
                                    [t, s, axis, snap](const float& v) {
                                        // Reads the position afresh on each step and changes one
                                        // component, so DOMoveX and DOMoveY can run together on
                                        // one transform without undoing each other.
                                        Vector3 p = GetPos(t, s);
                                        p[axis] = Snap(v, snap);
                                        SetPos(t, s, p);
                                    },
                                    end, d),
                       t);
}

// Moves along the straight line from start to end by eased progress and adds hops timed by raw
// progress, so an ease changes the travel but not the rhythm of the hops.
Tween Jump(Transform* t, Space s, const Vector3& end, float power, int jumps, float d, bool snap) {
    if (!t) return Dead();
    // Shared, because the callback that records the start and the one that uses it are separate
    // closures and each needs the same value.
    auto start = std::make_shared<Vector3>();
    jumps = std::max(1, jumps);
    return OnTransform(Tweens::Make([t, s, start] { *start = GetPos(t, s); },
                                    [t, s, start, end, power, jumps, snap](float e, float raw, int) {
                                        // Uses end itself at e = 1, since start + (end - start)
                                        // can differ from it by a rounding error.
                                        Vector3 p = e == 1.f ? end : *start + (end - *start) * e;
                                        float phase = raw * static_cast<float>(jumps);
                                        // Keeps the fraction within the current hop. With 2 jumps,
                                        // raw 0.25 gives phase 0.5, the top of the first hop, and
                                        // raw 0.5 gives phase 0, back on the line.
                                        phase -= std::floor(phase);
                                        if (raw >= 1.f) phase = 0.f;
                                        // A parabola that is 0 at phase 0 and 1 and reaches
                                        // exactly power at 0.5: with power 2, 2 * 4 * 0.5 * 0.5 =
                                        // 2.
                                        p.y += power * 4.f * phase * (1.f - phase);
                                        SetPos(t, s, Snap(p, snap));
                                    },
                                    d),
                       t);
}

// Offsets of a punch: out, then alternating and fading, last 0.
struct PunchPath {
    std::vector<Vector3> points;
    // Splits 0..1 into as many equal segments as there are points, each leading from the previous
    // point (zero for the first) to its own. With 5 points, u = 0.3 gives f = 1.5: segment 1, half
    // way through in time, which OutQuad turns into 0.75 of the distance.
    Vector3 At(float u) const {
        size_t n = points.size();
        if (n == 0 || u >= 1.f) return Vector3(0.f);
        if (u <= 0.f) return Vector3(0.f);
        float f = u * static_cast<float>(n);
        // The min guards against u just below 1 rounding up to f = n, which would index past the
        // last point.
        size_t i = std::min(n - 1, static_cast<size_t>(f));
        float local = f - static_cast<float>(i);
        Vector3 from = i == 0 ? Vector3(0.f) : points[i - 1];
        float k = EaseValue(Ease::OutQuad, local);
        return from + (points[i] - from) * k;
    }
};

PunchPath MakePunch(const Vector3& punch, float duration, int vibrato, float elasticity) {
    elasticity = std::clamp(elasticity, 0.f, 1.f);
    // The swing count grows with duration: vibrato 10 over 0.5 gives 5 points, and over 0.25 gives
    // 2.5, cut to 2. Two is the least that holds both the push out and the return to zero.
    int n = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    PunchPath p;
    for (int i = 0; i < n - 1; ++i) {
        // Fades in even steps. A punch of 1 with n = 5 and elasticity 0.5 gives 1, -0.4, 0.6, -0.2
        // and the closing 0. Elasticity scales only the backward swings; at 0 they stop at the
        // start value instead of passing it.
        float decay = 1.f - static_cast<float>(i) / static_cast<float>(n);
        if (i == 0) p.points.push_back(punch);
        else if (i % 2 == 1) p.points.push_back(-punch * elasticity * decay);
        else p.points.push_back(punch * decay);
    }
    p.points.push_back(Vector3(0.f));
    return p;
}

enum class PunchKind { Scale, Position, Rotation };

Tween Punch(Transform* t, PunchKind kind, const Vector3& punch, float d, int vibrato, float elasticity) {
    if (!t) return Dead();
    auto start = std::make_shared<Vector3>();
    // The path is fixed here from the duration passed in, while the start value is recorded by the
    // tween's first callback.
    auto path = std::make_shared<PunchPath>(MakePunch(punch, d, vibrato, elasticity));
    auto get = [t, kind]() -> Vector3 {
        switch (kind) {
            case PunchKind::Scale: return t->localScale();
            case PunchKind::Position: return t->localPosition();
            default: return t->localEulerAngles();
        }
    };
    auto set = [t, kind](const Vector3& v) {
        switch (kind) {
            case PunchKind::Scale: t->SetLocalScale(v); break;
            case PunchKind::Position: t->SetLocalPosition(v); break;
            default: t->SetLocalEulerAngles(v); break;
        }
    };
    Tween tw = Tweens::Make([start, get] { *start = get(); },
                            [start, path, set](float, float raw, int) {
                                // Writes the recorded start itself at both ends, so a finished
                                // punch leaves no drift. The loop number is ignored: each loop
                                // repeats the same swings around the same start.
                                if (raw >= 1.f || raw <= 0.f) set(*start);
                                else set(*start + path->At(raw));
                            },
                            d);
    tw.SetEase(Ease::Linear);
    return OnTransform(tw, t);
}

// In the two fast modes endEuler is the orientation to reach; in the two add modes it is the
// amount to turn by. The start is kept both as a quaternion and as Euler angles, because the add
// modes multiply rotations and the fast ones blend angles.
Tween Rotate(Transform* t, Space s, const Vector3& endEuler, float d, RotateMode mode) {
    if (!t) return Dead();
    auto startEuler = std::make_shared<Vector3>();
    auto startRot = std::make_shared<Quaternion>();
    auto getRot = [t, s] { return s == Space::World ? t->rotation() : t->localRotation(); };
    auto setRot = [t, s](const Quaternion& q) {
        if (s == Space::World) t->SetRotation(q);
        else t->SetLocalRotation(q);
    };
    return OnTransform(Tweens::Make(
                           [startEuler, startRot, getRot] {
                               *startRot = getRot();
                               *startEuler = math::ToEuler(*startRot);
                           },
                           [startEuler, startRot, setRot, endEuler, mode](float e, float, int k) {
                               switch (mode) {
                                   case RotateMode::Fast: {
                                       // Only the first loop ends on endEuler exactly. Later loops
                                       // carry on from there, so they must take the sum below.
                                       if (e == 1.f && k == 0) { setRot(math::Euler(endEuler)); return; }
                                       Vector3 delta(math::DeltaAngle(startEuler->x, endEuler.x), math::DeltaAngle(startEuler->y, endEuler.y),
                                                     math::DeltaAngle(startEuler->z, endEuler.z));
                                       // Adding the loop number makes loops continue the turn: k =
                                       // 1 and e = 0.5 give 1.5 times delta from the start.
                                       setRot(math::Euler(*startEuler + delta * (e + static_cast<float>(k))));
                                       return;
                                   }
                                   case RotateMode::FastBeyond360:
                                       // Blends the angles as given, without DeltaAngle, so an end
                                       // several turns away is not shortened.
                                       setRot(math::Euler(tween_detail::Blend(*startEuler, endEuler, e, k)));
                                       return;
                                   case RotateMode::WorldAxisAdd:
                                       // Multiplying on the left turns about the fixed axes: the
                                       // world's, or the parent's when the space is Local.
                                       setRot(math::Euler(endEuler * (e + static_cast<float>(k))) * *startRot);
                                       return;
                                   case RotateMode::LocalAxisAdd:
                                       // Multiplying on the right turns about the object's own
                                       // axes as they stood at the start. Swapping the operands
                                       // would make this the mode above.
                                       setRot(*startRot * math::Euler(endEuler * (e + static_cast<float>(k))));
                                       return;
                               }
                           },
                           d),
                       t);
}

Tween RotateQ(Transform* t, Space s, const Quaternion& end, float d) {
    if (!t) return Dead();
    auto start = std::make_shared<Quaternion>();
    return OnTransform(Tweens::Make([t, s, start] { *start = s == Space::World ? t->rotation() : t->localRotation(); },
                                    [t, s, start, end](float e, float, int) {
                                        // slerp takes the shorter arc. From e = 1 on the end is
                                        // written as it is, so an ease that overshoots does not
                                        // swing past it. The loop number is not used, so each loop
                                        // replays the same turn.
                                        Quaternion q = e >= 1.f ? end : glm::slerp(*start, end, e);
                                        if (s == Space::World) t->SetRotation(q);
                                        else t->SetLocalRotation(q);
                                    },
                                    d),
                       t);
}

Tween ScaleAxis(Transform* t, int axis, float end, float d) {
    if (!t) return Dead();
    return OnTransform(Value<float>([t, axis] { return t->localScale()[axis]; },
                                    [t, axis](const float& v) {
                                        // Re-read on each step for the same reason as in MoveAxis:
                                        // tweens on other axes keep their values.
                                        Vector3 s = t->localScale();
                                        s[axis] = v;
                                        t->SetLocalScale(s);
                                    },
                                    end, d),
                       t);
}

template <class C> Tween OnComponent(Tween t, C* c) {
    // The target is the component, not its transform, so a fade and a move on one object are
    // tagged differently.
    if (c) t.SetTarget(c, c);
    return t;
}

// A rect transform is its object's transform: its tweens are the transform's.
Tween OnRect(Tween t, RectTransform* rt) { return OnTransform(t, rt->transform()); }

} // namespace

// The numbers passed to MoveAxis index the vector: 0 is x, 1 is y, 2 is z.
Tween DOMove(Transform* t, const Vector3& e, float d, bool s) { return Move(t, Space::World, e, d, s); }
Tween DOMoveX(Transform* t, float e, float d, bool s) { return MoveAxis(t, Space::World, 0, e, d, s); }
Tween DOMoveY(Transform* t, float e, float d, bool s) { return MoveAxis(t, Space::World, 1, e, d, s); }
Tween DOMoveZ(Transform* t, float e, float d, bool s) { return MoveAxis(t, Space::World, 2, e, d, s); }
Tween DOLocalMove(Transform* t, const Vector3& e, float d, bool s) { return Move(t, Space::Local, e, d, s); }
Tween DOLocalMoveX(Transform* t, float e, float d, bool s) { return MoveAxis(t, Space::Local, 0, e, d, s); }
Tween DOLocalMoveY(Transform* t, float e, float d, bool s) { return MoveAxis(t, Space::Local, 1, e, d, s); }
Tween DOLocalMoveZ(Transform* t, float e, float d, bool s) { return MoveAxis(t, Space::Local, 2, e, d, s); }
Tween DOJump(Transform* t, const Vector3& e, float p, int n, float d, bool s) { return Jump(t, Space::World, e, p, n, d, s); }
Tween DOLocalJump(Transform* t, const Vector3& e, float p, int n, float d, bool s) { return Jump(t, Space::Local, e, p, n, d, s); }

Tween DOScale(Transform* t, const Vector3& end, float d) {
    if (!t) return Dead();
    return OnTransform(Value<Vector3>([t] { return t->localScale(); }, [t](const Vector3& v) { t->SetLocalScale(v); }, end, d), t);
}
// Vector3(end) fills all three components, so an uneven scale such as (1, 2, 1) ends uniform.
Tween DOScale(Transform* t, float end, float d) { return DOScale(t, Vector3(end), d); }
Tween DOScaleX(Transform* t, float e, float d) { return ScaleAxis(t, 0, e, d); }
Tween DOScaleY(Transform* t, float e, float d) { return ScaleAxis(t, 1, e, d); }
Tween DOScaleZ(Transform* t, float e, float d) { return ScaleAxis(t, 2, e, d); }

Tween DOPunchScale(Transform* t, const Vector3& p, float d, int v, float el) { return Punch(t, PunchKind::Scale, p, d, v, el); }
Tween DOPunchPosition(Transform* t, const Vector3& p, float d, int v, float el) { return Punch(t, PunchKind::Position, p, d, v, el); }
Tween DOPunchRotation(Transform* t, const Vector3& p, float d, int v, float el) { return Punch(t, PunchKind::Rotation, p, d, v, el); }

Tween DORotate(Transform* t, const Vector3& e, float d, RotateMode m) { return Rotate(t, Space::World, e, d, m); }
Tween DOLocalRotate(Transform* t, const Vector3& e, float d, RotateMode m) { return Rotate(t, Space::Local, e, d, m); }
Tween DORotateQuaternion(Transform* t, const Quaternion& e, float d) { return RotateQ(t, Space::World, e, d); }
Tween DOLocalRotateQuaternion(Transform* t, const Quaternion& e, float d) { return RotateQ(t, Space::Local, e, d); }

Tween DOFade(Graphic* g, float end, float d) {
    if (!g) return Dead();
    return OnComponent(Value<float>([g] { return g->color.a; }, [g](const float& a) { g->color.a = a; }, end, d), g);
}

Tween DOFade(CanvasGroup* g, float end, float d) {
    if (!g) return Dead();
    return OnComponent(Value<float>([g] { return g->alpha; }, [g](const float& a) { g->alpha = a; }, end, d), g);
}

Tween DOColor(Graphic* g, const Color& end, float d) {
    if (!g) return Dead();
    // Writes the whole colour, alpha included, so a DOFade running on the same graphic competes
    // with it for alpha.
    return OnComponent(Value<Color>([g] { return g->color; }, [g](const Color& c) { g->color = c; }, end, d), g);
}

Tween DOFillAmount(Image* img, float end, float d) {
    if (!img) return Dead();
    // clamp alone would let NaN through, as its comparisons are all false. Anything not finite
    // becomes 0, so positive infinity gives 0 and not 1, while 1.5 gives 1.
    end = std::isfinite(end) ? std::clamp(end, 0.f, 1.f) : 0.f;
    return OnComponent(Value<float>([img] { return img->fillAmount(); }, [img](const float& v) { img->SetFillAmount(v); }, end, d), img);
}

Tween DOFillAmount(Image* img, float from, float end, float d) {
    // Set at the call, not when the tween first runs, so the image shows the from value straight
    // away and the getter then starts from it.
    if (img) img->SetFillAmount(from);
    return DOFillAmount(img, end, d);
}

Tween DOAnchorPos(RectTransform* rt, const Vector2& end, float d, bool s) {
    if (!rt) return Dead();
    // Snap rounds the anchored position as it is written, in the rect's own units.
    return OnRect(Value<Vector2>([rt] { return rt->AnchoredPosition(); }, [rt, s](const Vector2& v) { rt->SetAnchoredPosition(Snap(v, s)); }, end, d), rt);
}

Tween DOAnchorPosX(RectTransform* rt, float end, float d, bool s) {
    if (!rt) return Dead();
    return OnRect(Value<float>([rt] { return rt->AnchoredPosition().x; }, [rt, s](const float& v) { rt->SetAnchoredPositionX(Snap(v, s)); }, end, d), rt);
}

Tween DOAnchorPosY(RectTransform* rt, float end, float d, bool s) {
    if (!rt) return Dead();
    return OnRect(Value<float>([rt] { return rt->AnchoredPosition().y; }, [rt, s](const float& v) { rt->SetAnchoredPositionY(Snap(v, s)); }, end, d), rt);
}

Tween DOSizeDelta(RectTransform* rt, const Vector2& end, float d, bool s) {
    if (!rt) return Dead();
    return OnRect(Value<Vector2>([rt] { return rt->SizeDelta(); }, [rt, s](const Vector2& v) { rt->SetSizeDelta(Snap(v, s)); }, end, d), rt);
}

// Kills by the transform, the target OnRect sets. DOMove or DOScale tweens on that transform match
// as well; fades and fills are tagged with their own component instead. A null rect returns 0.
int DOKill(RectTransform* rt, bool complete) { return rt ? Tweens::Kill(rt->transform(), complete) : 0; }

} // namespace engine::tween
