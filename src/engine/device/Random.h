#pragma once
// Random: the game's one random source, seeded by --seed so that a run can be repeated.

#include <cstdint>
#include <random>

namespace td {

class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  // A seed from the system when none was given.
  static uint64_t SystemSeed() { return (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}(); }

  // [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine_);
  }
  // [0, 1)
  float Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace td
