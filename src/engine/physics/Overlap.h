#pragma once
// Exact overlap tests of the three collider shapes in world space, used by the contact pass.
// A sphere is a capsule whose segment has length zero, so three tests cover every pair:
// segment-segment, segment-box and box-box (separating axes).

#include "engine/scene/Math.h"

namespace td::overlap {

struct WorldShape {
  bool isBox = false;
  // Box: centre, unit axes and half extents. Capsule/sphere: segment a-b and radius.
  Vector3 a, b;
  Vector3 axis[3];
  Vector3 half;
  float radius = 0;
  Vector3 min, max;  // world bounding box
};

// `scale` columns of the object's matrix: the world shape of a collider's local description.
WorldShape Box(const Matrix4x4& m, Vector3 center, Vector3 size);
WorldShape Sphere(const Matrix4x4& m, Vector3 center, float radius);
WorldShape Capsule(const Matrix4x4& m, Vector3 center, float radius, float height, int direction);

inline bool BoundsOverlap(const WorldShape& p, const WorldShape& q) {
  return p.min.x <= q.max.x && q.min.x <= p.max.x && p.min.y <= q.max.y && q.min.y <= p.max.y &&
         p.min.z <= q.max.z && q.min.z <= p.max.z;
}

// Touching counts as overlapping.
bool Overlap(const WorldShape& p, const WorldShape& q);

// Squared distances, exposed for the tests of the shapes.
float SegmentSegmentDistanceSq(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2);
float SegmentBoxDistanceSq(Vector3 a, Vector3 b, const WorldShape& box);

}  // namespace td::overlap
