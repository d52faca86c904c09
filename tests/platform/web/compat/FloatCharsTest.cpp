// The browser build's float text conversions must write and read exactly what the desktop's
// standard library does: replay files and scenario output cross between the two builds.
#include "platform/web/compat/FloatChars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>

namespace td {
namespace {

// Compares the two writers character by character. Neither ends its text with a null, so the
// strings are cut at the returned pointers, and a.ec is checked first because the pointer marks a
// text only on success.
template <class T>
void ExpectSameText(T value) {
  char ours[64], theirs[64];
  const auto a = compat::ToChars(ours, ours + sizeof ours, value);
  const auto b = std::to_chars(theirs, theirs + sizeof theirs, value);
  ASSERT_EQ(a.ec, std::errc());
  ASSERT_EQ(std::string(ours, a.ptr), std::string(theirs, b.ptr)) << "bits " << std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(value);
}

template <class T>
void ExpectSameReading(const std::string& text) {
  // Both start at 7, so the final comparison also covers what a failed read leaves in the
  // variable.
  T ours = T(7), theirs = T(7);
  const auto a = compat::FromChars(text.data(), text.data() + text.size(), ours);
  const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
  EXPECT_EQ(a.ec, b.ec) << "'" << text << "'";
  EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << "'" << text << "'";
  // Two NaNs may differ in their bits and are let through; a NaN on one side only still fails.
  // Comparing bytes also tells -0 from 0, which == would not.
  if (!std::isnan(ours) || !std::isnan(theirs)) {
    EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0) << "'" << text << "'";
  }
}

TEST(FloatChars, WritesTheShortestTextAsTheStandardLibraryDoes) {
  for (float f : {0.0f, -0.0f, 1.0f, 0.1f, 0.3f, 1.0f / 60.0f, 6.65f, 1e-7f, 123456.0f, 1e10f, 3.4028235e38f, 1e-45f,
                  16777216.0f, 33554432.0f, 2.5e-5f})
    ExpectSameText(f);
  for (double d : {0.1, 1.0 / 3.0, 1e21, 1e22, 5e-324, 1.7976931348623157e308, 123456789012345678.0}) ExpectSameText(d);
  // Every kind of bit pattern, and the short decimals the game's data is made of.
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<float> game(-1000, 1000);
  for (int i = 0; i < 30000; ++i) {
    const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    if (!std::isnan(f)) ExpectSameText(f);
    // Rounds to two decimals, so 123.456 becomes 123.46.
    ExpectSameText(std::round(game(rng) * 100) / 100);
    const double d = std::bit_cast<double>(rng());
    if (!std::isnan(d)) ExpectSameText(d);
  }
}

TEST(FloatChars, ReadsWhatTheStandardLibraryReadsAndStopsWhereItStops) {
  // Many of these are valid only in part: "1e+" and "1,5" both give 1 and must stop after that
  // first character.
  for (const char* text : {"", "-", ".", "1.", ".5", "-.5e1", "1e", "1e+", "1e5x", "+1", " 1", "inf", "-infinity",
                           "INF", "nan", "nan(12)", "nan(", "infx", "1e400", "-1e400", "1e-400", "0x10", "00012",
                           "-0", "1.5E3", "0.016666668", "3.4028236e38", "1,5"}) {
    ExpectSameReading<float>(text);
    ExpectSameReading<double>(text);
  }
}

TEST(FloatChars, TooSmallABufferIsRefused) {
  // 0.125 needs five characters. On failure the returned pointer must be the end of the buffer, as
  // with std::to_chars.
  char buffer[3];
  const auto r = compat::ToChars(buffer, buffer + sizeof buffer, 0.125f);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buffer + sizeof buffer);
}

}  // namespace
}  // namespace td
