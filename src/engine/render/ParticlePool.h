#pragma once
// A fixed pool of short-lived particles: little cubes thrown up and out of a point, falling,
// tumbling and shrinking away. The renderer steps the pool at its render step and draws every
// live particle as an instance of one batch, so a burst costs one draw call while it lasts.
//
// Slots are sized once and taken in ring order: a burst into a full pool takes the slots of the
// oldest particles, so the newest losses always show. Nothing alive costs nothing: Step and the
// renderer leave at once.
//
// Particles draw their numbers from the pool's own generator, never from the game's random
// source: showing a burst must not change what the game draws next.

#include <cstdint>
#include <vector>

#include "engine/render/Color.h"
#include "engine/scene/Math.h"

namespace td {

class ParticlePool {
 public:
  // [Limit: capacity >= 1] particles alive at once.
  explicit ParticlePool(int capacity = 1024);

  // `count` particles at `at` (world units) in `color`. [Limit: count >= 0; more than the
  // capacity keeps only the last capacity of them]
  void Burst(Vector3 at, Color color, int count);
  // Moves, turns and ages every live particle by `dt` seconds.
  void Step(float dt);

  int capacity() const { return static_cast<int>(slots_.size()); }
  int alive() const { return alive_; }

  struct Particle {
    Vector3 position;
    Vector3 velocity;
    Vector3 spinAxis;
    float angleDegrees = 0;
    float spinDegreesPerSecond = 0;
    float ageSeconds = 0;
    float lifeSeconds = 0;  // 0: the slot is free
    float size = 0;         // edge length at birth, world units
    float floorY = 0;       // the ground under the burst: pieces bounce on it
    Color color;

    bool live() const { return lifeSeconds > 0; }
    // Edge length now: full at first, shrinking to nothing at the end of its life.
    float sizeNow() const;
  };
  // Every slot, live or free, in slot order.
  const std::vector<Particle>& slots() const { return slots_; }

 private:
  float Random01();

  std::vector<Particle> slots_;
  int next_ = 0;  // the slot the next particle takes
  int alive_ = 0;
  uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace td
