#pragma once
// Hands out spots where nothing stands: clear of every agent on the mesh (as they stood when
// the search was made) and of every spot taken from this search. The candidates lie on a
// triangular lattice fixed in the world, in rows across x; they are visited nearest first
// from a centre through a queue that holds, per row and side, the next spot outward, so the
// work is the spots handed out plus the occupied ones passed over. A side of a row ends at
// its first spot off the surface.

#include <functional>
#include <vector>

#include "engine/nav/NavSurface.h"
#include "engine/nav/PointGrid.h"
#include "engine/scene/Heap.h"

namespace td::nav {

// Discs across the ground (x, z, radius), in flat arrays.
struct Discs {
  std::vector<float> x, z, radius;
  void Add(float px, float pz, float r) {
    x.push_back(px);
    z.push_back(pz);
    radius.push_back(r);
  }
};

class FreeSpotSearch {
 public:
  // Free spots lie on a triangular lattice this much wider than two radii; the search gives up
  // beyond kMaxSpotDistance (units) from where it started.
  static constexpr float kSpotSpacing = 1.1f;
  static constexpr float kMaxSpotDistance = 400;
  // A free spot straight ahead counts as 1 + kAheadCost times as far as one behind: a crowd on
  // a narrow road grows mostly behind its leader, not into what lies ahead.
  static constexpr float kAheadCost = 7;

  // `occupied`: the agents standing on the surface; `maxRadius` [Limit: >= every radius asked
  // for and every occupied radius] sizes the grids.
  FreeSpotSearch(const NavSurface& surface, Discs occupied, float maxRadius);

  // True when a disc of `r` at (x, z) touches no occupied disc and no taken spot.
  bool Free(float x, float z, float r) const { return !taken_.Overlaps(x, z, r) && FreeOfAgents(x, z, r); }
  void Take(Vector3 spot, float r) { taken_.Add(spot.x, spot.z, r); }

  // Starts a walk from `from` for discs of `r`, nearest first, `towards` (a unit vector across
  // the ground, or zero) counting as eight times as far; unless the one in progress is for the
  // same radius and way and started close by: then the spots it passed are taken or off the
  // surface, and it goes on.
  void Begin(Vector3 from, float r, Vector3 towards);
  // The next free spot of the walk and its polygon; false when there is none within reach.
  bool Next(Vector3& spot, PolyRef& ref);

 private:
  struct Candidate {
    float metric;
    int row, column, step;  // step: +1 / -1 the side of the row; 0 opens the row
    bool operator>(const Candidate& o) const { return metric > o.metric; }
  };

  bool FreeOfAgents(float x, float z, float r) const;
  float Metric(float x, float z) const;
  float RowZ(int row) const { return static_cast<float>(row) * rowStep_; }
  float ColumnX(int row, int column) const {
    return (static_cast<float>(column) + ((row & 1) ? 0.5f : 0.0f)) * spacing_;
  }
  void Push(int row, int column, int step);

  const NavSurface& surface_;
  Discs occupied_;
  PointGrid occupiedGrid_;
  PointHash taken_;
  // The walk in progress.
  Vector3 center_, ahead_;
  float radius_ = 0, spacing_ = 1, rowStep_ = 1;
  int centerRow_ = 0;
  bool started_ = false;
  Heap<Candidate, std::greater<Candidate>> queue_;
  PolyRef lastRef_ = 0;
  float lastY_ = 0;
};

}  // namespace td::nav
