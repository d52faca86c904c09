#pragma once
// The walkable surface as the crowd steering reads it: our own copy of a built mesh's polygons
// (outline, walls, the walkable tops they lie on), kept when the mesh is built, plus the two
// questions a mesh library answers (the nearest polygon, a move along the surface). The
// steering asks the library only where the copy cannot answer: a point outside the agent's
// polygon, a search for the polygon under a point.

#include <cstdint>
#include <vector>

#include "engine/scene/Math.h"

namespace td::nav {

// A polygon of the surface: 0 is none, else the polygon's index + 1.
using PolyRef = uint32_t;
constexpr int kMaxPolyVerts = 6;

struct Plane {
  Vector3 point;
  Vector3 normal{0, 1, 0};
  float HeightAt(float x, float z) const {
    return point.y - (normal.x * (x - point.x) + normal.z * (z - point.z)) / normal.y;
  }
};

struct SurfacePolygon {
  float x[kMaxPolyVerts], z[kMaxPolyVerts];
  // Edge k runs from vertex k to the next; a wall is an edge with no polygon beyond it.
  bool wall[kMaxPolyVerts] = {};
  float winding = 1;  // the sign of the cross products of the points inside
  int count = 0;
  Plane plane;
  // A polygon over more than one walkable top (the road running into a ramp) has them all in
  // the surface's tops, firstTop on; a point takes the highest top whose box it lies over.
  uint32_t firstTop = 0, topCount = 0;

  // The wall that (px, pz) lies more than a millimetre beyond (off the surface there; an agent
  // slid along a wall stands on it, give or take the rounding), or -1.
  int WallBeyond(float px, float pz) const;
  // The unit direction of edge k.
  void EdgeDirection(int k, float& dx, float& dz) const;
  // Convex and wound consistently: inside means on one side of every edge.
  bool Contains(float px, float pz) const;
  // Inside and on no edge: no other polygon of a single-layer mesh holds the point.
  bool ContainsStrictly(float px, float pz) const;
};

// One walkable top under a polygon, with the box it is the top of.
struct SurfaceTop {
  Plane plane;
  Matrix4x4 toLocal;
  Vector3 center, half;
};

class NavSurface {
 public:
  // How far above or below the surface a point may be to count as on it.
  static constexpr float kPlacementHeight = 3.0f;

  virtual ~NavSurface() = default;

  // Filled by the mesh library's adapter when it builds the mesh; polygon k has ref k + 1.
  std::vector<SurfacePolygon> polygons;
  std::vector<SurfaceTop> tops;
  // How far above or below a polygon's top a point strictly inside it may be and still be one
  // the library's nearest-polygon search surely answers with that polygon and the point itself
  // (set by the adapter from what its search treats as standing on a polygon; 0: never).
  float sureOver = 0;

  const SurfacePolygon* Info(PolyRef ref) const {
    return ref == 0 || ref > polygons.size() ? nullptr : &polygons[ref - 1];
  }
  // The height of the walkable surface at (x, z) inside the polygon.
  float SurfaceHeight(const SurfacePolygon& info, float x, float z) const;
  float HeightAt(PolyRef ref, float x, float z, float fallback) const;
  // The nearest point of the surface within `reach` across and `height` up or down of `p`.
  bool Nearest(Vector3 p, float reach, float height, PolyRef& ref, Vector3& hit) const;
  // Nearest's answer without asking the library, where polygon `hint` surely is the answer
  // (see sureOver); false, and nothing changed, where it may not be. Agents placed one after
  // the other side by side mostly stand on the polygon of the one before.
  bool NearestFrom(PolyRef hint, Vector3 p, PolyRef& ref, Vector3& hit) const;
  // True when (x, z) lies inside a polygon of the mesh near height y: `ref` and `y` become
  // that polygon and the surface's height there. The polygon of the previous question is tried
  // first, so a run of questions along the road mostly costs an inside test each.
  bool OnSurface(float x, float z, float& y, PolyRef& ref) const;

  // True when `p` lies over the box (centre and half size in its own space) across the ground.
  static bool OverBox(const Matrix4x4& toLocal, Vector3 center, Vector3 half, Vector3 p);

  // ---- answered by the mesh library ----
  // The polygon nearest to `center` within the box of half size `extents`, and the nearest
  // point on it; false when none is there.
  virtual bool FindNearestPolygon(const float center[3], const float extents[3], PolyRef& ref,
                                  float nearest[3]) const = 0;
  // Moves from `start` (on polygon `from`) toward `end` along the surface, sliding along
  // walls: the point reached and its polygon; false when the library could not.
  virtual bool MoveAlongSurface(PolyRef from, const float start[3], const float end[3], float result[3],
                                PolyRef& reached) const = 0;
};

}  // namespace td::nav
