#pragma once
// Two grids of points across the ground (x, z) for the navigation service:
//  - PointGrid, dense over the points' bounding rectangle and filled by counting: rebuilt
//    whole when the points move (the agents, once a frame); no hashing, and the points come
//    out ordered by cell, x fastest, so neighbours sit close together in memory;
//  - PointHash, sparse and growing one point at a time (the spots handed out while placing).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace td::nav {

class PointGrid {
 public:
  // Points 0 … count − 1 at (xOf(k), zOf(k)). Points spread far apart would need a huge grid:
  // the cells grow so that there are never more than about four per point.
  template <class X, class Z>
  void Build(uint32_t count, X&& xOf, Z&& zOf, float cellSize) {
    float minX = 1e30f, minZ = 1e30f, maxX = -1e30f, maxZ = -1e30f;
    for (uint32_t k = 0; k < count; ++k) {
      minX = std::min(minX, xOf(k));
      maxX = std::max(maxX, xOf(k));
      minZ = std::min(minZ, zOf(k));
      maxZ = std::max(maxZ, zOf(k));
    }
    if (count == 0) minX = minZ = maxX = maxZ = 0;
    const float area = (maxX - minX + cellSize) * (maxZ - minZ + cellSize);
    const float cap = 4.0f * static_cast<float>(count) + 4096.0f;
    if (area / (cellSize * cellSize) > cap) cellSize = std::sqrt(area / cap);
    cell_ = cellSize;
    minX_ = minX;
    minZ_ = minZ;
    nx_ = static_cast<int>((maxX - minX) / cellSize) + 1;
    nz_ = static_cast<int>((maxZ - minZ) / cellSize) + 1;
    const size_t cells = static_cast<size_t>(nx_) * static_cast<size_t>(nz_);
    start_.assign(cells + 1, 0);
    cellOf_.resize(count);
    entries_.resize(count);
    for (uint32_t k = 0; k < count; ++k) {
      cellOf_[k] = CellIndex(xOf(k), zOf(k));
      ++start_[cellOf_[k] + 1];
    }
    for (size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
    fill_.assign(start_.begin(), start_.end() - 1);
    for (uint32_t k = 0; k < count; ++k) entries_[fill_[cellOf_[k]]++] = k;
  }

  float cell() const { return cell_; }
  uint32_t size() const { return static_cast<uint32_t>(entries_.size()); }
  // The points in cell order.
  uint32_t entry(uint32_t e) const { return entries_[e]; }

  // The places (in cell order) of every point in the cell of (x, z) and the eight around it,
  // until `visit` returns false.
  template <class Visit>
  void ForNearPlaces(float x, float z, Visit&& visit) const {
    const int gx = static_cast<int>(std::floor((x - minX_) / cell_));
    const int gz = static_cast<int>(std::floor((z - minZ_) / cell_));
    const int x0 = std::max(0, gx - 1), x1 = std::min(nx_ - 1, gx + 1);
    if (x0 > x1) return;
    // The cells of one row follow each other in the entries: one run per row.
    for (int cz = std::max(0, gz - 1); cz <= std::min(nz_ - 1, gz + 1); ++cz) {
      const uint32_t row = static_cast<uint32_t>(cz * nx_);
      for (uint32_t e = start_[row + static_cast<uint32_t>(x0)], end = start_[row + static_cast<uint32_t>(x1) + 1]; e < end; ++e)
        if (!visit(e)) return;
    }
  }

  // The places after place e in its own cell, then those of the four cells ahead of it (the
  // other four meet it from their side): every close pair once, until `visit` returns false.
  template <class Visit>
  void ForLaterNearPlaces(uint32_t e, Visit&& visit) const {
    static constexpr int kAhead[4][2] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}};
    const uint32_t own = cellOf_[entries_[e]];
    for (uint32_t f = e + 1; f < start_[own + 1]; ++f)
      if (!visit(f)) return;
    const int gx = static_cast<int>(own % static_cast<uint32_t>(nx_));
    const int gz = static_cast<int>(own / static_cast<uint32_t>(nx_));
    for (const auto& o : kAhead) {
      const int x = gx + o[0], z = gz + o[1];
      if (x < 0 || x >= nx_ || z < 0 || z >= nz_) continue;
      const uint32_t c = static_cast<uint32_t>(z * nx_ + x);
      for (uint32_t f = start_[c]; f < start_[c + 1]; ++f)
        if (!visit(f)) return;
    }
  }

  // Every point in the cell of (x, z) and the eight around it, until `visit` returns false.
  template <class Visit>
  void ForNear(float x, float z, Visit&& visit) const {
    ForNearPlaces(x, z, [&](uint32_t e) { return visit(entries_[e]); });
  }

 private:
  uint32_t CellIndex(float x, float z) const {
    const int cx = std::clamp(static_cast<int>((x - minX_) / cell_), 0, nx_ - 1);
    const int cz = std::clamp(static_cast<int>((z - minZ_) / cell_), 0, nz_ - 1);
    return static_cast<uint32_t>(cz * nx_ + cx);
  }

  float cell_ = 1, minX_ = 0, minZ_ = 0;
  int nx_ = 1, nz_ = 1;
  std::vector<uint32_t> start_, entries_, cellOf_, fill_;
};

// Discs (x, z, radius) added one at a time, found again by position. A gate hands out
// thousands of spots in one frame and asks about nine cells for each candidate: the cells are
// an open-addressed table of lists threaded through one array of discs, so adding and asking
// allocate nothing but the two arrays' growth.
class PointHash {
 public:
  explicit PointHash(float cell) : cell_(cell) {}
  void Clear() {
    buckets_.clear();
    discs_.clear();
    used_ = 0;
  }
  void Add(float x, float z, float radius) {
    if (2 * (used_ + 1) > buckets_.size()) Grow();
    Bucket& b = buckets_[Slot(Key(Cell(x), Cell(z)))];
    if (b.head < 0) {
      b.key = Key(Cell(x), Cell(z));
      ++used_;
    }
    discs_.push_back({x, z, radius, b.head});
    b.head = static_cast<int32_t>(discs_.size() - 1);
  }
  // True when a disc of `radius` at (x, z) would come closer than the two radii to one added.
  // Radii are at most half a cell, so the eight cells around cover every candidate.
  bool Overlaps(float x, float z, float radius) const {
    if (used_ == 0) return false;
    const int64_t gx = Cell(x), gz = Cell(z);
    for (int64_t cz = gz - 1; cz <= gz + 1; ++cz)
      for (int64_t cx = gx - 1; cx <= gx + 1; ++cx)
        for (int32_t k = buckets_[Slot(Key(cx, cz))].head; k >= 0; k = discs_[static_cast<size_t>(k)].next) {
          const Disc& d = discs_[static_cast<size_t>(k)];
          const float dx = d.x - x, dz = d.z - z, reach = d.radius + radius;
          if (dx * dx + dz * dz < reach * reach) return true;
        }
    return false;
  }

 private:
  struct Disc {
    float x, z, radius;
    int32_t next;  // the disc added before it in its cell; -1: none
  };
  struct Bucket {
    uint64_t key = 0;
    int32_t head = -1;  // the cell's last disc; -1: an empty bucket
  };
  int64_t Cell(float v) const { return static_cast<int64_t>(std::floor(v / cell_)); }
  static uint64_t Key(int64_t x, int64_t z) {
    return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(z) & 0xffffffffu);
  }
  // The bucket of `key`, or the empty one where it would go (at most half the buckets are
  // used, so the probe ends).
  size_t Slot(uint64_t key) const {
    const size_t mask = buckets_.size() - 1;
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (buckets_[i].head >= 0 && buckets_[i].key != key) i = (i + 1) & mask;
    return i;
  }
  void Grow() {
    std::vector<Bucket> old(std::max<size_t>(64, 2 * buckets_.size()));
    old.swap(buckets_);
    for (const Bucket& b : old)
      if (b.head >= 0) buckets_[Slot(b.key)] = b;
  }

  float cell_;
  std::vector<Bucket> buckets_;  // a power of two of them, or none before the first disc
  std::vector<Disc> discs_;
  size_t used_ = 0;
};

}  // namespace td::nav
