/*
 * Exercises the device services and the seeded random numbers without real hardware. The vibration
 * test passes in a callback that notes what it receives, and the reachability tests switch between
 * a forced answer, a supplied source and the check of network interfaces. The random tests run two
 * generators side by side from one seed, so a single draw too many or too few on either side shows
 * up in the draws that follow.
 */
#include "engine/device/Device.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "engine/device/Random.h"

namespace td {
namespace {

TEST(Device, EveryVibrationIsRecordedAndHandedToTheRumble) {
  Device device;
  std::vector<int> rumbled;
  // No rumble is set yet, so 28 reaches the record alone; setting one later does not replay it,
  // which is why the callback sees just 50.
  device.Vibrate(28);
  device.SetRumble([&rumbled](int ms) { rumbled.push_back(ms); });
  device.Vibrate(50);
  EXPECT_EQ(device.vibrations(), (std::vector<int>{28, 50}));
  EXPECT_EQ(rumbled, (std::vector<int>{50}));
}

TEST(Device, ForcedReachabilityWinsUntilReleased) {
  Device device;
  device.SetReachable(false);
  EXPECT_FALSE(device.isReachable());
  device.SetReachable(true);
  EXPECT_TRUE(device.isReachable());
  device.SetReachable(std::nullopt);
  EXPECT_EQ(device.isReachable(), AnyNonLoopbackInterfaceUp());
}

TEST(Device, TheSystemSourceAnswersWhenNothingIsForced) {
  Device device;
  bool online = false;
  device.SetSystemReachability([&online] { return online; });
  EXPECT_FALSE(device.isReachable());
  device.SetReachable(true);
  EXPECT_TRUE(device.isReachable()) << "a forced answer wins over the source";
  device.SetReachable(std::nullopt);
  online = true;
  device.SetSystemReachability([&online] { return online; });
  EXPECT_TRUE(device.isReachable()) << "a new source is asked at once, not after the cached second";
}

// Every seed must play as it did before our own draws replaced the standard library's: the
// desktop's library is GCC's, whose draws these are (the browser build's library draws others).
TEST(Random, DrawsWhatTheDesktopsStandardLibraryDrew) {
  struct Case {
    uint64_t seed;
    int min, maxExclusive;
  };
  for (const Case c : {Case{1, 0, 2}, Case{2, 420, 780}, Case{3, -7, 8}, Case{4, 0, 3}, Case{5, INT_MIN, INT_MAX},
                       Case{6, -1000000, 1000000000}, Case{7, 0, 1 << 30}, Case{8, 10, 11}}) {
    Random ours(c.seed);
    std::mt19937_64 engine(c.seed);
    for (int i = 0; i < 3000; ++i) {
      // The standard distribution includes its upper bound, hence the minus one: for the case 0, 2
      // both sides draw 0 or 1. Both distributions are built afresh each turn, so the engine alone
      // carries state from draw to draw.
      ASSERT_EQ(ours.Range(c.min, c.maxExclusive), std::uniform_int_distribution<int>(c.min, c.maxExclusive - 1)(engine))
          << "seed " << c.seed << ", draw " << i;
      const float a = ours.Value(), b = std::uniform_real_distribution<float>(0.0f, 1.0f)(engine);
      // Compares the bits, since an equality within rounding would let a slightly different
      // formula pass.
      ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "seed " << c.seed << ", draw " << i << ": " << a << " " << b;
    }
  }
}

TEST(Random, TheSameSeedRepeatsTheSameNumbers) {
  Random a(42), b(42);
  for (int i = 0; i < 20; ++i) {
    const int n = a.Range(420, 780);
    EXPECT_EQ(n, b.Range(420, 780));
    EXPECT_GE(n, 420);
    EXPECT_LT(n, 780);
  }
  EXPECT_EQ(a.Range(5, 5), 5) << "an empty range answers its start";
}

}  // namespace
}  // namespace td
