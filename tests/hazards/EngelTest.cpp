// Obstacles: the swing kinds and the catch with its guarded routines.

#include <gtest/gtest.h>

#include "hazards/Engel.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

TEST(EngelMotion, HammerSwingsStayWithinTheirThresholds) {
  struct Case {
    int kind;
    float low, high;  // the measure's range over several swings
    bool upFirst;
  };
  // Kind 4 swings to the positive side first and kind 3 to the negative. Each may pass its rest
  // position by a few units on the way back, hence -2.5 and 4.5.
  for (const Case c : {Case{4, -2.5f, 92.5f, true}, Case{3, -95.0f, 4.5f, false}}) {
    SCOPED_TRACE(c.kind);
    World world;
    auto& engel = world.Create("hammer").AddComponent<Engel>();
    engel.ObstacleType = c.kind;
    // Both extremes start at 0, the rest position, so the range includes it even if no sampled
    // frame lands there.
    float low = 0, high = 0, first = 0;
    for (int frame = 0; frame < 3000; ++frame) {
      world.Frame(kFrame);
      // For a turn about z alone this component is the sine of half the angle, so the measure is
      // not in degrees: a quarter turn gives 125.5 * 0.707, about 88.7, and the limit of 92.5 is
      // reached near 95 degrees.
      const float measure = 125.5f * engel.transform().rotation().z;
      // An early sample, taken before the first swing can turn back, shows which way it set off.
      if (frame == 5) first = measure;
      low = std::min(low, measure);
      high = std::max(high, measure);
    }
    EXPECT_EQ(first > 0, c.upFirst);
    EXPECT_GE(low, c.low);
    EXPECT_LE(high, c.high);
    EXPECT_GT(high - low, 80) << "it swings through most of a quarter turn";
  }
}

TEST(EngelMotion, SpinsTurnAtTheirSpeedAboutLocalY) {
  struct Case {
    int kind;
    float degreesPerSecond;
  };
  for (const Case c : {Case{1, 120}, Case{2, 250}, Case{5, -90}, Case{8, 210}, Case{9, 210}, Case{0, 0}}) {
    SCOPED_TRACE(c.kind);
    World world;
    auto& engel = world.Create("wheel").AddComponent<Engel>();
    engel.ObstacleType = c.kind;
    world.Frame(kFrame);  // Start
    const Quaternion before = engel.transform().rotation();
    world.Frame(kFrame);
    // Multiplying by the inverse on the left gives the turn in the object's own frame, which is
    // what makes the angle below one about local y.
    const Quaternion turn = before.inverse() * engel.transform().rotation();
    // Twice the arc tangent of y over w keeps the sign of the turn: kind 1 gives 120 / 60 = 2
    // degrees a frame, kind 5 gives -1.5.
    const float degrees = 2 * math::Atan2(turn.y, turn.w) * math::kRadToDeg;
    EXPECT_NEAR(degrees, c.degreesPerSecond / 60.0f, 1e-3f);
  }
}

class Obstacles : public ::testing::Test, public CrowdLevel {
 protected:
  // Kind 0 does not turn, as the spin test shows, so the obstacle's own motion plays no part in
  // the catches.
  Engel& ObstacleAt(World& w, float z) {
    GameObject& o = w.Create("obstacle");
    o.transform().SetPosition({0, 0.5f, z});
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize({6.3f, 1, 0.5f});
    box.SetTrigger(true);
    auto& engel = o.AddComponent<Engel>();
    engel.ObstacleType = 0;
    return engel;
  }
  // Delivers the contact straight to the obstacle, wherever the member stands. The index is
  // resolved at the call, so once a caught member has been removed the last valid index is one
  // lower.
  void Catch(int memberIndex) {
    world.SendTriggerEnter(*world.Find("/obstacle"), *member(memberIndex).GetComponent<Collider>());
  }
};

TEST_F(Obstacles, EveryTouchingMemberIsCaughtAndTheLabelFollowsAFifthLater) {
  Build(10, [this](World& w) { ObstacleAt(w, 30); });
  move->SetEnabled(false);
  Frames(1);
  Catch(9);
  Frames(1);
  EXPECT_EQ(troops(), 9);
  EXPECT_EQ(label(), "10");
  Seconds(0.2f);
  EXPECT_EQ(label(), "9");
  // One catch gives one vibration of 10.
  EXPECT_EQ(device.vibrations(), std::vector<int>{10});
}

TEST_F(Obstacles, OneSpeedSequenceCoversEveryCatchOfItsTwoSeconds) {
  Build(10, [this](World& w) { ObstacleAt(w, 30); });
  move->SetEnabled(false);
  Frames(1);
  auto speed = [this] { return member(0).GetComponent<NavMeshAgent>()->speed; };
  auto setSpeeds = [this](float s) {
    for (int i = 0; i < troops(); ++i) member(i).GetComponent<NavMeshAgent>()->speed = s;
  };
  // 0.3 is a marker, different from both speeds the sequence writes, so a change can be put down
  // to the sequence.
  setSpeeds(0.3f);
  Catch(9);
  Seconds(0.5f);
  // The first catch left nine members, so index 8 is now the last one.
  Catch(8);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(speed(), 3.5f) << "catch-up speed one second after the first catch";
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(speed(), 0.9f) << "slow catch-up speed after two seconds";
  // Two seconds have passed since the first catch. A sequence begun by the second one, half a
  // second later, would write its last speed at 2.5 seconds, inside the second that follows, and
  // replace the marker.
  setSpeeds(0.3f);
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(speed(), 0.3f) << "the second catch started no sequence of its own";

  Catch(7);  // more than two seconds after the first: a new sequence
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(speed(), 3.5f);
}

TEST_F(Obstacles, TheCatchThatEmptiesTheCrowdEndsTheRunAFifthLater) {
  // The mover stays on here: the crowd runs into the obstacle at z 3 by itself, and the loop gives
  // it at most 120 frames, two seconds, to get there.
  Build(1, [this](World& w) { ObstacleAt(w, 3); });
  int frames = 0;
  while (troops() > 0 && frames++ < 120) Frames(1);
  ASSERT_EQ(troops(), 0);
  // The crowd is already empty but the clock still runs; the end comes with the delayed part of
  // the catch.
  EXPECT_EQ(world.time().timeScale(), 1);
  Seconds(0.2f);
  EXPECT_EQ(world.time().timeScale(), 0);
  EXPECT_FALSE(move->enabled());
}

TEST_F(Obstacles, ContactsOfOtherObjectsChangeNothing) {
  Build(3, [this](World& w) {
    ObstacleAt(w, 30);
    w.Create("crate").AddComponent<BoxCollider>();
  });
  world.SendTriggerEnter(*world.Find("/obstacle"), *world.Find("/crate")->GetComponent<Collider>());
  Frames(30);
  EXPECT_EQ(troops(), 3);
  EXPECT_TRUE(device.vibrations().empty());
}

}  // namespace
}  // namespace td::test
