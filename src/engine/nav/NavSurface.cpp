/*
 * Answers height and containment questions from the stored polygons and tops, turning to
 * FindNearestPolygon only where a query needs a search. Nearest always searches, NearestFrom never
 * does, and OnSurface first tries the polygon its caller passes in. Heights come from
 * SurfaceHeight whenever the polygon is known, so a quick answer and a searched one agree for the
 * same polygon. The queries change nothing but their output arguments.
 */
#include "engine/nav/NavSurface.h"

#include <cmath>

namespace td::nav {

namespace {
// A point this close to a box's outline across the ground is over the box.
constexpr float kOutlineSlack = 0.01f;
}  // namespace

int SurfacePolygon::WallBeyond(float px, float pz) const {
  for (int i = 0, j = count - 1; i < count; j = i++) {
    if (!wall[j]) continue;
    const float ex = x[i] - x[j], ez = z[i] - z[j];
    const float cross = ex * (pz - z[j]) - ez * (px - x[j]);
    // The cross product is the distance from the edge times its length, so scaling the tolerance
    // by the length saves a division: for an edge of length 2 the limit is -0.002, still one
    // millimetre.
    if (cross * winding < -1e-3f * std::sqrt(ex * ex + ez * ez)) return j;
  }
  return -1;
}

void SurfacePolygon::EdgeDirection(int k, float& dx, float& dz) const {
  const int next = (k + 1) % count;
  dx = x[next] - x[k];
  dz = z[next] - z[k];
  const float length = std::sqrt(dx * dx + dz * dz);
  if (length > 0) {
    dx /= length;
    dz /= length;
  }
}

bool SurfacePolygon::Contains(float px, float pz) const {
  bool pos = false, neg = false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const float cross = (x[i] - x[j]) * (pz - z[j]) - (z[i] - z[j]) * (px - x[j]);
    // A point on an edge gives zero and sets neither flag, so the outline counts as inside for
    // either winding.
    pos |= cross > 0;
    neg |= cross < 0;
    if (pos && neg) return false;
  }
  return true;
}

bool SurfacePolygon::ContainsStrictly(float px, float pz) const {
  // Without edges the loop would reject nothing and accept every point.
  if (count < 3) return false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const float cross = (x[i] - x[j]) * (pz - z[j]) - (z[i] - z[j]) * (px - x[j]);
    if (!(cross * winding > 0)) return false;
  }
  return true;
}

bool NavSurface::OverBox(const Matrix4x4& toLocal, Vector3 center, Vector3 half, Vector3 p) {
  const Vector3 local = toLocal.MultiplyPoint(p) - center;
  return std::fabs(local.x) <= half.x + kOutlineSlack && std::fabs(local.z) <= half.z + kOutlineSlack;
}

float NavSurface::SurfaceHeight(const SurfacePolygon& info, float x, float z) const {
  if (info.topCount == 0) return info.plane.HeightAt(x, z);
  float best = -1e30f;
  for (uint32_t k = 0; k < info.topCount; ++k) {
    const SurfaceTop& top = tops[info.firstTop + k];
    const float y = top.plane.HeightAt(x, z);
    // The point is tested at this top's own height, because in a tilted box the height shifts
    // local x and z.
    if (y > best && OverBox(top.toLocal, top.center, top.half, {x, y, z})) best = y;
  }
  return best > -1e30f ? best : info.plane.HeightAt(x, z);
}

float NavSurface::HeightAt(PolyRef ref, float x, float z, float fallback) const {
  const SurfacePolygon* info = Info(ref);
  return info ? SurfaceHeight(*info, x, z) : fallback;
}

bool NavSurface::Nearest(Vector3 p, float reach, float height, PolyRef& ref, Vector3& hit) const {
  const float center[3] = {p.x, p.y, p.z};
  const float extents[3] = {reach, height, reach};
  float nearest[3];
  ref = 0;
  if (!FindNearestPolygon(center, extents, ref, nearest)) return false;
  // Inside the polygon the nearest point is the point itself; the library's detail mesh would
  // nudge it by a voxel's rounding.
  const SurfacePolygon* info = Info(ref);
  if (info && info->Contains(p.x, p.z)) {
    nearest[0] = p.x;
    nearest[2] = p.z;
  }
  hit = {nearest[0], HeightAt(ref, nearest[0], nearest[2], nearest[1]), nearest[2]};
  return true;
}

bool NavSurface::NearestFrom(PolyRef hint, Vector3 p, PolyRef& ref, Vector3& hit) const {
  const SurfacePolygon* info = Info(hint);
  if (!info || !info->ContainsStrictly(p.x, p.z)) return false;
  const float y = SurfaceHeight(*info, p.x, p.z);
  // The negated comparison refuses a NaN height too.
  if (!(std::fabs(p.y - y) <= sureOver)) return false;
  ref = hint;
  hit = {p.x, y, p.z};
  return true;
}

bool NavSurface::OnSurface(float x, float z, float& y, PolyRef& ref) const {
  if (const SurfacePolygon* info = Info(ref); info && info->Contains(x, z)) {
    y = SurfaceHeight(*info, x, z);
    return true;
  }
  const float center[3] = {x, y, z};
  const float extents[3] = {0.05f, kPlacementHeight, 0.05f};
  float nearest[3];
  PolyRef found = 0;
  if (!FindNearestPolygon(center, extents, found, nearest)) return false;
  const SurfacePolygon* info = Info(found);
  // The search box also catches a polygon just beside the point; ref and y stay untouched then.
  if (!info || !info->Contains(x, z)) return false;
  ref = found;
  y = SurfaceHeight(*info, x, z);
  return true;
}

}  // namespace td::nav
