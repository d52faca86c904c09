// The burst pool: fixed slots taken in ring order, so a full pool gives up its oldest pieces.

#include <gtest/gtest.h>

#include "engine/render/ParticlePool.h"

namespace td {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};

// Which burst a piece came from, by its colour's strongest channel (pieces are shaded and some
// are lightened towards white, but keep their hue).
int Count(const ParticlePool& pool, Color burst) {
  int n = 0;
  for (const auto& p : pool.slots()) {
    if (!p.live()) continue;
    const bool red = p.color.r > p.color.g && p.color.r > p.color.b;
    const bool green = p.color.g > p.color.r && p.color.g > p.color.b;
    const bool blue = p.color.b > p.color.r && p.color.b > p.color.g;
    n += (burst == kRed && red) || (burst == kGreen && green) || (burst == kBlue && blue);
  }
  return n;
}

TEST(ParticlePool, AFullPoolGivesTheOldestPiecesSlotsToTheNewBurst) {
  ParticlePool pool(10);
  pool.Burst({0, 0, 0}, kRed, 6);
  pool.Burst({0, 0, 5}, kBlue, 6);
  EXPECT_EQ(pool.alive(), 10);
  EXPECT_EQ(Count(pool, kBlue), 6) << "the newest burst shows whole";
  EXPECT_EQ(Count(pool, kRed), 4);
  pool.Burst({0, 0, 9}, kGreen, 2);
  EXPECT_EQ(Count(pool, kRed), 2) << "the red pieces were the oldest";
  EXPECT_EQ(Count(pool, kBlue), 6);
  pool.Burst({0, 0, 0}, kGreen, 25);
  EXPECT_EQ(pool.alive(), 10);
  EXPECT_EQ(Count(pool, kGreen), 10) << "a burst larger than the pool keeps its last pieces";
}

TEST(ParticlePool, PiecesFlyFromTheBurstFallBackAndAreGoneWithinASecond) {
  ParticlePool pool(64);
  const Vector3 at{2, 0, 30};
  pool.Burst(at, kRed, 8);
  for (const auto& p : pool.slots()) {
    if (p.live()) {
      EXPECT_LT(Vector3::Distance(p.position, at), 0.5f) << "born where the loss was";
    }
  }
  pool.Step(0.2f);
  EXPECT_EQ(pool.alive(), 8);
  for (const auto& p : pool.slots()) {
    if (!p.live()) continue;
    EXPECT_GT(Vector3::Distance(p.position, at), 0.3f) << "thrown out";
    EXPECT_GE(p.position.y, at.y) << "never under the ground they burst on";
    EXPECT_LT(p.sizeNow(), p.size + 1e-6f);
  }
  for (int i = 0; i < 60; ++i) pool.Step(1.0f / 60);
  EXPECT_EQ(pool.alive(), 0);
  // Empty, a step leaves every slot as it was.
  const auto before = pool.slots();
  pool.Step(1.0f / 60);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(pool.slots()[i].position, before[i].position);
  pool.Burst(at, kBlue, 3);
  EXPECT_EQ(pool.alive(), 3) << "freed slots are taken again";
}

}  // namespace
}  // namespace td
