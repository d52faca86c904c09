#include "engine/physics/ContactGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace td {

namespace {

// Cell size (world units): about a member's size, so that a crowd spreads over cells.
constexpr float kCell = 2.0f;
// A collider covering more cells than this (a fall plane under the whole track) is tested
// against the others directly instead of being copied into every cell.
constexpr int kMaxCellsPerCollider = 64;

int64_t CellOf(float v) { return static_cast<int64_t>(std::floor(v / kCell)); }

// Whether CellOf(v) is `k`, without the floor: v / kCell is exact but where v is subnormal, and
// there a negative v gives -0, cell 0; such a v is left to CellOf.
bool InCell(float v, int64_t k) {
  const float lo = kCell * static_cast<float>(k), hi = kCell * static_cast<float>(k + 1);
  return v >= lo && v < hi && (k != -1 || v < -1e-30f);
}

uint64_t CellKey(int64_t x, int64_t z) {
  return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(z) & 0xffffffffu);
}

// Orders the pairs by key. The pairs of a crowd in a fight run into thousands every step: a
// radix sort, eleven bits a pass over the bits that differ between the keys, costs a few passes
// over them where a comparison sort costs a dozen; a few pairs are sorted as usual. Pairs of
// one key are one pair found in several cells, so their order among themselves is no matter.
void SortByKey(std::vector<ContactGrid::Pair>& pairs, std::vector<ContactGrid::Pair>& scratch) {
  const size_t n = pairs.size();
  if (n < 256) {
    std::sort(pairs.begin(), pairs.end(), [](const ContactGrid::Pair& a, const ContactGrid::Pair& b) { return a.key < b.key; });
    return;
  }
  uint64_t someKey = 0, everyKey = ~uint64_t{0};
  for (const ContactGrid::Pair& p : pairs) {
    someKey |= p.key;
    everyKey &= p.key;
  }
  const uint64_t differing = someKey ^ everyKey;
  constexpr int kDigit = 11;
  constexpr uint64_t kMask = (uint64_t{1} << kDigit) - 1;
  scratch.resize(n);
  ContactGrid::Pair* from = pairs.data();
  ContactGrid::Pair* to = scratch.data();
  std::vector<size_t> start(kMask + 2);
  for (int shift = 0; shift < 64; shift += kDigit) {
    if (((differing >> shift) & kMask) == 0) continue;
    std::fill(start.begin(), start.end(), 0);
    for (size_t i = 0; i < n; ++i) ++start[((from[i].key >> shift) & kMask) + 1];
    for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (size_t i = 0; i < n; ++i) to[start[(from[i].key >> shift) & kMask]++] = from[i];
    std::swap(from, to);
  }
  if (from != pairs.data()) std::copy(from, from + n, pairs.data());
}

}  // namespace

// ---- registry ----

void ContactGrid::Add(Collider& c) {
  Record rec;
  rec.collider = &c;
  rec.transform = &c.transform();
  rec.id = nextId_++;
  records_.push_back(std::move(rec));
  shapes_.push_back(ColliderShape::Of(c));
  Contact contact;
  contact.body = c.attachedRigidbody();
  contact.object = &c.gameObject();
  contacts_.push_back(contact);
}

void ContactGrid::Remove(uint32_t slot) {
  removedIds_.push_back(records_[slot].id);
  Unlist(slot);
  const uint32_t last = static_cast<uint32_t>(records_.size()) - 1;
  if (slot != last) {
    Unlist(last);
    records_[slot] = std::move(records_.back());
    contacts_[slot] = contacts_.back();
    shapes_[slot] = shapes_.back();
    List(slot);
  }
  records_.pop_back();
  contacts_.pop_back();
  shapes_.pop_back();
}

void ContactGrid::Reshape(uint32_t slot) {
  shapes_[slot] = ColliderShape::Of(*records_[slot].collider);
  records_[slot].changed = true;
}

void ContactGrid::Relink(uint32_t slot) {
  contacts_[slot].body = records_[slot].collider->attachedRigidbody();
  records_[slot].changed = true;
}

// ---- the grid ----

// Enters the collider at `slot` into the cells of its recorded range (or the big list).
void ContactGrid::List(uint32_t slot) {
  Record& c = records_[slot];
  c.inGrid = true;
  c.listedAsTrigger = contacts_[slot].trigger;
  if (c.big) {
    (c.listedAsTrigger ? bigTriggers_ : bigOthers_).push_back(slot);
    return;
  }
  const bool keep = (c.x1 - c.x0 + 1) * (c.z1 - c.z0 + 1) <= kKeptCells;
  c.keptCells = 0;
  for (int64_t x = c.x0; x <= c.x1; ++x)
    for (int64_t z = c.z0; z <= c.z1; ++z) {
      Cell& cell = grid_[CellKey(x, z)];
      (c.listedAsTrigger ? cell.triggers : cell.others).push_back(slot);
      if (keep) c.cells[c.keptCells++] = &cell;
    }
}

void ContactGrid::Unlist(uint32_t slot) {
  Record& c = records_[slot];
  if (!c.inGrid) return;
  c.inGrid = false;
  auto drop = [slot](std::vector<uint32_t>& list) {
    auto it = std::find(list.begin(), list.end(), slot);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
  };
  if (c.big) {
    drop(c.listedAsTrigger ? bigTriggers_ : bigOthers_);
    return;
  }
  int k = 0;
  for (int64_t x = c.x0; x <= c.x1; ++x)
    for (int64_t z = c.z0; z <= c.z1; ++z) {
      Cell* cell = k < c.keptCells ? c.cells[k++] : nullptr;
      if (!cell) {
        auto it = grid_.find(CellKey(x, z));
        if (it == grid_.end()) continue;
        cell = &it->second;
      }
      drop(c.listedAsTrigger ? cell->triggers : cell->others);
      if (cell->triggers.empty() && cell->others.empty()) grid_.erase(CellKey(x, z));
    }
  c.keptCells = 0;
}

// Moves a collider whose world shape changed to the cells it covers now.
void ContactGrid::Relist(uint32_t slot) {
  Record& c = records_[slot];
  const Contact& contact = contacts_[slot];
  const overlap::WorldShape& w = contact.world;
  // Most moves stay within the cells the collider covers.
  if (c.inGrid && !c.big && contact.trigger == c.listedAsTrigger && InCell(w.min.x, c.x0) && InCell(w.max.x, c.x1) &&
      InCell(w.min.z, c.z0) && InCell(w.max.z, c.z1))
    return;
  const int64_t x0 = CellOf(contact.world.min.x), x1 = CellOf(contact.world.max.x);
  const int64_t z0 = CellOf(contact.world.min.z), z1 = CellOf(contact.world.max.z);
  const bool big = (x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCellsPerCollider;
  if (c.inGrid && contact.trigger == c.listedAsTrigger && big == c.big &&
      (big || (x0 == c.x0 && x1 == c.x1 && z0 == c.z0 && z1 == c.z1)))
    return;
  Unlist(slot);
  c.big = big;
  c.x0 = x0;
  c.x1 = x1;
  c.z0 = z0;
  c.z1 = z1;
  List(slot);
}

// ---- the pass ----

bool ContactGrid::MayPair(const Contact& p, const Contact& q) {
  if (!p.trigger && !q.trigger) return false;
  if (p.waiting || q.waiting) return false;
  if (!p.body && !q.body) return false;
  if (p.body == q.body) return false;  // two colliders of one body
  return p.object != q.object;
}

void ContactGrid::TestPair(uint32_t i, uint32_t j) {
  const Contact& pc = contacts_[i];
  const Contact& qc = contacts_[j];
  if (!overlap::BoundsOverlap(pc.world, qc.world) || !MayPair(pc, qc) || !overlap::Overlap(pc.world, qc.world)) return;
  const Record& p = records_[i];
  const Record& q = records_[j];
  const bool ordered = p.id < q.id;
  const uint64_t lo = ordered ? p.id : q.id, hi = ordered ? q.id : p.id;
  found_.push_back({(lo << 32) | hi, ordered ? p.collider : q.collider, ordered ? q.collider : p.collider});
}

void ContactGrid::UpdateShapes() {
  moved_.clear();
  // The members of a crowd share a parent: its matrix is computed once.
  const Transform* lastParent = nullptr;
  Matrix4x4 parentMatrix;
  for (uint32_t slot = 0; slot < records_.size(); ++slot) {
    Record& c = records_[slot];
    Contact& contact = contacts_[slot];
    const Transform& t = *c.transform;
    // Read rather than told: the physics step has just prepared every body, so the flag is at
    // hand, where telling the grid would cost a gate's members a call each as they are placed.
    const bool waiting = contact.body && contact.body->awaitingPlacement();
    if (!c.changed && waiting == contact.waiting && c.pose.Same(t)) continue;
    c.changed = false;
    contact.waiting = waiting;
    c.pose.Remember(t);
    const ColliderShape& local = shapes_[slot];
    contact.trigger = local.trigger;
    const Transform* parent = t.parent();
    if (parent && parent != lastParent) {
      lastParent = parent;
      parentMatrix = parent->localToWorldMatrix();
    }
    const Matrix4x4 m = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    contact.world = WorldShapeOf(local, parent ? parentMatrix * m : m);
    contact.movedStep = step_;
    moved_.push_back(slot);
    Relist(slot);
  }
}

// Tests the moved collider at `slot` against every collider it may touch.
void ContactGrid::TestAround(uint32_t slot) {
  const Record& c = records_[slot];
  if (c.big) {
    for (uint32_t other = 0; other < records_.size(); ++other) Consider(slot, other);
    return;
  }
  if (c.keptCells > 0) {
    for (int k = 0; k < c.keptCells; ++k) TestCell(slot, *c.cells[k]);
  } else {
    for (int64_t x = c.x0; x <= c.x1; ++x)
      for (int64_t z = c.z0; z <= c.z1; ++z) {
        const auto it = grid_.find(CellKey(x, z));
        if (it != grid_.end()) TestCell(slot, it->second);
      }
  }
  // The road's long slabs are big: a collider that is no trigger looks at the big triggers only.
  // Every moved member passes the few big triggers, mostly far from them: their bounds first.
  const overlap::WorldShape& world = contacts_[slot].world;
  for (uint32_t other : bigTriggers_)
    if (overlap::BoundsOverlap(world, contacts_[other].world)) Consider(slot, other);
  if (contacts_[slot].trigger)
    for (uint32_t other : bigOthers_) Consider(slot, other);
}

void ContactGrid::TestCell(uint32_t slot, const Cell& cell) {
  const overlap::WorldShape& world = contacts_[slot].world;
  for (uint32_t other : cell.triggers)
    if (overlap::BoundsOverlap(world, contacts_[other].world)) Consider(slot, other);
  if (contacts_[slot].trigger)
    for (uint32_t other : cell.others) Consider(slot, other);
}

// A pair of two moved colliders is tested from the one with the lower slot only.
void ContactGrid::Consider(uint32_t slot, uint32_t other) {
  if (other == slot || (other < slot && contacts_[other].movedStep == step_)) return;
  TestPair(slot, other);
}

bool ContactGrid::Unmoved(const Collider* c) const {
  return contacts_[static_cast<size_t>(c->slot_.value)].movedStep != step_;
}

void ContactGrid::FindOverlaps() {
  ++step_;
  UpdateShapes();
  found_.clear();
  for (uint32_t slot : moved_) TestAround(slot);
  // A pair sharing several cells was found once per cell.
  auto byKey = [](const Pair& a, const Pair& b) { return a.key < b.key; };
  SortByKey(found_, sortScratch_);
  found_.erase(std::unique(found_.begin(), found_.end(), [](const Pair& a, const Pair& b) { return a.key == b.key; }),
               found_.end());
  // Pairs of two colliders that are still there and did not move overlap as they did.
  std::sort(removedIds_.begin(), removedIds_.end());
  auto gone = [&](uint64_t id) {
    return std::binary_search(removedIds_.begin(), removedIds_.end(), static_cast<uint32_t>(id));
  };
  carried_.clear();
  for (const Pair& p : previous_)
    if (!gone(p.key >> 32) && !gone(p.key & 0xffffffffu) && Unmoved(p.a) && Unmoved(p.b)) carried_.push_back(p);
  removedIds_.clear();
  current_.clear();
  std::merge(carried_.begin(), carried_.end(), found_.begin(), found_.end(), std::back_inserter(current_), byKey);
  fresh_.clear();
  std::set_difference(current_.begin(), current_.end(), previous_.begin(), previous_.end(), std::back_inserter(fresh_),
                      byKey);
  previous_.swap(current_);
}

}  // namespace td
