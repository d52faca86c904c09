#pragma once
// The one contact mechanism: after each physics step, a pass over a uniform grid kept from step
// to step, with exact shape tests (Overlap.h), finds the pairs of colliders that began to
// overlap, where at least one is a trigger and at least one belongs to a rigid body. A body
// waiting for its navigation agent to be placed takes part in no pair.
//
// Incremental: only colliders whose world shape changed since the last step (moved, turned,
// rescaled, resized, switched to or from a trigger, given another body, new) are tested, and
// only against what shares a cell with them. A pair of colliders that both stayed as they were
// keeps its state from the last step: scenery against scenery costs nothing. A collider tells
// of its own changes (Reshape), so the pass reads its own arrays and, of the world, only what
// moves: the transforms, and whether a body waits to be placed.
//
// Colliders are kept by slot, in step with the physics service's own list: Add appends, Remove
// moves the last one into the freed slot, as the service does.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/ColliderShape.h"
#include "engine/physics/Overlap.h"
#include "engine/physics/PoseChain.h"

namespace td {

class ContactGrid {
 public:
  // Two colliders that began to overlap; `key` orders pairs (the two colliders' ids, the lower
  // one first, and a is the collider of the lower id).
  struct Pair {
    uint64_t key;
    Collider* a;
    Collider* b;
  };

  void Add(Collider& c);
  void Remove(uint32_t slot);
  // The collider at `slot` had a field of its shape set: its description is read again now,
  // and the collider is tested again whatever its pose.
  void Reshape(uint32_t slot);
  // The collider's description as last read (kind, centre, size, radius, height, axis,
  // trigger flag).
  const ColliderShape& shape(uint32_t slot) const { return shapes_[slot]; }
  // The rigid body the collider at `slot` belongs to, as last looked up (null: scenery).
  Rigidbody* body(uint32_t slot) const { return contacts_[slot].body; }
  // The collider's body came, went or may have changed: looked up again, and the collider is
  // tested again whatever its pose.
  void Relink(uint32_t slot);

  // Finds the pairs that overlap after this step; `fresh` are those that did not before.
  void FindOverlaps();
  const std::vector<Pair>& fresh() const { return fresh_; }
  int overlapping() const { return static_cast<int>(previous_.size()); }

 private:
  // Per cell the triggers and the other colliders over it, by slot.
  struct Cell {
    std::vector<uint32_t> triggers, others;
  };
  // A collider over few cells keeps them at hand: the grid's cells stay where they are while
  // anything is listed in them, so the pass looks them up only when the collider changes cells.
  static constexpr int kKeptCells = 4;
  struct Record {
    Collider* collider = nullptr;
    // The collider's object's transform: it lives as long as the collider.
    const Transform* transform = nullptr;
    uint32_t id = 0;  // never reused, so a stale pair can never match a new collider
    // The placement the world shape was computed from.
    PoseChain pose;
    // New, its body changed or its description was set: looked at again whatever its pose.
    bool changed = true;
    // Its place in the grid: the cells it covers, or the list of big colliders.
    bool inGrid = false, big = false, listedAsTrigger = false;
    int64_t x0 = 0, x1 = -1, z0 = 0, z1 = -1;
    int keptCells = 0;  // how many of `cells` hold its cells (none when it covers more)
    Cell* cells[kKeptCells] = {};
  };
  // What the pass reads of every collider it passes, by slot beside the records: a few cache
  // lines where the whole record is many.
  struct Contact {
    overlap::WorldShape world;
    Rigidbody* body = nullptr;
    const GameObject* object = nullptr;
    uint32_t movedStep = 0;  // the step in which its world shape last changed
    bool trigger = false;
    bool waiting = false;  // its body waits to be placed by its navigation agent
  };
  static bool MayPair(const Contact& p, const Contact& q);
  void TestPair(uint32_t i, uint32_t j);
  void List(uint32_t slot);
  void Unlist(uint32_t slot);
  void Relist(uint32_t slot);
  void UpdateShapes();
  void TestAround(uint32_t slot);
  void TestCell(uint32_t slot, const Cell& cell);
  void Consider(uint32_t slot, uint32_t other);
  bool Unmoved(const Collider* c) const;

  std::vector<Record> records_;
  std::vector<Contact> contacts_;
  std::vector<ColliderShape> shapes_;  // by slot beside the records
  uint32_t nextId_ = 1;
  std::unordered_map<uint64_t, Cell> grid_;
  // Too big for cells, the triggers and the others apart (two colliders that are no triggers
  // never pair).
  std::vector<uint32_t> bigTriggers_, bigOthers_;
  uint32_t step_ = 0;
  std::vector<uint32_t> moved_;
  std::vector<uint32_t> removedIds_;  // colliders gone since the last step
  std::vector<Pair> found_, carried_, current_, previous_, fresh_, sortScratch_;
};

}  // namespace td
