#pragma once
// Whether an object's world placement can have changed since it was last looked at, without
// computing it: the transforms from the object up to the root of its scene, each with its
// local placement, as last seen. When the same transforms hold the same local placements, the
// world placement is the same. Comparing costs a fraction of the matrices it saves, which is
// what scenery that never moves would otherwise cost every physics step.

#include <array>

#include "engine/scene/Transform.h"

namespace td {

class PoseChain {
 public:
  // True when nothing from `t` up to its root changed since Remember(t). A transform whose
  // change count is the one seen is not compared: while the object lives, so do the parents
  // it kept, so the same count on every level is the same chain.
  bool Same(const Transform& t) {
    const Transform* at = &t;
    for (int k = 0; k < count_; ++k) {
      Level& l = level_[static_cast<size_t>(k)];
      if (at != l.transform) return false;
      if (at->version() != l.version) {
        if (at->localPosition() != l.position || at->localRotation() != l.rotation || at->localScale() != l.scale)
          return false;
        l.version = at->version();  // set again to what it was
      }
      at = at->parent();
    }
    return count_ >= 0 && at == nullptr;
  }

  void Remember(const Transform& t) {
    count_ = 0;
    for (const Transform* at = &t; at; at = at->parent()) {
      if (count_ == kLevels) {  // deeper than we keep: always looked at again
        count_ = -1;
        return;
      }
      level_[static_cast<size_t>(count_++)] = {at, at->version(), at->localPosition(), at->localRotation(), at->localScale()};
    }
  }

  void Forget() { count_ = -1; }

 private:
  static constexpr int kLevels = 8;
  struct Level {
    const Transform* transform = nullptr;
    uint32_t version = 0;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  std::array<Level, kLevels> level_{};
  int count_ = -1;  // -1: unknown
};

}  // namespace td
