#include "engine/scene/Trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace td {
namespace {

float FromBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Distance from a float result to the exact value (the double reference), in units of the
// float spacing at the exact value.
double UlpError(float got, double exact) {
  if (std::isnan(exact)) return std::isnan(got) ? 0 : 1e9;
  const double a = std::fabs(exact);
  int e;
  std::frexp(a, &e);  // a = f 2^e, f in [0.5, 1)
  const double ulp = std::ldexp(1.0, std::max(e - 24, -149));
  return std::fabs(static_cast<double>(got) - exact) / ulp;
}

// Inputs of every size: random bit patterns (all magnitudes), a dense band of ordinary angles,
// and the floats next to multiples of pi/2, where the reduction cancels most.
std::vector<float> Angles() {
  std::mt19937 random(7);
  std::vector<float> v;
  for (int i = 0; i < 400000; ++i) {
    const float f = FromBits(static_cast<uint32_t>(random()));
    if (std::isfinite(f)) v.push_back(f);
  }
  std::uniform_real_distribution<float> ordinary(-20.0f, 20.0f);
  for (int i = 0; i < 400000; ++i) v.push_back(ordinary(random));
  for (int n = -20000; n <= 20000; ++n) {
    const float near = static_cast<float>(n * 1.5707963267948966);
    float f = near;
    for (int j = 0; j < 3; ++j) f = std::nextafter(f, -INFINITY);
    for (int j = 0; j < 7; ++j, f = std::nextafter(f, INFINITY)) v.push_back(f);
  }
  for (float f : {0.0f, -0.0f, 1e-45f, 1e-30f, 1.0f, 0.785398f, 3.14159274f, 1e6f, 3.4e38f, -3.4e38f, 16777216.0f})
    v.push_back(f);
  return v;
}

struct OneArgument {
  std::string name;
  std::function<float(float)> ours;
  std::function<double(double)> exact;
};

TEST(Trig, SinCosTanAreWithinOneUlpOfTheExactValueAtEveryMagnitude) {
  const std::vector<float> angles = Angles();
  const OneArgument cases[] = {
      {"sin", math::Sin, [](double x) { return std::sin(x); }},
      {"cos", math::Cos, [](double x) { return std::cos(x); }},
      {"tan", math::Tan, [](double x) { return std::tan(x); }},
  };
  for (const OneArgument& c : cases) {
    double worst = 0;
    float worstAt = 0;
    for (float x : angles) {
      const double error = UlpError(c.ours(x), c.exact(x));
      if (error > worst) worst = error, worstAt = x;
    }
    EXPECT_LE(worst, 1.0) << c.name << " at " << worstAt;
  }
}

TEST(Trig, AcosIsWithinOneUlpOverItsWholeDomain) {
  double worst = 0;
  float worstAt = 0;
  auto check = [&](float x) {
    const double error = UlpError(math::Acos(x), std::acos(static_cast<double>(x)));
    if (error > worst) worst = error, worstAt = x;
  };
  // Every float in [0.99, 1] (where acos is steepest), and a sweep of the rest of [-1, 1].
  for (float x = 0.99f; x <= 1.0f; x = std::nextafter(x, 2.0f)) check(x), check(-x);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> any(-1.0f, 1.0f);
  for (int i = 0; i < 400000; ++i) check(any(random));
  for (float x : {0.0f, -0.0f, 1e-30f, 0.5f, -0.5f}) check(x);
  EXPECT_LE(worst, 1.0) << "acos at " << worstAt;
  EXPECT_TRUE(std::isnan(math::Acos(1.0000001f)));
  EXPECT_TRUE(std::isnan(math::Acos(-2.0f)));
}

TEST(Trig, Atan2IsWithinOneUlpInEveryQuadrantAndAtEveryRatio) {
  std::mt19937 random(13);
  std::uniform_real_distribution<float> ordinary(-100.0f, 100.0f);
  double worst = 0;
  float worstY = 0, worstX = 0;
  auto check = [&](float y, float x) {
    const double error = UlpError(math::Atan2(y, x), std::atan2(static_cast<double>(y), static_cast<double>(x)));
    if (error > worst) worst = error, worstY = y, worstX = x;
  };
  for (int i = 0; i < 400000; ++i) check(ordinary(random), ordinary(random));
  for (int i = 0; i < 400000; ++i) {
    const float y = FromBits(static_cast<uint32_t>(random())), x = FromBits(static_cast<uint32_t>(random()));
    if (std::isfinite(y) && std::isfinite(x)) check(y, x);
  }
  // Ratios near 1 and near tan(pi/8), where the reduction switches.
  for (float t = 0.40f; t < 0.43f; t += 1e-6f) check(t, 1.0f), check(-1.0f, -t);
  for (float t = 0.999f; t < 1.001f; t += 1e-7f) check(t, 1.0f), check(1.0f, -t);
  EXPECT_LE(worst, 1.0) << "atan2 at (" << worstY << ", " << worstX << ")";
}

TEST(Trig, SpecialValuesFollowTheUsualRules) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float pi = 3.14159274f, halfPi = 1.57079637f;
  struct Case {
    float y, x, expected;
  };
  const Case atan2[] = {{0.0f, 1.0f, 0.0f}, {-0.0f, 1.0f, -0.0f}, {0.0f, -1.0f, pi}, {-0.0f, -1.0f, -pi}, {0.0f, -0.0f, pi}, {-0.0f, 0.0f, -0.0f}, {1.0f, 0.0f, halfPi}, {-1.0f, -0.0f, -halfPi}, {1.0f, inf, 0.0f}, {1.0f, -inf, pi}, {inf, 1.0f, halfPi}, {-inf, -inf, -2.3561945f}, {inf, inf, 0.785398185f}};
  for (const Case& c : atan2) {
    const float got = math::Atan2(c.y, c.x);
    EXPECT_EQ(got, c.expected) << "atan2(" << c.y << ", " << c.x << ")";
    EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << "atan2(" << c.y << ", " << c.x << ")";
  }
  EXPECT_TRUE(std::isnan(math::Atan2(nan, 1.0f)));
  EXPECT_TRUE(std::isnan(math::Atan2(1.0f, nan)));
  for (float f : {inf, -inf, nan}) {
    EXPECT_TRUE(std::isnan(math::Sin(f)));
    EXPECT_TRUE(std::isnan(math::Cos(f)));
    EXPECT_TRUE(std::isnan(math::Tan(f)));
  }
  EXPECT_TRUE(std::signbit(math::Sin(-0.0f)));
  EXPECT_EQ(math::Cos(0.0f), 1.0f);
  EXPECT_EQ(math::Acos(1.0f), 0.0f);
  EXPECT_EQ(math::Acos(-1.0f), pi);
}

// A result the C library computes differs between libraries (glibc and the browser's differ
// on a few percent of inputs), so one call is enough to make a replay diverge between builds.
TEST(Trig, NoGameOrEngineCodeCallsTheCLibrarysTrigonometry) {
  const std::regex qualified(R"(::(sin|cos|tan|asin|acos|atan|atan2)f?\s*\()");
  const std::regex bare(R"((^|[^\w:.])(sin|cos|tan|asin|acos|atan|atan2)f?\s*\()");
  // The sound synthesiser works in double on its own phase; what it makes is only heard.
  const std::string allowed = "Clips.cpp";
  std::string offenders;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TROOPDASH_SOURCE_DIR "/src")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    if (entry.path().filename() == allowed) continue;
    std::ifstream in(entry.path());
    std::string line;
    bool shader = false;  // inside a raw string: GLSL for the GPU, not calls of ours
    for (int number = 1; std::getline(in, line); ++number) {
      const bool opens = line.find("R\"(") != std::string::npos, closes = line.find(")\"") != std::string::npos;
      if (shader || opens) {
        shader = !closes;
        continue;
      }
      const std::string code = line.substr(0, line.find("//"));
      const bool inString = code.find('"') != std::string::npos;
      if (std::regex_search(code, qualified) || (!inString && std::regex_search(code, bare)))
        offenders += entry.path().filename().string() + ":" + std::to_string(number) + ": " + line + "\n";
    }
  }
  EXPECT_EQ(offenders, "");
}

}  // namespace
}  // namespace td
