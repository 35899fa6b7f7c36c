#pragma once
// Tween shortcuts (DOMove, DOScale, DOFade...), named as game code expects them:
//   tween::DOScale(transform, 1.f, 0.25f).SetEase(Ease::OutBounce);
//   tween::DOFillAmount(image, 0.f, 1.f, 5.f).SetEase(Ease::Linear).OnComplete(...);
//   tween::DOLocalRotate(saws, {0, 1080, 0}, 1.5f, RotateMode::FastBeyond360);
//   tween::DOKill(transform);
// Targets: transform shortcuts use the Transform (Kill(transform) stops
// them) and live as long as its object; so do the rect transform shortcuts
// (DOAnchorPos...), as a rect transform is its object's transform; the
// graphic shortcuts (DOFade, DOColor, DOFillAmount) use the component.
// Material alpha and other render values go through Tweens::To with a getter
// and a setter, so this library needs nothing of the renderer.
#include "engine/core/transform.h"
#include "engine/tween/tweens.h"

namespace engine {

class Graphic;
class Image;
class CanvasGroup;
class RectTransform;

// Fast: each Euler angle takes the short way to the target; FastBeyond360:
// the Euler angles are interpolated as numbers, so 0 -> 720 makes two full
// turns; WorldAxisAdd / LocalAxisAdd: the Euler value is added to the start
// rotation (about world or local axes).
enum class RotateMode { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };
ENGINE_NAMED_ENUM(RotateMode, {"Fast", RotateMode::Fast}, {"FastBeyond360", RotateMode::FastBeyond360},
                  {"WorldAxisAdd", RotateMode::WorldAxisAdd}, {"LocalAxisAdd", RotateMode::LocalAxisAdd})

namespace tween {

// Position (world, local, one axis at a time; single-axis tweens leave the
// other axes to whoever else moves them).
Tween DOMove(Transform* t, const Vector3& end, float duration, bool snapping = false);
Tween DOMoveX(Transform* t, float end, float duration, bool snapping = false);
Tween DOMoveY(Transform* t, float end, float duration, bool snapping = false);
Tween DOMoveZ(Transform* t, float end, float duration, bool snapping = false);
Tween DOLocalMove(Transform* t, const Vector3& end, float duration, bool snapping = false);
Tween DOLocalMoveX(Transform* t, float end, float duration, bool snapping = false);
Tween DOLocalMoveY(Transform* t, float end, float duration, bool snapping = false);
Tween DOLocalMoveZ(Transform* t, float end, float duration, bool snapping = false);
// Arcs of height `power` (numJumps of them) while moving to `end`; the
// horizontal motion follows the ease, the arcs the raw time.
Tween DOJump(Transform* t, const Vector3& end, float power, int numJumps, float duration, bool snapping = false);
Tween DOLocalJump(Transform* t, const Vector3& end, float power, int numJumps, float duration, bool snapping = false);

// Local scale.
Tween DOScale(Transform* t, const Vector3& end, float duration);
Tween DOScale(Transform* t, float end, float duration);
Tween DOScaleX(Transform* t, float end, float duration);
Tween DOScaleY(Transform* t, float end, float duration);
Tween DOScaleZ(Transform* t, float end, float duration);
// Shakes around the start value and ends exactly on it: first out by
// `punch`, then back and forth, vibrato swings per second (at least two
// legs), each back swing `elasticity` (0..1) of the forward one, fading out.
Tween DOPunchScale(Transform* t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1.f);
Tween DOPunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1.f);
Tween DOPunchRotation(Transform* t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1.f);

// Rotation to Euler angles (degrees).
Tween DORotate(Transform* t, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform* t, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DORotateQuaternion(Transform* t, const Quaternion& end, float duration);
Tween DOLocalRotateQuaternion(Transform* t, const Quaternion& end, float duration);

// Interface.
Tween DOFade(Graphic* g, float endAlpha, float duration);
Tween DOFade(CanvasGroup* g, float endAlpha, float duration);
Tween DOColor(Graphic* g, const Color& end, float duration);
// End clamped to 0..1; the second form first sets the fill to `from`.
Tween DOFillAmount(Image* img, float end, float duration);
Tween DOFillAmount(Image* img, float from, float end, float duration);
Tween DOAnchorPos(RectTransform* rt, const Vector2& end, float duration, bool snapping = false);
Tween DOAnchorPosX(RectTransform* rt, float end, float duration, bool snapping = false);
Tween DOAnchorPosY(RectTransform* rt, float end, float duration, bool snapping = false);
Tween DOSizeDelta(RectTransform* rt, const Vector2& end, float duration, bool snapping = false);

// Generic.
inline Tween DOFloat(float from, float to, float duration, std::function<void(float)> onValue) {
    return Tweens::Float(from, to, duration, std::move(onValue));
}
inline Tween DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale = true) {
    return Tweens::DelayedCall(delay, std::move(fn), ignoreTimeScale);
}
inline Sequence NewSequence() { return Tweens::NewSequence(); }
inline int DOKill(const void* target, bool complete = false) { return Tweens::Kill(target, complete); }
// A rect transform's tweens are its transform's (anchored-position tweens included).
int DOKill(RectTransform* rt, bool complete = false);
inline int DOComplete(const void* target) { return Tweens::Complete(target); }

} // namespace tween
} // namespace engine
