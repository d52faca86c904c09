/*
 * Turns a collider's local description and its object's matrix into a world shape with a bounding
 * box, then decides whether two such shapes overlap. Box, Sphere and Capsule build the shapes;
 * Overlap compares the bounding boxes first and then picks one exact test by the kinds of the two
 * shapes. Round shapes are compared by squared distance against radii, boxes by searching for a
 * separating axis. Nothing is kept between calls.
 */
#include "engine/physics/Overlap.h"

#include <algorithm>
#include <cmath>

namespace td::overlap {

namespace {

Vector3 Column(const Matrix4x4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }

void SetBoundsOfSegment(WorldShape& s) {
  const Vector3 r{s.radius, s.radius, s.radius};
  s.min = Vector3{std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::min(s.a.z, s.b.z)} - r;
  s.max = Vector3{std::max(s.a.x, s.b.x), std::max(s.a.y, s.b.y), std::max(s.a.z, s.b.z)} + r;
}

float Comp(Vector3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

}  // namespace

// Scale is taken out of the matrix columns into the half extents, so the axes have unit length and
// the tests can use plain dot products.
WorldShape Box(const Matrix4x4& m, Vector3 center, Vector3 size) {
  WorldShape s;
  s.isBox = true;
  s.a = m.MultiplyPoint(center);
  float h[3];
  for (int i = 0; i < 3; ++i) {
    const Vector3 col = Column(m, i);
    const float len = col.magnitude();
    // A column scaled to zero has no direction; a world axis stands in for it, avoiding a division
    // by zero, and its half extent becomes 0.
    s.axis[i] = len > 0 ? col / len : Vector3{i == 0 ? 1.f : 0.f, i == 1 ? 1.f : 0.f, i == 2 ? 1.f : 0.f};
    h[i] = std::fabs(Comp(size, i)) * 0.5f * len;
  }
  s.half = {h[0], h[1], h[2]};
  // Each world extent sums what the three turned half extents reach along it: a unit-axis box with
  // halves 1, 1, 1 turned 45 degrees about y reaches about 1.41 in x and z.
  Vector3 extent;
  for (int i = 0; i < 3; ++i) {
    extent.x += std::fabs(s.axis[i].x) * h[i];
    extent.y += std::fabs(s.axis[i].y) * h[i];
    extent.z += std::fabs(s.axis[i].z) * h[i];
  }
  s.min = s.a - extent;
  s.max = s.a + extent;
  s.b = s.a;
  return s;
}

WorldShape Sphere(const Matrix4x4& m, Vector3 center, float radius) {
  WorldShape s;
  s.a = s.b = m.MultiplyPoint(center);
  // A sphere stays a sphere under uneven scale: scales 1, 2, 3 with radius 0.5 give 1.5.
  const float scale = std::max({Column(m, 0).magnitude(), Column(m, 1).magnitude(), Column(m, 2).magnitude()});
  s.radius = std::fabs(radius) * scale;
  SetBoundsOfSegment(s);
  return s;
}

WorldShape Capsule(const Matrix4x4& m, Vector3 center, float radius, float height, int direction) {
  WorldShape s;
  const int d = std::clamp(direction, 0, 2);
  const Vector3 axis = Column(m, d);
  const float axisScale = axis.magnitude();
  // The radius follows the larger scale of the two columns across the axis, while the height
  // follows the axis's own.
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != d) across = std::max(across, Column(m, i).magnitude());
  s.radius = std::fabs(radius) * across;
  // The height includes both round caps: height 2 and radius 0.5 unscaled leave 0.5 each way, and
  // a height below twice the radius leaves a sphere.
  const float halfSegment = std::max(0.f, std::fabs(height) * axisScale * 0.5f - s.radius);
  const Vector3 c = m.MultiplyPoint(center);
  const Vector3 unit = axisScale > 0 ? axis / axisScale : Vector3{};
  s.a = c - unit * halfSegment;
  s.b = c + unit * halfSegment;
  SetBoundsOfSegment(s);
  return s;
}

// Closest points of two segments (Ericson, Real-Time Collision Detection 5.1.9).
float SegmentSegmentDistanceSq(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
  constexpr float kEps = 1e-12f;
  const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
  float s = 0, t = 0;
  if (a <= kEps && e <= kEps) return r.sqrMagnitude();
  if (a <= kEps) {
    t = std::clamp(f / e, 0.f, 1.f);
  } else {
    const float c = Vector3::Dot(d1, r);
    if (e <= kEps) {
      s = std::clamp(-c / a, 0.f, 1.f);
    } else {
      const float b = Vector3::Dot(d1, d2);
      const float denom = a * e - b * b;
      // Parallel segments have no single closest pair, so s starts at 0 and t is fitted to it.
      s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
      t = (b * s + f) / e;
      // When t falls outside its segment it is held at that end, and s must be solved again for
      // that end point.
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.f, 1.f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.f, 1.f);
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).sqrMagnitude();
}

// The squared distance from p(t) = a + t (b - a) to the box is a convex piecewise quadratic
// in t whose pieces change where a coordinate crosses a face plane: minimise each piece.
float SegmentBoxDistanceSq(Vector3 a, Vector3 b, const WorldShape& box) {
  // Work in the box's own frame, where the segment is p + t d and the faces lie at plus and minus
  // h.
  float p[3], d[3], h[3] = {box.half.x, box.half.y, box.half.z};
  const Vector3 ra = a - box.a, rb = b - box.a;
  for (int i = 0; i < 3; ++i) {
    p[i] = Vector3::Dot(ra, box.axis[i]);
    d[i] = Vector3::Dot(rb, box.axis[i]) - p[i];
  }
  float cuts[8];
  int n = 0;
  cuts[n++] = 0;
  cuts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    // A coordinate that doesn't change crosses no face, and would divide by zero.
    if (d[i] == 0) continue;
    for (float face : {-h[i], h[i]}) {
      const float t = (face - p[i]) / d[i];
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i)  // at most eight cuts: insertion sort
    for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
  auto distanceAt = [&](float t) {
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
      const float x = p[i] + t * d[i];
      const float out = x < -h[i] ? x + h[i] : (x > h[i] ? x - h[i] : 0.f);
      sum += out * out;
    }
    return sum;
  };
  float best = distanceAt(0);
  for (int k = 0; k + 1 < n; ++k) {
    const float lo = cuts[k], hi = cuts[k + 1];
    if (hi <= lo) continue;
    // No coordinate crosses a face inside a piece, so its midpoint tells which faces the whole
    // piece lies beyond.
    const float mid = 0.5f * (lo + hi);
    float num = 0, den = 0;
    for (int i = 0; i < 3; ++i) {
      const float x = p[i] + mid * d[i];
      if (x < -h[i]) {
        num += d[i] * (p[i] + h[i]);
        den += d[i] * d[i];
      } else if (x > h[i]) {
        num += d[i] * (p[i] - h[i]);
        den += d[i] * d[i];
      }
    }
    // The slope is zero at -num / den; with p = -3, d = 4, h = 1 on one axis the first piece gives
    // 8 / 16 = 0.5, where the face is reached. When den is 0 the distance is constant over the
    // piece.
    const float t = den > 0 ? std::clamp(-num / den, lo, hi) : lo;
    best = std::min({best, distanceAt(t), distanceAt(hi)});
  }
  return best;
}

namespace {

// Separating-axis test of two oriented boxes (Ericson 4.4.1).
bool BoxBox(const WorldShape& A, const WorldShape& B) {
  constexpr float kEps = 1e-6f;
  const float ea[3] = {A.half.x, A.half.y, A.half.z}, eb[3] = {B.half.x, B.half.y, B.half.z};
  float R[3][3], AbsR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = Vector3::Dot(A.axis[i], B.axis[j]);
      // The margin keeps nearly parallel edges, whose cross product is almost zero, from passing
      // for a separating axis through rounding.
      AbsR[i][j] = std::fabs(R[i][j]) + kEps;
    }
  const Vector3 tw = B.a - A.a;
  const float t[3] = {Vector3::Dot(tw, A.axis[0]), Vector3::Dot(tw, A.axis[1]), Vector3::Dot(tw, A.axis[2])};
  for (int i = 0; i < 3; ++i) {
    const float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
    if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + eb[j]) return false;
  }
  // The nine cross products of edges are left unnormalised: both sides of the comparison carry the
  // same length.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
      const float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
      if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

}  // namespace

// Both shapes need their bounds filled in, as the builders above do, since the early exit relies
// on them.
bool Overlap(const WorldShape& p, const WorldShape& q) {
  if (!BoundsOverlap(p, q)) return false;
  if (p.isBox && q.isBox) return BoxBox(p, q);
  if (p.isBox) return SegmentBoxDistanceSq(q.a, q.b, p) <= q.radius * q.radius;
  if (q.isBox) return SegmentBoxDistanceSq(p.a, p.b, q) <= p.radius * p.radius;
  const float r = p.radius + q.radius;
  return SegmentSegmentDistanceSq(p.a, p.b, q.a, q.b) <= r * r;
}

}  // namespace td::overlap
