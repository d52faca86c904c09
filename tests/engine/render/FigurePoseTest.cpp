// The little person's poses from the animator's flags, and the animator's clock.
#include <gtest/gtest.h>

#include "engine/render/Animator.h"
#include "engine/render/FigurePose.h"
#include "support/Recorder.h"

namespace td::render {
namespace {

// Parts 2, 3 are the legs, 4, 5 the arms (left, right); a limb's local +y runs from its far
// end to its joint, so -y through the matrix is where the hand or foot points.
Vector3 LimbPoints(const PartPlacement& p) { return p.local.MultiplyVector({0, -1, 0}).normalized(); }
Vector3 CenterOf(const PartPlacement& p) { return p.local.MultiplyPoint({0, 0, 0}); }

TEST(FigurePose, RunningSwingsTheLegsOverTimeWhileStandingKeepsThemStill) {
  auto runA = PoseFigure(Pose::Running, 0.0f), runB = PoseFigure(Pose::Running, 0.15f);
  EXPECT_GT(Vector3::Distance(LimbPoints(runA[2]), LimbPoints(runB[2])), 0.3f);
  auto standA = PoseFigure(Pose::Standing, 0.0f), standB = PoseFigure(Pose::Standing, 0.15f);
  EXPECT_LT(Vector3::Distance(LimbPoints(standA[2]), LimbPoints(standB[2])), 0.01f);
  EXPECT_LT(LimbPoints(standA[2]).y, -0.99f);  // legs straight down
}

TEST(FigurePose, EachPoseReadsAsItsAction) {
  // Punching: one arm reaches forward (+z) at some point of the jab.
  float bestForward = -1;
  for (float t = 0; t < 1; t += 0.05f) {
    auto p = PoseFigure(Pose::Punching, t);
    bestForward = std::max({bestForward, LimbPoints(p[4]).z, LimbPoints(p[5]).z});
  }
  EXPECT_GT(bestForward, 0.9f);
  // Dancing: both arms up.
  auto dance = PoseFigure(Pose::Dancing, 0.3f);
  EXPECT_GT(LimbPoints(dance[4]).y, 0.5f);
  EXPECT_GT(LimbPoints(dance[5]).y, 0.5f);
  // Every pose keeps the head on top and the figure about one unit tall.
  for (Pose pose : {Pose::Standing, Pose::Running, Pose::Punching, Pose::Dancing}) {
    auto p = PoseFigure(pose, 0.4f);
    EXPECT_GT(CenterOf(p[1]).y, CenterOf(p[0]).y);
    EXPECT_NEAR(CenterOf(p[1]).y + 0.15f, 1.0f, 0.08f);  // the top of the head
  }
}

TEST(Animator, TheClockRunsOnlyWhileEnabledAndEveryFlagIsKept) {
  World world;
  GameObject& member = world.Create("Member");
  Animator& animator = member.AddComponent<Animator>();
  animator.SetBool("isRunning", true);
  animator.SetBool("isRunning", false);
  animator.SetBool("isDancing", true);
  EXPECT_FALSE(animator.GetBool("isRunning"));
  EXPECT_TRUE(animator.GetBool("isDancing"));
  EXPECT_FALSE(animator.GetBool("neverSet"));

  float start = animator.poseTime();
  test::RunFrames(world, 30);
  EXPECT_NEAR(animator.poseTime() - start, 0.5f, 1e-3f);
  animator.SetEnabled(false);
  float frozen = animator.poseTime();
  test::RunFrames(world, 30);
  EXPECT_EQ(animator.poseTime(), frozen);
  EXPECT_TRUE(animator.GetBool("isDancing"));
}

}  // namespace
}  // namespace td::render
