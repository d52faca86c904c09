// Steering, forward motion and the speed states of the crowd origin.

#include <gtest/gtest.h>

#include "engine/nav/NavMeshAgent.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

class MoveRun : public ::testing::Test, public CrowdLevel {
 protected:
  void SetUp() override {
    Build(1);
    Frames(1);
  }
  // Moves the origin sideways only, keeping the height and the distance already run.
  void PlaceAt(float x) {
    const Vector3 p = origin->transform().position();
    origin->transform().SetPosition({x, p.y, p.z});
  }
  float x() const { return origin->transform().position().x; }
  // One frame in which touch 0 moves by dx pixels.
  void DragFrame(float dx) {
    // The pointer takes absolute positions, so the finger's place is kept between calls and each
    // drag is relative to the last one.
    fingerX += dx;
    input.PointerMove({fingerX, 900});
    Frames(1);
  }
  void FingerDown() {
    input.PointerDown({fingerX, 900});
    Frames(1);
  }
  float fingerX = 360;
};

TEST_F(MoveRun, RunsForwardAtFullSpeedEachFrame) {
  const float z = origin->transform().position().z;
  Frames(1);
  EXPECT_NEAR(origin->transform().position().z - z, 6.65f / 60.0f, 1e-5f);
}

TEST_F(MoveRun, SteeringStopsAtTheLimitsUnlessTheDragLeadsBack) {
  // The limit is 3.15, the road's edge, less the half-width: 3.15 - 0.8 = 2.35. Steering moves
  // 0.01 units per pixel, so the drag of -30 below takes x from 2.4 to 2.1.
  move->PlayerLastDistance = 0.8f;  // limits at +-2.35
  FingerDown();
  PlaceAt(2.4f);
  DragFrame(+20);
  EXPECT_FLOAT_EQ(x(), 2.4f) << "beyond the limit a drag outwards does nothing";
  DragFrame(-30);
  EXPECT_NEAR(x(), 2.1f, 1e-5f);
  Frames(1);
  EXPECT_NEAR(x(), 2.1f, 1e-5f) << "a finger that does not move does not steer";

  // The edge is at 3.15, so 3.2 lies more than 0.03 beyond it and is set back to 2.35, while 2.4
  // and 3.0 are left alone.
  PlaceAt(3.2f);
  DragFrame(+5);
  EXPECT_FLOAT_EQ(x(), 2.35f) << "more than 0.03 past the road's edge snaps to the limit";

  PlaceAt(2.0f);
  // The limit is tested before the step: 2.0 is inside, so the whole 100 pixels count and x ends
  // at 3.0. CheckAgent is what brings it back to 2.35.
  DragFrame(+100);
  EXPECT_NEAR(x(), 3.0f, 1e-5f) << "one frame's drag may carry the crowd past the limit";
  DragFrame(+10);
  EXPECT_NEAR(x(), 3.0f, 1e-5f);
  move->CheckAgent();
  EXPECT_FLOAT_EQ(x(), 2.35f);

  PlaceAt(-2.4f);
  DragFrame(-20);
  EXPECT_FLOAT_EQ(x(), -2.4f);
  DragFrame(+30);
  EXPECT_NEAR(x(), -2.1f, 1e-5f);
}

TEST_F(MoveRun, EnemyContactsHoldTheSlowSpeedUntilAQuietThirdOfASecond) {
  // Does what an enemy contact does to Move: slow speed, enemy state, and the quiet timer back to
  // zero.
  auto enemyContact = [this] {
    move->runSpeed = 1.8f;
    move->EnemyZoneEntered();
    move->time = 0;
  };
  Seconds(0.5f);
  enemyContact();
  EXPECT_EQ(StoredSettings::ReadInt(keys::TowerPassed), 0);
  Seconds(0.2f);
  EXPECT_FLOAT_EQ(move->runSpeed, 1.8f);
  EXPECT_TRUE(move->isEnemyZone);
  // Each new contact restarts the timer, so the waits do not add up. After the last one the crowd
  // is still slow at 0.3 s and back at full speed by 0.4 s.
  enemyContact();
  Seconds(0.2f);
  enemyContact();
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(move->runSpeed, 1.8f);
  Seconds(0.1f);
  EXPECT_FLOAT_EQ(move->runSpeed, 6.65f);
  EXPECT_FALSE(move->isEnemyZone);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TowerPassed), 1);
}

TEST_F(MoveRun, SteeringIsOffInTheEnemyState) {
  FingerDown();
  move->EnemyZoneEntered();
  move->time = 0;
  const float before = x();
  DragFrame(+50);
  EXPECT_FLOAT_EQ(x(), before);
}

// The sizes 28 and 29 sit on either side of a step in the table. CatchIt3 then hands the slow
// speed to the members' agents.
TEST(MoveCatchUp, SpeedsFollowTheCrowdSize) {
  struct Case {
    int troops;
    float fast, slow;
  };
  for (const Case c : {Case{28, 3.5f, 0.9f}, Case{29, 2.8f, 0.55f}, Case{149, 0.5f, 0.05f}}) {
    SCOPED_TRACE(c.troops);
    CrowdLevel f;
    f.Build(c.troops);
    EXPECT_FLOAT_EQ(f.move->OptimalCatchSpeed(), c.fast);
    EXPECT_FLOAT_EQ(f.move->OptimalCatchSpeedSlow(), c.slow);
    f.move->CatchIt3();
    EXPECT_FLOAT_EQ(f.member(0).GetComponent<NavMeshAgent>()->speed, c.slow);
  }
}

TEST_F(MoveRun, TheFirstSpeedUpStartsTheCatchUpOnce) {
  EXPECT_FALSE(move->isCatching);
  Seconds(0.4f);
  EXPECT_TRUE(move->isCatching);
  EXPECT_TRUE(move->isSpeedUped);
  EXPECT_FLOAT_EQ(member(0).GetComponent<NavMeshAgent>()->speed, 3.5f);
  // A speed of 1 matches neither catch-up value for this crowd, so a second catch-up would
  // overwrite it and be noticed.
  member(0).GetComponent<NavMeshAgent>()->speed = 1;
  Seconds(1);
  EXPECT_FLOAT_EQ(member(0).GetComponent<NavMeshAgent>()->speed, 1) << "it does not run again";
}

}  // namespace
}  // namespace td::test
