#include "engine/scene/Trig.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace td::math {

namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 split so that n * kPio2a and n * kPio2b are exact for |n| < 2^20.
constexpr double kPio2a = 0x1.921fb544p+0;
constexpr double kPio2b = 0x1.0b4611a6p-34;
constexpr double kPio2c = 0x1.3198a2e037073p-69;
// 2/pi in binary, 32 bits a word, from its first fraction bit.
constexpr std::uint32_t kTwoOverPiBits[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599,
                                            0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0};

struct Reduced {
  double r;      // in [-pi/4, pi/4]
  int quadrant;  // 0..3
};

// Bits [first, first + 32) of 2/pi (bit 1 is worth 1/2); bits before the point are zero.
std::uint32_t TwoOverPiWord(int first) {
  auto bit = [](int i) -> std::uint32_t {
    if (i < 1) return 0;
    const int word = (i - 1) / 32, offset = (i - 1) % 32;
    return (kTwoOverPiBits[word] >> (31 - offset)) & 1u;
  };
  std::uint32_t w = 0;
  for (int i = 0; i < 32; ++i) w = (w << 1) | bit(first + i);
  return w;
}

// Exact reduction for large arguments: x = m 2^k with m a 24-bit integer; the bits of 2/pi
// worth less than 4 / (m 2^k) give the quadrant and the fraction, 96 of them are plenty.
Reduced ReduceLarge(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int exponent = static_cast<int>((bits >> 23) & 0xff);
  const std::uint64_t m = (bits & 0x7fffff) | 0x800000;
  const int k = exponent - 150;
  const int first = k - 1;  // m 2^k times the bits before this one is a multiple of 4
  const std::uint64_t w0 = TwoOverPiWord(first), w1 = TwoOverPiWord(first + 32), w2 = TwoOverPiWord(first + 64);
  // m * (w0 w1 w2) = top 2^64 + mid 2^32 + low; the point sits 94 bits up.
  const std::uint64_t p2 = m * w2, p1 = m * w1 + (p2 >> 32), top = m * w0 + (p1 >> 32);
  const std::uint64_t mid = p1 & 0xffffffffu, low = p2 & 0xffffffffu;
  int quadrant = static_cast<int>((top >> 30) & 3);
  std::uint64_t fracHigh = top & 0x3fffffffu;  // 30 bits
  std::uint64_t fracLow = (mid << 32) | low;   // 64 bits
  bool negative = false;
  if (fracHigh & 0x20000000u) {  // past one half: measure back from the next quadrant
    negative = true;
    quadrant = (quadrant + 1) & 3;
    fracHigh = (0x40000000u - fracHigh - (fracLow != 0 ? 1 : 0)) & 0x3fffffffu;
    fracLow = ~fracLow + 1;
  }
  const double fraction = static_cast<double>(fracHigh) * 0x1p-30 + static_cast<double>(fracLow) * 0x1p-94;
  double r = fraction * kHalfPi;
  if (negative) r = -r;
  if (std::signbit(x)) {
    r = -r;
    quadrant = (4 - quadrant) & 3;
  }
  return {r, quadrant};
}

Reduced Reduce(float x) {
  const double d = x;
  if (std::fabs(d) <= kQuarterPi) return {d, 0};
  if (std::fabs(d) < 0x1p20) {
    const double n = std::nearbyint(d * kTwoOverPi);
    const double r = ((d - n * kPio2a) - n * kPio2b) - n * kPio2c;
    return {r, static_cast<int>(static_cast<std::int64_t>(n) & 3)};
  }
  return ReduceLarge(x);
}

// Taylor series, truncated where the next term is below 1e-16 of the result on [-pi/4, pi/4].
double SinKernel(double r) {
  const double r2 = r * r;
  constexpr double s3 = -1.0 / 6, s5 = 1.0 / 120, s7 = -1.0 / 5040, s9 = 1.0 / 362880, s11 = -1.0 / 39916800,
                   s13 = 1.0 / 6227020800.0, s15 = -1.0 / 1307674368000.0;
  return r + r * r2 * (s3 + r2 * (s5 + r2 * (s7 + r2 * (s9 + r2 * (s11 + r2 * (s13 + r2 * s15))))));
}

double CosKernel(double r) {
  const double r2 = r * r;
  constexpr double c2 = -1.0 / 2, c4 = 1.0 / 24, c6 = -1.0 / 720, c8 = 1.0 / 40320, c10 = -1.0 / 3628800,
                   c12 = 1.0 / 479001600, c14 = -1.0 / 87178291200.0, c16 = 1.0 / 20922789888000.0;
  return 1.0 + r2 * (c2 + r2 * (c4 + r2 * (c6 + r2 * (c8 + r2 * (c10 + r2 * (c12 + r2 * (c14 + r2 * c16)))))));
}

double SinD(float x) {
  if (x == 0) return x;  // keeps the sign of zero
  const Reduced q = Reduce(x);
  switch (q.quadrant) {
    case 0: return SinKernel(q.r);
    case 1: return CosKernel(q.r);
    case 2: return -SinKernel(q.r);
    default: return -CosKernel(q.r);
  }
}

double CosD(float x) {
  const Reduced q = Reduce(x);
  switch (q.quadrant) {
    case 0: return CosKernel(q.r);
    case 1: return -SinKernel(q.r);
    case 2: return -CosKernel(q.r);
    default: return SinKernel(q.r);
  }
}

// atan on [0, 1]: above tan(pi/8) it is pi/4 plus the atan of (t - 1) / (t + 1); one halving
// (atan u = 2 atan(u / (1 + sqrt(1 + u^2)))) leaves |v| < 0.2, where the series converges fast.
double AtanUnit(double t) {
  double base = 0, u = t;
  if (t > 0x1.a827999fcef32p-2) {
    base = kQuarterPi;
    u = (t - 1) / (t + 1);
  }
  const double v = u / (1 + std::sqrt(1 + u * u));
  const double v2 = v * v;
  double series = 1.0 / 21;
  for (int k = 19; k >= 1; k -= 2) series = 1.0 / k - v2 * series;
  return base + 2 * (v * series);
}

}  // namespace

double Atan2d(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const double piSigned = std::copysign(kPi, y);
  if (std::isinf(y)) {
    if (std::isinf(x)) return std::signbit(x) ? std::copysign(3 * kQuarterPi, y) : std::copysign(kQuarterPi, y);
    return std::copysign(kHalfPi, y);
  }
  if (std::isinf(x)) return std::signbit(x) ? piSigned : std::copysign(0.0, y);
  if (y == 0) return std::signbit(x) ? piSigned : y;
  if (x == 0) return std::copysign(kHalfPi, y);
  const double ax = std::fabs(x), ay = std::fabs(y);
  double a = ay <= ax ? AtanUnit(ay / ax) : kHalfPi - AtanUnit(ax / ay);
  if (x < 0) a = kPi - a;
  return std::copysign(a, y);
}

float Sin(float radians) {
  if (!std::isfinite(radians)) return radians - radians;
  return static_cast<float>(SinD(radians));
}

float Cos(float radians) {
  if (!std::isfinite(radians)) return radians - radians;
  return static_cast<float>(CosD(radians));
}

float Tan(float radians) {
  if (!std::isfinite(radians)) return radians - radians;
  if (radians == 0) return radians;
  const Reduced q = Reduce(radians);
  const double s = SinKernel(q.r), c = CosKernel(q.r);
  return static_cast<float>((q.quadrant & 1) ? -c / s : s / c);
}

float Atan2(float y, float x) { return static_cast<float>(Atan2d(y, x)); }

float Acos(float x) {
  const double d = x;
  if (!(std::fabs(d) <= 1)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(Atan2d(std::sqrt((1 - d) * (1 + d)), d));
}

}  // namespace td::math
