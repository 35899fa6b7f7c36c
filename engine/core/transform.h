#pragma once
// Position, rotation and scale of an object, relative to its parent.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner_; }

    // Local pose.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p) { localPosition_ = p; Touch(); }
    void SetLocalRotation(const Quaternion& q) { localRotation_ = glm::normalize(q); Touch(); }
    void SetLocalScale(const Vector3& s) { localScale_ = s; Touch(); }
    Vector3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(math::Euler(e)); }

    // World pose.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return math::ToEuler(rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }

    Vector3 forward() const { return rotation() * math::kForward; }
    Vector3 right() const { return rotation() * math::kRight; }
    Vector3 up() const { return rotation() * math::kUp; }
    void SetForward(const Vector3& f) {
        if (!math::IsZeroDirection(f)) SetRotation(math::LookRotation(f));
    }

    Matrix4 localToWorldMatrix() const;
    // This transform's own part of it (parent's matrix * this = the whole).
    Matrix4 localMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;

    void Translate(const Vector3& d, bool worldSpace = false);
    void Rotate(const Vector3& eulerDeg, bool worldSpace = false);
    // Leaves the rotation unchanged when the direction is zero.
    void LookAt(const Vector3& worldPoint, const Vector3& up = math::kUp);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Keeps the world pose by default, like re-parenting in an editor.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;
    // Path of child names separated by '/', relative to this transform.
    Transform* Find(const std::string& path) const;
    // Names from the root, joined by '/'.
    std::string Path() const;

    // Bumped on every write to this transform or an ancestor's; lets
    // physics and rendering notice teleports without callbacks.
    uint64_t Version() const;
    // Bumped on every write to this transform alone (pose, parent, sibling place).
    uint64_t LocalVersion() const { return localVersion_; }
    // Bumped whenever a transform is attached below this one or detached
    // from below it, at any depth (destruction detaches too): while it stands
    // still, every transform found below stays there and alive.
    uint64_t HierarchyVersion() const { return hierarchyVersion_; }
    // A watched transform also moves one scene-wide counter when something
    // below it is attached or detached: a watcher that sees the counter stand
    // still need not read its own transform.
    void WatchHierarchy() { watched_ = true; }
    static uint64_t WatchedHierarchyChanges() { return watchedChanges_; }

private:
    friend class World;
    void Touch() { localVersion_ = ++globalVersion_; }
    void DetachRaw();
    void AttachRaw(Transform* parent, int index = -1);

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0.f};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1.f};
    void BumpHierarchy() {
        bool watched = false;
        for (Transform* t = this; t; t = t->parent_) {
            ++t->hierarchyVersion_;
            watched = watched || t->watched_;
        }
        if (watched) ++watchedChanges_;
    }

    uint64_t localVersion_ = 0;
    uint64_t hierarchyVersion_ = 0;
    bool watched_ = false;
    static inline uint64_t globalVersion_ = 0;
    static inline uint64_t watchedChanges_ = 0;
};

} // namespace engine
