#pragma once
// Whether an object's world placement can have changed since it was last looked at, without
// computing it: the transforms from the object up to the root of its scene, each with its
// local placement, as last seen. When the same transforms hold the same local placements, the
// world placement is the same. Comparing costs a fraction of the matrices it saves, which is
// what scenery that never moves would otherwise cost every physics step.

#include <array>

#include "platform/scene/Transform.h"

namespace td {

class PoseChain {
 public:
  // True when nothing from `t` up to its root changed since Remember(t).
  bool Same(const Transform& t) const {
    const Transform* at = &t;
    for (int k = 0; k < count_; ++k) {
      const Level& l = level_[static_cast<size_t>(k)];
      if (at != l.transform || at->localPosition() != l.position || at->localRotation() != l.rotation ||
          at->localScale() != l.scale)
        return false;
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
      level_[static_cast<size_t>(count_++)] = {at, at->localPosition(), at->localRotation(), at->localScale()};
    }
  }

  void Forget() { count_ = -1; }

 private:
  static constexpr int kLevels = 8;
  struct Level {
    const Transform* transform = nullptr;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  std::array<Level, kLevels> level_{};
  int count_ = -1;  // -1: unknown
};

}  // namespace td
