/*
 * Derives world placement by walking up the parent chain on each call, with nothing cached, so a
 * moved parent shows at once in its descendants. World setters convert into the parent's space and
 * store through the local setters, which count the change in the version. Reparenting relinks the
 * object between its parent's children or the world's root list, and lookups by path walk those
 * same child lists.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace td {

Vector3 Transform::position() const {
  return parent_ ? parent_->localToWorldMatrix().MultiplyPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
  SetLocalPosition(parent_ ? parent_->worldToLocalMatrix().MultiplyPoint(world) : world);
}

Quaternion Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
  // World rotation is parent x local, so the parent's inverse goes on the left; the order matters
  // because quaternions don't commute.
  SetLocalRotation(parent_ ? (parent_->rotation().inverse() * world).normalized() : world);
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::Rotate(Vector3 localAxis, float degrees) {
  // Normalising rescales only: the sign the orientation carries is left as the turns made it.
  SetLocalRotation((localRotation_ * Quaternion::AngleAxis(degrees, localAxis)).normalized());
}

Matrix4x4 Transform::localToWorldMatrix() const {
  const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

namespace {
// A zero parent scale can't be undone, so the world scale is kept as the local one instead of
// becoming infinite or NaN.
float SafeDivide(float a, float b) { return b == 0 ? a : a / b; }

}  // namespace

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  if (parent && (parent == this || parent->IsChildOf(*this))) return;  // would make a cycle
  if (parent && parent->gameObject().isTemplate() != owner_->isTemplate()) return;

  // Read before relinking, since these walk the old parent chain.
  const Vector3 worldPosition = position();
  const Quaternion worldRotation = rotation();
  const Vector3 worldScale = lossyScale();

  World& world = owner_->world();
  auto detachFrom = [this](std::vector<Transform*>& list) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (*it == this) {
        list.erase(it);
        return;
      }
  };
  if (parent_) {
    detachFrom(parent_->children_);
  } else if (!owner_->isTemplate()) {
    detachFrom(world.roots_);
  }
  parent_ = parent;
  ++version_;
  if (parent_) {
    parent_->children_.push_back(this);
  } else if (!owner_->isTemplate()) {
    world.roots_.push_back(this);
  }

  if (keepWorld) {
    localPosition_ = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint(worldPosition) : worldPosition;
    localRotation_ = parent_ ? (parent_->rotation().inverse() * worldRotation).normalized() : worldRotation;
    const Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::one();
    // World scale 6 under a parent of scale 2 gives local 3.
    localScale_ = {SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y),
                   SafeDivide(worldScale.z, parentScale.z)};
  }
  if (!owner_->isTemplate()) world.ActivationChanged(*owner_);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty() && current) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty names are skipped, so "a//b" finds the same as "a/b"; an empty path returns this
    // object.
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : current->children_)
      if (child->gameObject().name() == name) {
        // The first match wins with no backtracking: if two children are named "A", "A/B" searches
        // only the first.
        next = child;
        break;
      }
    current = next;
  }
  return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // Starts at the parent, so an object isn't its own child.
  for (const Transform* t = parent_; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace td
