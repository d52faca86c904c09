#include "engine/nav/CrowdSeparation.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Trig.h"

namespace td::nav {

namespace {

// Neighbours closer than their radii plus the margin stop approaching each other; the grid's
// cells are kGridMargin (units) wider than two radii so that a pair that closes in within one
// frame is still found in neighbouring cells.
constexpr float kGridMargin = 0.2f;
// A later overlap pass asks whether a pair's agents moved only while the pairs outnumber those
// parted in the pass before by more than this.
constexpr uint32_t kFewMovedFactor = 32;
// Overlapping agents are parted this much beyond touching (a factor of the two radii).
constexpr float kPartSlack = 1.05f;

}  // namespace

// 2. A grid of the start positions, wide enough that a pair closing in within this frame sits
//    in neighbouring cells; the agents' figures are copied out in the grid's order, so that
//    neighbours are read from neighbouring memory.
void CrowdSeparation::Build(const std::vector<uint32_t>& active, const float* sx, const float* sz, const float* rad,
                            const uint8_t* resting, float maxRadius, float maxStep) {
  const uint32_t m = static_cast<uint32_t>(active.size());
  reachMargin_ = std::max(kGridMargin, 2 * maxStep);
  grid_.Build(
      m, [&](uint32_t k) { return sx[active[k]]; }, [&](uint32_t k) { return sz[active[k]]; },
      2 * maxRadius + reachMargin_);
  gi_.resize(m);
  gx_.resize(m);
  gz_.resize(m);
  gr_.resize(m);
  gcx_.resize(m);
  gcz_.resize(m);
  gRest_.resize(m);
  for (uint32_t e = 0; e < m; ++e) {
    const uint32_t i = active[grid_.entry(e)];
    gi_[e] = i;
    gx_[e] = sx[i];
    gz_[e] = sz[i];
    gr_[e] = rad[i];
    gRest_[e] = resting[i];
  }
}

// 3. No agent moves into another: toward each neighbour an agent may close at most half the
//    gap between them this frame (the neighbour may take the other half). Each agent changes
//    only its own velocity, from the start positions, so the order does not matter, no
//    pressure is handed on through a crowd, and a big crowd never compresses.
void CrowdSeparation::KeepApart(float* vx, float* vz, float dt) {
  struct Neighbour {
    float nx, nz;   // unit vector toward it
    float allowed;  // units per second the agent may close in on it
  };
  Neighbour near[kMaxNeighbours];
  // The offsets of the places within reach, as the scan found them.
  float closeX[kMaxNeighbours], closeZ[kMaxNeighbours], closeD2[kMaxNeighbours], closeReach[kMaxNeighbours];
  const uint32_t m = static_cast<uint32_t>(gi_.size());
  const float reachMargin = reachMargin_;
  for (uint32_t e = 0; e < m; ++e) {
    if (gRest_[e]) continue;
    const uint32_t i = gi_[e];
    const float x = gx_[e], z = gz_[e], r = gr_[e];
    // The places within reach first, without a branch on each (which way it goes is anybody's
    // guess), then their figures.
    int seen = 0, count = 0;
    grid_.ForNearPlaces(x, z, [&](uint32_t f) {
      if (f == e) return true;
      const float nx = gx_[f] - x, nz = gz_[f] - z;
      const float d2 = nx * nx + nz * nz, reach = r + gr_[f];
      closeX[count] = nx;
      closeZ[count] = nz;
      closeD2[count] = d2;
      closeReach[count] = reach;
      count += (d2 < (reach + reachMargin) * (reach + reachMargin)) & (d2 > 1e-10f);
      return ++seen < kMaxNeighbours;
    });
    for (int k = 0; k < count; ++k) {
      const float d = std::sqrt(closeD2[k]);
      near[k] = {closeX[k] / d, closeZ[k] / d, std::max(0.0f, d - closeReach[k]) * 0.5f / dt};
    }
    for (int k = 0; k < count; ++k) {
      const float toward = vx[i] * near[k].nx + vz[i] * near[k].nz;
      if (toward > near[k].allowed) Sidestep(vx, vz, i, near[k].nx, near[k].nz, toward - near[k].allowed);
    }
    // A sidestep may head for a neighbour already looked at: once more, without sidesteps.
    for (int k = 0; k < count; ++k) {
      const float excess = vx[i] * near[k].nx + vz[i] * near[k].nz - near[k].allowed;
      if (excess > 0) {
        vx[i] -= near[k].nx * excess;
        vz[i] -= near[k].nz * excess;
      }
    }
    // Taking out the motion toward one neighbour adds motion toward one on the other side:
    // what is still too fast toward any of them is slowed as a whole, which keeps every one of
    // the limits at once.
    float scale = 1;
    for (int k = 0; k < count; ++k) {
      const float toward = vx[i] * near[k].nx + vz[i] * near[k].nz;
      if (toward > near[k].allowed) scale = std::min(scale, near[k].allowed / toward);
    }
    vx[i] *= scale;
    vz[i] *= scale;
  }
  for (uint32_t e = 0; e < m; ++e) {
    gcx_[e] = gx_[e] + vx[gi_[e]] * dt;
    gcz_[e] = gz_[e] + vz[gi_[e]] * dt;
  }
}

// 4. Overlap correction: what still overlaps (agents placed on one another, sidesteps, a turn
//    of the carrying parent) is pushed apart, each pair by half the overlap, positions updated
//    in place. Up to three passes: a push can move an agent into a third one that an earlier
//    pass had already settled; a pass that parted nobody leaves nothing for the next. Every
//    close pair is looked at once a pass, but for two resting agents: they were parted when
//    they came to rest. The grid is that of the start positions, so every pass looks at the
//    same pairs in the same order: the first one notes them for the others. A later pass
//    passes over a pair neither of whose agents moved since it was last looked at: it was
//    apart then and is now (of tens of thousands of pairs, a few hundred are parted).
void CrowdSeparation::CorrectOverlaps(const NavSurface* surface, const PolyRef* poly) {
  surface_ = surface;
  poly_ = poly;
  const uint32_t m = static_cast<uint32_t>(gi_.size());
  closePairs_.clear();
  movedAt_.assign(m, 0);
  int parted = 0;
  for (uint32_t e = 0; e < m; ++e) {
    int seen = 0;
    grid_.ForLaterNearPlaces(e, [&](uint32_t f) {
      if (!gRest_[e] || !gRest_[f]) {
        now_ = static_cast<uint32_t>(closePairs_.size());
        closePairs_.push_back({e, f});
        parted += Correct(e, f);
      }
      return ++seen < kMaxNeighbours;
    });
  }
  const uint32_t n = static_cast<uint32_t>(closePairs_.size());
  for (int pass = 1; pass < kCorrectionPasses && parted > 0; ++pass) {
    // Where many were parted (a fight) most pairs have a moved agent: asking first costs more
    // than it saves.
    const bool fewMoved = static_cast<uint32_t>(parted) * kFewMovedFactor < n;
    parted = 0;
    const uint32_t passStart = static_cast<uint32_t>(pass) * n;
    for (uint32_t j = 0; j < n; ++j) {
      const ClosePair& p = closePairs_[j];
      if (fewMoved && std::max(movedAt_[p.e], movedAt_[p.f]) <= passStart - n + j) continue;  // unmoved since
      now_ = passStart + j;
      parted += Correct(p.e, p.f);
    }
  }
}

// Removes `toward` units per second of agent i's velocity along the unit vector (nx, nz)
// towards a neighbour. An agent heading almost straight at its neighbour would be left with
// nothing and wait behind it for ever (members queued on one line would stay on it): that one
// turns half of it into a sidestep, to a side fixed by its index.
void CrowdSeparation::Sidestep(float* vx, float* vz, uint32_t i, float nx, float nz, float toward) {
  vx[i] -= nx * toward;
  vz[i] -= nz * toward;
  const float sideways = std::fabs(nx * vz[i] - nz * vx[i]);
  if (sideways > 0.2f * toward) return;
  const float side = (i & 1u) ? 0.5f : -0.5f;
  vx[i] -= nz * side * toward;
  vz[i] += nx * side * toward;
}

// Parts the agents at grid places e and f if they overlap; true if it did. Most close pairs do
// not overlap: that answer is kept small enough to be worked out where it is asked.
bool CrowdSeparation::Correct(uint32_t e, uint32_t f) {
  const float dx = gcx_[f] - gcx_[e], dz = gcz_[f] - gcz_[e];
  const float reach = gr_[e] + gr_[f];
  const float d2 = dx * dx + dz * dz;
  if (d2 >= reach * reach) return false;
  Part(e, f, dx, dz, d2, reach);
  return true;
}

// Pushes apart the overlapping agents at grid places e and f, (dx, dz) from e to f.
void CrowdSeparation::Part(uint32_t e, uint32_t f, float dx, float dz, float d2, float reach) {
  float d = std::sqrt(d2);
  if (d < 1e-5f) {
    // Two agents on one spot: part them along a direction fixed by their slots.
    const float angle = static_cast<float>((gi_[e] * 7919u + gi_[f] * 104729u) % 6283u) * 0.001f;
    dx = math::Cos(angle);
    dz = math::Sin(angle);
  } else {
    dx /= d;
    dz /= d;
  }
  // An agent against a wall of the surface gives way only along the wall; the other takes the
  // rest of the push (were both pushed, the surface constraint would put the first back onto
  // the other). A little beyond touching: a pair squeezed from both sides keeps some room to
  // give.
  const float overlap = reach * kPartSlack - d;
  float ex = -dx * overlap * 0.5f, ez = -dz * overlap * 0.5f;
  float fx = dx * overlap * 0.5f, fz = dz * overlap * 0.5f;
  if (AlongWall(e, ex, ez)) {
    fx = dx * overlap + ex;
    fz = dz * overlap + ez;
  } else if (AlongWall(f, fx, fz)) {
    ex = -dx * overlap + fx;
    ez = -dz * overlap + fz;
  }
  gcx_[e] += ex;
  gcz_[e] += ez;
  gcx_[f] += fx;
  gcz_[f] += fz;
  movedAt_[e] = movedAt_[f] = now_ + 1;
}

// When the agent at grid place e pushed by (pushX, pushZ) would go beyond a wall, keeps only
// the part of the push along that wall and says so.
bool CrowdSeparation::AlongWall(uint32_t e, float& pushX, float& pushZ) const {
  const SurfacePolygon* info = surface_ ? surface_->Info(poly_[gi_[e]]) : nullptr;
  const int wall = info ? info->WallBeyond(gcx_[e] + pushX, gcz_[e] + pushZ) : -1;
  if (wall < 0) return false;
  float wx, wz;
  info->EdgeDirection(wall, wx, wz);
  const float along = pushX * wx + pushZ * wz;
  pushX = wx * along;
  pushZ = wz * along;
  return true;
}

}  // namespace td::nav
