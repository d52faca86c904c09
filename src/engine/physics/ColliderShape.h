#pragma once
// A collider's own description, as set on the component (kind, centre, size, radius, height,
// axis, trigger flag): with its placement it decides the collider's world shape. The contact
// pass keeps a copy per collider, read again whenever the collider says it changed.

#include "engine/physics/Collider.h"
#include "engine/physics/Overlap.h"

namespace td {

struct ColliderShape {
  Collider::Shape shape = Collider::Shape::Box;
  Vector3 center, size;
  float radius = 0, height = 0;
  int direction = 0;
  bool trigger = false;
  friend bool operator==(const ColliderShape&, const ColliderShape&) = default;

  static ColliderShape Of(const Collider& c);
};

// The described shape in world space, placed by its object's matrix `m`.
overlap::WorldShape WorldShapeOf(const ColliderShape& l, const Matrix4x4& m);

}  // namespace td
