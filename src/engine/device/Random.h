#pragma once
// Random: the game's one random source, seeded by --seed so that a run can be repeated.
//
// The engine is the standard's 64-bit Mersenne twister, whose numbers the standard fixes. The
// draws on top are our own: the standard library's distributions are each library's own
// algorithm, so the same seed gave other levels in the browser build (libc++) than on the
// desktop (libstdc++). Ours draw exactly what the desktop's always did, so every seed, level
// check and recording made before still plays the same:
//  - Range: the multiply-and-shift draw with rejection of "Fast Random Integer Generation in
//    an Interval" (Lemire, 2019) on the 64-bit number and the span;
//  - Value: the 64-bit number rounded to a float and scaled by 2^-64, the rare 1 that the
//    rounding gives made the largest float below 1.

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
    const uint64_t span = static_cast<uint64_t>(static_cast<uint32_t>(maxExclusive - 1) - static_cast<uint32_t>(min)) + 1;
    uint64_t high = 0;
    uint64_t low = MultiplyWide(engine_(), span, high);
    if (low < span) {
      const uint64_t threshold = (0 - span) % span;
      while (low < threshold) low = MultiplyWide(engine_(), span, high);
    }
    return static_cast<int>(static_cast<uint32_t>(min) + static_cast<uint32_t>(high));
  }

  // [0, 1)
  float Value() {
    const float value = static_cast<float>(engine_()) * 0x1p-64f;
    return value >= 1.0f ? 0x1.fffffep-1f : value;
  }

 private:
  // a * b as 128 bits: the low half returned, the high half in `high`.
  static uint64_t MultiplyWide(uint64_t a, uint64_t b, uint64_t& high) {
    const uint64_t aLow = a & 0xffffffffu, aHigh = a >> 32, bLow = b & 0xffffffffu, bHigh = b >> 32;
    const uint64_t ll = aLow * bLow, lh = aLow * bHigh, hl = aHigh * bLow, hh = aHigh * bHigh;
    const uint64_t middle = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
    high = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
    return (middle << 32) | (ll & 0xffffffffu);
  }

  std::mt19937_64 engine_;
};

}  // namespace td
