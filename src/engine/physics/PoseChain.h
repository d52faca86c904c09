#pragma once
// Whether an object's world placement can have changed since it was last looked at, without
// computing it: the transforms from the object up to the root of its scene, each with its
// local placement, as last seen. When the same transforms hold the same local placements, the
// world placement is the same. Comparing costs a fraction of the matrices it saves, which is
// what scenery that never moves would otherwise cost every physics step.

#include <array>
#include <memory>

#include "engine/scene/Transform.h"

namespace td {

class PoseChain {
 public:
  PoseChain() = default;
  PoseChain(const PoseChain& o) { *this = o; }
  PoseChain& operator=(const PoseChain& o) {
    if (this == &o) return *this;
    count_ = o.count_;
    near_ = o.near_;
    if (o.far_)
      far_ = std::make_unique<std::array<Level, kLevels - kNear>>(*o.far_);
    else
      far_.reset();
    return *this;
  }
  PoseChain(PoseChain&&) noexcept = default;
  PoseChain& operator=(PoseChain&&) noexcept = default;

  // True when nothing from `t` up to its root changed since Remember(t). A transform whose
  // change count is the one seen is not compared: while the object lives, so do the parents
  // it kept, so the same count on every level is the same chain.
  bool Same(const Transform& t) {
    const Transform* at = &t;
    for (int k = 0; k < count_; ++k) {
      Level& l = level(k);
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
      if (count_ == kNear && !far_) far_ = std::make_unique<std::array<Level, kLevels - kNear>>();
      level(count_++) = {at, at->version(), at->localPosition(), at->localRotation(), at->localScale()};
    }
  }

  void Forget() { count_ = -1; }

 private:
  static constexpr int kLevels = 8;
  // Most chains are short (a member and its crowd's origin): those levels are kept in place,
  // deeper ones apart, so that a record per collider stays small.
  static constexpr int kNear = 3;
  struct Level {
    const Transform* transform = nullptr;
    uint32_t version = 0;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  Level& level(int k) {
    return k < kNear ? near_[static_cast<size_t>(k)] : (*far_)[static_cast<size_t>(k - kNear)];
  }
  std::array<Level, kNear> near_{};
  std::unique_ptr<std::array<Level, kLevels - kNear>> far_;
  int count_ = -1;  // -1: unknown
};

}  // namespace td
