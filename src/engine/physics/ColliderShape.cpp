/*
 * Copies a collider's settings into a plain value, then combines that value with an object matrix
 * to get the world shape. The second step never touches the collider, so a kept copy can be placed
 * again after each move.
 */
#include "engine/physics/ColliderShape.h"

namespace td {

ColliderShape ColliderShape::Of(const Collider& c) {
  ColliderShape l;
  l.shape = c.shape();
  l.center = c.center();
  l.trigger = c.isTrigger();
  // The casts rely on shape() naming the concrete class. Fields the kind lacks keep their
  // defaults.
  switch (l.shape) {
    case Collider::Shape::Box: l.size = static_cast<const BoxCollider&>(c).size(); break;
    case Collider::Shape::Sphere: l.radius = static_cast<const SphereCollider&>(c).radius(); break;
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      l.radius = cap.radius();
      l.height = cap.height();
      l.direction = cap.direction();
      break;
    }
  }
  return l;
}

overlap::WorldShape WorldShapeOf(const ColliderShape& l, const Matrix4x4& m) {
  switch (l.shape) {
    case Collider::Shape::Box: return overlap::Box(m, l.center, l.size);
    case Collider::Shape::Sphere: return overlap::Sphere(m, l.center, l.radius);
    case Collider::Shape::Capsule: return overlap::Capsule(m, l.center, l.radius, l.height, l.direction);
  }
  return {};
}

}  // namespace td
