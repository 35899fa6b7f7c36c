/*
 * Keeps each transform as a position, rotation and scale relative to its parent and works out
 * world values on request by recursing up the parent chain. World setters go the other way: they
 * convert into the parent's space, store the local value and call Touch. SetParent, AttachRaw and
 * DetachRaw change the tree, with the Raw pair editing only the links and leaving the local values
 * alone. Transforms without a parent leave their sibling order to the owner.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {

Matrix4 Transform::localMatrix() const {
    // The rightmost factor acts first: scale, then rotation, then translation. TransformPoint
    // applies the same order without building a matrix.
    return glm::translate(Matrix4(1.f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Matrix4(1.f), localScale_);
}

Matrix4 Transform::localToWorldMatrix() const {
    Matrix4 local = localMatrix();
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

Quaternion Transform::rotation() const {
    // Normalising at each level stops rounding errors from building up along a deep chain.
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// A product per axis; the skew that a rotated child gets under an unevenly scaled parent cannot be
// expressed in a Vector3.
Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vector3 Transform::TransformPoint(const Vector3& p) const {
    Vector3 local = localRotation_ * (localScale_ * p) + localPosition_;
    return parent_ ? parent_->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    // Undoes the outermost ancestor first, then this transform's translation, rotation and scale,
    // the reverse of TransformPoint.
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vector3 v = glm::inverse(localRotation_) * (inParent - localPosition_);
    // An axis scaled to 0 has no inverse; it yields 0 instead of infinity or NaN, which
    // SetPosition would otherwise store.
    auto safeDiv = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
    return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    Vector3 local = localRotation_ * (localScale_ * v);
    return parent_ ? parent_->TransformVector(local) : local;
}

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(const Quaternion& q) {
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    Touch();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::Translate(const Vector3& d, bool worldSpace) {
    // A local offset is turned by the world rotation but not scaled, so its length is a world
    // distance.
    SetPosition(position() + (worldSpace ? d : rotation() * d));
}

void Transform::Rotate(const Vector3& e, bool worldSpace) {
    Quaternion r = math::Euler(e);
    // Multiplying on the left turns about the world axes, on the right about the transform's own.
    if (worldSpace) SetRotation(r * rotation());
    else SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(const Vector3& p, const Vector3& up) {
    Vector3 d = p - position();
    if (math::IsZeroDirection(d)) return;
    SetRotation(math::LookRotation(d, up));
}

void Transform::DetachRaw() {
    if (!parent_) return;
    // Has to run while parent_ still points at the old parent.
    parent_->BumpHierarchy();
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    parent_ = nullptr;
}

void Transform::AttachRaw(Transform* parent, int index) {
    // Does not remove this from a former parent's list, so DetachRaw must come first or two lists
    // would hold it.
    parent_ = parent;
    if (!parent) return;
    parent->BumpHierarchy();
    auto& v = parent->children_;
    // A negative index, or one at or past the end, appends.
    if (index < 0 || index >= static_cast<int>(v.size())) v.push_back(this);
    else v.insert(v.begin() + index, this);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && (parent == this || parent->IsChildOf(this))) return;   // would make a cycle
    // The world values are read through the old parent chain, so this must happen before
    // ReparentNotify. The code after that call converts them using whatever parent_ then is.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    owner_->ReparentNotify(parent);
    // When false, the local values stay as they are and the world pose follows from the new
    // parent.
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
        localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * wr) : wr;
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1.f);
        // A parent axis scaled to 0 cannot be divided out, so the world scale is kept as the local
        // one: 6 under a parent scale of 2 becomes 3, under 0 it stays 6.
        auto safeDiv = [](float a, float b) { return b == 0.f ? a : a / b; };
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    Touch();
}

Transform* Transform::GetChild(int i) const {
    return (i >= 0 && i < static_cast<int>(children_.size())) ? children_[i] : nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return owner_->RootIndex();
    auto& v = parent_->children_;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) { owner_->SetRootIndex(index); return; }
    auto& v = parent_->children_;
    // Removed first, so the index refers to the list without this child: moving a to 1 in [a, b,
    // c] goes through [b, c] to [b, a, c]. The clamp must follow the removal because the list is
    // now one shorter.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
    Touch();
}

// Under a parent, the oversized index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
    // The walk starts at this transform, so it counts as its own child; a null `other` gives
    // false.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty parts are skipped, so "/a//b/" finds the same as "a/b" and an empty path returns
        // this transform.
        if (!part.empty()) {
            const Transform* next = nullptr;
            // Takes the first child with the name and does not go back to try a namesake if a
            // later part is missing.
            for (auto* c : cur->children_)
                if (c->owner_->name == part) { next = c; break; }
            cur = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

std::string Transform::Path() const {
    return parent_ ? parent_->Path() + "/" + owner_->name : owner_->name;
}

uint64_t Transform::Version() const {
    uint64_t v = localVersion_;
    // Takes the largest version up to the root, so a newer version on an ancestor shows here even
    // when this transform's own fields have not changed.
    for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->localVersion_);
    return v;
}

} // namespace engine
