#include "engine/render/ParticlePool.h"

#include <algorithm>

namespace td {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265f;
}  // namespace

ParticlePool::ParticlePool(int capacity) : slots_(static_cast<size_t>(std::max(1, capacity))) {}

float ParticlePool::Particle::sizeNow() const {
  const float left = 1 - ageSeconds / lifeSeconds;
  return size * std::clamp(left * 1.6f, 0.0f, 1.0f);
}

// xorshift32: quick, and the pool's own.
float ParticlePool::Random01() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return static_cast<float>(seed_ & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

void ParticlePool::Burst(Vector3 at, Color color, int count) {
  for (int i = 0; i < count; ++i) {
    Particle& p = slots_[static_cast<size_t>(next_)];
    next_ = (next_ + 1) % capacity();
    if (!p.live()) ++alive_;
    // Out in every direction across, mostly upwards, from about waist height.
    const float angle = Random01() * 2 * kPi;
    const float out = 1.5f + Random01() * 2.0f;
    p.position = at + Vector3{0, 0.45f, 0};
    p.floorY = at.y + 0.05f;
    p.velocity = {math::Cos(angle) * out, 2.6f + Random01() * 2.4f, math::Sin(angle) * out};
    p.spinAxis = Vector3{Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f}.normalized();
    if (p.spinAxis.sqrMagnitude() < 0.5f) p.spinAxis = Vector3::up();
    p.angleDegrees = Random01() * 360;
    p.spinDegreesPerSecond = 360 + Random01() * 540;
    p.ageSeconds = 0;
    p.lifeSeconds = 0.45f + Random01() * 0.25f;
    p.size = 0.11f + Random01() * 0.07f;
    // A little lighter or darker each, and every third one nearly white, so a burst reads as
    // pieces rather than one blob, even among members of the same colour.
    const Color shade = color.scaled(0.75f + Random01() * 0.5f).withAlpha(1);
    p.color = i % 3 == 2 ? Color::Lerp(shade, {1, 1, 1, 1}, 0.6f) : shade;
  }
}

void ParticlePool::Step(float dt) {
  if (alive_ == 0) return;
  for (Particle& p : slots_) {
    if (!p.live()) continue;
    p.ageSeconds += dt;
    if (p.ageSeconds >= p.lifeSeconds) {
      p.lifeSeconds = 0;
      --alive_;
      continue;
    }
    p.velocity.y -= kGravity * dt;
    p.velocity = p.velocity * (1.0f / (1.0f + 1.5f * dt));
    p.position += p.velocity * dt;
    // Pieces bounce off the ground they burst on rather than sinking through it.
    if (p.position.y < p.floorY && p.velocity.y < 0) {
      p.position.y = p.floorY;
      p.velocity.y = -p.velocity.y * 0.35f;
    }
    p.angleDegrees += p.spinDegreesPerSecond * dt;
  }
}

}  // namespace td
