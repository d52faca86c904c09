#include "engine/device/Device.h"

#include <gtest/gtest.h>

#include "engine/device/Random.h"

namespace td {
namespace {

TEST(Device, EveryVibrationIsRecordedAndHandedToTheRumble) {
  Device device;
  std::vector<int> rumbled;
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
