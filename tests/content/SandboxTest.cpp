// The sandbox scene runs on the real services: the crowd follows its leader over the road,
// past the hole, through the triggers.

#include <gtest/gtest.h>

#include "content/Sandbox.h"
#include "content/SandboxCounter.h"
#include "engine/nav/NavMeshAgent.h"
#include "support/PhysicsFixture.h"
#include "support/Recorder.h"

namespace td {
namespace {

TEST(Sandbox, TheCrowdRunsTenSecondsPastTheHoleAndThroughTheTriggers) {
  test::PhysicsWorld s;
  s.world.RegisterScene(2, "sandbox", BuildSandbox);
  s.world.LoadSceneNow(2);
  test::RunFrames(s.world, 600);

  const Vector3 leader = s.world.Find("/CrowdOrigin/Leader")->transform().position();
  EXPECT_GT(leader.z, 60);
  int onMesh = 0, withCrowd = 0;
  for (NavMeshAgent* agent : s.world.FindComponents<NavMeshAgent>()) {
    onMesh += agent->isOnNavMesh();
    withCrowd += Vector3::Distance(agent->transform().position(), leader) < 12;
  }
  EXPECT_EQ(onMesh, 300);
  EXPECT_GE(withCrowd, 290);
  int contacts = 0;
  for (SandboxCounter* counter : s.world.FindComponents<SandboxCounter>()) contacts += counter->count;
  EXPECT_GT(contacts, 50);
  // The two bodies dropped over the hole fell through it.
  int fallen = 0;
  for (Transform* root : s.world.roots())
    if (root->gameObject().name() == "over the hole" && root->position().y < -5) ++fallen;
  EXPECT_EQ(fallen, 2);
}

}  // namespace
}  // namespace td
