#pragma once
// Placement of a scene object: local position, rotation and scale relative to its parent, and
// the ordered list of its children. World placement is derived from the parents on demand.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/scene/Math.h"

namespace td {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 local) {
    localPosition_ = local;
    ++version_;
  }

  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion local) {
    localRotation_ = local;
    ++version_;
  }
  // Degrees in [0, 360), applied z, then x, then y.
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 scale) {
    localScale_ = scale;
    ++version_;
  }
  // Product of the scales up the hierarchy (exact while no parent shears it).
  Vector3 lossyScale() const;

  // Turns about one of the object's own axes: orientation := orientation x rotation.
  void Rotate(Vector3 localAxis, float degrees);
  // Moves by `delta` in world space.
  void Translate(Vector3 delta) { SetPosition(position() + delta); }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverseAffine(); }
  Vector3 TransformPoint(Vector3 local) const { return localToWorldMatrix().MultiplyPoint(local); }
  Vector3 InverseTransformPoint(Vector3 world) const { return worldToLocalMatrix().MultiplyPoint(world); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }

  Transform* parent() const { return parent_; }
  // Appends this object as the last child of `parent` (nullptr: a root of the scene). With
  // keepWorld the object stays where it is in the world.
  void SetParent(Transform* parent, bool keepWorld = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // Children by position, including those destroyed this frame (they leave at its end).
  Transform& GetChild(int index) const { return *children_[static_cast<size_t>(index)]; }
  // A descendant by a relative path of names ("Image/Text").
  Transform* Find(std::string_view relativePath) const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform& root();

  // Counts the changes of the local placement and of the parent: the same count means the
  // same placement relative to the same parent (a change back to equal values counts too).
  uint32_t version() const { return version_; }

 private:
  friend class World;
  friend class GameObject;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  uint32_t version_ = 0;
};

}  // namespace td
