/*
 * Walks lattice points outward from a centre and yields those on the surface that no disc
 * overlaps. Begin seeds the queue with the row nearest the centre; Next pops the lowest metric,
 * which either opens a row or tests one spot, and pushes what follows it. Next reserves nothing:
 * the caller has to Take a spot before later checks can see it.
 */
#include "engine/nav/FreeSpotSearch.h"

#include <algorithm>
#include <cmath>

namespace td::nav {

FreeSpotSearch::FreeSpotSearch(const NavSurface& surface, Discs occupied, float maxRadius)
    : surface_(surface), occupied_(std::move(occupied)), taken_(2 * maxRadius) {
  occupiedGrid_.Build(
      static_cast<uint32_t>(occupied_.x.size()), [&](uint32_t k) { return occupied_.x[k]; },
      [&](uint32_t k) { return occupied_.z[k]; }, 2 * maxRadius);
}

// `r` is at most the largest radius, so the grids' cells hold every disc it could touch.
bool FreeSpotSearch::FreeOfAgents(float x, float z, float r) const {
  bool free = true;
  occupiedGrid_.ForNear(x, z, [&](uint32_t k) {
    const float dx = occupied_.x[k] - x, dz = occupied_.z[k] - z, reach = occupied_.radius[k] + r;
    // Discs that exactly touch count as free; the first overlap returns false and ends the visit.
    free = dx * dx + dz * dz >= reach * reach;
    return free;
  });
  return free;
}

float FreeSpotSearch::Metric(float x, float z) const {
  const float dx = x - center_.x, dz = z - center_.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  if (length <= 0) return 0;
  const float forward = (dx * ahead_.x + dz * ahead_.z) / length;
  return length * (1 + kAheadCost * std::max(0.0f, forward));
}

void FreeSpotSearch::Push(int row, int column, int step) {
  // A row is queued at its distance in z, which no spot in it can undercut, so it opens before its
  // spots are due.
  const float m = step == 0 ? std::fabs(RowZ(row) - center_.z) : Metric(ColumnX(row, column), RowZ(row));
  queue_.push({m, row, column, step});
}

void FreeSpotSearch::Begin(Vector3 from, float r, Vector3 towards) {
  const float dx = from.x - center_.x, dz = from.z - center_.z;
  // Going on keeps the old centre, so metrics already queued stay comparable.
  if (started_ && r == radius_ && dx * dx + dz * dz < spacing_ * spacing_ && towards == ahead_) return;
  started_ = true;
  center_ = from;
  ahead_ = towards;
  radius_ = r;
  spacing_ = 2 * r * kSpotSpacing;
  rowStep_ = spacing_ * 0.8660254f;
  queue_.clear();
  centerRow_ = static_cast<int>(std::lround(from.z / rowStep_));
  Push(centerRow_, 0, 0);
  lastRef_ = 0;
  lastY_ = from.y;
}

bool FreeSpotSearch::Next(Vector3& spot, PolyRef& ref) {
  while (!queue_.empty()) {
    const Candidate c = queue_.top();
    if (c.metric > kMaxSpotDistance) return false;
    queue_.pop();
    if (c.step == 0) {
      // With spacing 0.55 and centre x 1.3, an odd row gives 1.86, rounded to 2: one side starts
      // at column 2, the other at 1, so none repeats.
      const int nearest = static_cast<int>(std::lround(center_.x / spacing_ - ((c.row & 1) ? 0.5f : 0.0f)));
      Push(c.row, nearest, +1);
      Push(c.row, nearest - 1, -1);
      if (c.row >= centerRow_) Push(c.row + 1, 0, 0);
      if (c.row <= centerRow_) Push(c.row - 1, 0, 0);
      continue;
    }
    const float x = ColumnX(c.row, c.column), z = RowZ(c.row);
    float y = lastY_;
    PolyRef at = lastRef_;
    if (!surface_.OnSurface(x, z, y, at)) continue;  // this side of the row ends here
    lastRef_ = at;
    lastY_ = y;
    // Queued before the disc test, so an occupied spot does not end its side.
    Push(c.row, c.column + c.step, c.step);
    if (!Free(x, z, radius_)) continue;
    spot = {x, y, z};
    ref = at;
    return true;
  }
  return false;
}

}  // namespace td::nav
