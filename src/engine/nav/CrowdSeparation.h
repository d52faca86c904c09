#pragma once
// Keeping the crowd's agents apart, over a uniform grid of their start positions (stages 2 to 4
// of the steering's frame, see CrowdSteering.h):
//  - a grid wide enough that a pair closing in within this frame sits in neighbouring cells;
//    the agents' figures are copied out in the grid's order, so that neighbours are read from
//    neighbouring memory;
//  - keep apart: toward each neighbour an agent closes at most half the gap this frame; each
//    agent changes only its own velocity, so the order does not matter;
//  - overlap correction: up to three passes over the close pairs, each pushing what still
//    overlaps apart, stopping after a pass that parted nobody; an agent against a wall of the
//    surface gives way only along the wall.
// Agents are named by their index in the caller's arrays; places are their order in the grid.

#include <cstdint>
#include <vector>

#include "engine/nav/NavSurface.h"
#include "engine/nav/PointGrid.h"

namespace td::nav {

class CrowdSeparation {
 public:
  // Neighbour work is bounded: an agent looks at no more than this many agents around it, so a
  // crowd stacked on one spot costs no more per agent than a spread one.
  static constexpr int kMaxNeighbours = 32;
  // Overlap correction passes at most.
  static constexpr int kCorrectionPasses = 3;

  // The agents `active` (indices into the other arrays) at their start positions (sx, sz), of
  // radius `rad` [Limit: > 0] units, `resting` ones steering nowhere; `maxRadius` is the largest
  // radius and `maxStep` the longest step (units) any of them may take this frame.
  void Build(const std::vector<uint32_t>& active, const float* sx, const float* sz, const float* rad,
             const uint8_t* resting, float maxRadius, float maxStep);
  // Limits each moving agent's velocity (vx, vz, by agent index, units per second) so that it
  // closes at most half the gap to each neighbour in `dt` [Limit: > 0] seconds; then every
  // place's corrected position is its start plus that velocity's step.
  void KeepApart(float* vx, float* vz, float dt);
  // Parts what still overlaps at the corrected positions. `surface` (may be null) and `poly`
  // (by agent index) give the walls.
  void CorrectOverlaps(const NavSurface* surface, const PolyRef* poly);

  uint32_t size() const { return static_cast<uint32_t>(gi_.size()); }
  uint32_t agentAt(uint32_t e) const { return gi_[e]; }
  bool restingAt(uint32_t e) const { return gRest_[e] != 0; }
  float correctedX(uint32_t e) const { return gcx_[e]; }
  float correctedZ(uint32_t e) const { return gcz_[e]; }

 private:
  struct ClosePair {
    uint32_t e, f;
  };
  void Sidestep(float* vx, float* vz, uint32_t i, float nx, float nz, float toward);
  bool Correct(uint32_t e, uint32_t f);
  void Part(uint32_t e, uint32_t f, float dx, float dz, float d2, float reach);
  bool AlongWall(uint32_t e, float& pushX, float& pushZ) const;

  float reachMargin_ = 0;
  PointGrid grid_;
  // By place: agent index, start position, radius, resting, and the position being corrected.
  std::vector<uint32_t> gi_;
  std::vector<float> gx_, gz_, gr_, gcx_, gcz_;
  std::vector<uint8_t> gRest_;
  // The pairs of places the overlap correction looks at, in its order.
  std::vector<ClosePair> closePairs_;
  // By place: one past when it was last pushed, counting the pairs looked at over every pass
  // (pass x pairs + pair); `now_` is the pair being looked at.
  std::vector<uint32_t> movedAt_;
  uint32_t now_ = 0;
  // The walls of the pass in progress.
  const NavSurface* surface_ = nullptr;
  const PolyRef* poly_ = nullptr;
};

}  // namespace td::nav
