// Troop members: following the leader, the run animation, and the trade against enemies.

#include <gtest/gtest.h>

#include "crowd/Agent.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

// The fixture adds the crowd level to a gtest class, so a test can build a level, advance it by
// frames or seconds and then read the crowd, the stored settings and the recorded vibrations.
class Members : public ::testing::Test, public CrowdLevel {
 protected:
  // An enemy member standing in the crowd's path: a kinematic trigger capsule tagged "Enemy".
  static GameObject& Enemy(World& w, Vector3 at, const char* tag = "Enemy") {
    GameObject& enemy = w.Create("enemy");
    enemy.SetTag(tag);
    enemy.transform().SetPosition(at);
    auto& body = enemy.AddComponent<Rigidbody>();
    body.isKinematic = true;
    auto& capsule = enemy.AddComponent<CapsuleCollider>();
    capsule.SetCenter({0, 0.5f, 0});
    capsule.SetRadius(0.25f);
    capsule.SetHeight(1);
    capsule.SetTrigger(true);
    return enemy;
  }
};

TEST_F(Members, GatherAroundTheLeaderAndRunOnceTheRunStarts) {
  Build(12);
  // With Move off the leader stays where it is, so these 60 frames only gather the members. The
  // run animation follows Move's enabled state, hence false here and true one frame after Move is
  // switched on.
  move->SetEnabled(false);
  Frames(60);
  for (int i = 0; i < troops(); ++i) {
    EXPECT_LT(Vector3::Distance(member(i).transform().position(), player->transform().position()), 1.5f);
    EXPECT_FALSE(member(i).GetComponent<Animator>()->GetBool("isRunning")) << "standing before the start";
  }
  move->SetEnabled(true);
  Frames(1);
  for (int i = 0; i < troops(); ++i) EXPECT_TRUE(member(i).GetComponent<Animator>()->GetBool("isRunning"));
  player->AddNewCharacter();
  Frames(1);
  EXPECT_TRUE(member(troops() - 1).GetComponent<Animator>()->GetBool("isRunning"))
      << "a member made during the run runs from its first frame";
}

TEST_F(Members, KeepUpWithTheRunningLeader) {
  Build(20);
  Seconds(5);
  const Vector3 leader = player->transform().position();
  EXPECT_GT(leader.z, 30);
  for (int i = 0; i < troops(); ++i) EXPECT_LT(Vector3::Distance(member(i).transform().position(), leader), 2.5f);
}

TEST_F(Members, AnEnemyContactTradesOneMemberForOneEnemy) {
  Ref<GameObject> enemy, decoy;
  // The decoy stands at z = 4, nearer than the enemy at z = 6, so the crowd has passed it by the
  // time the trade happens. A count of 4 then means that the decoy cost nothing.
  Build(5, [&](World& w) {
    enemy = Enemy(w, {0, 0, 6});
    decoy = Enemy(w, {1.0f, 0, 4}, "Untagged");
  });
  // A Ref turns false once its object is destroyed, which ends the loop on the frame of the trade.
  // The cap of 120 frames lets a missed contact fail the check below instead of looping for ever.
  int frames = 0;
  while (enemy && frames++ < 120) Frames(1);
  EXPECT_FALSE(enemy);
  EXPECT_EQ(troops(), 4);
  EXPECT_EQ(label(), "4");
  // This has to be read right after the contact, since the slow speed lasts only until the crowd
  // has had a short quiet spell.
  EXPECT_FLOAT_EQ(move->runSpeed, 1.8f) << "the crowd slows for the fight";
  EXPECT_EQ(StoredSettings::ReadInt(keys::TowerPassed), 0);
  Seconds(1);
  EXPECT_TRUE(decoy) << "only objects tagged Enemy are traded";
  EXPECT_EQ(troops(), 4);
  EXPECT_EQ(device.vibrations(), std::vector<int>{10});
}

TEST_F(Members, TheLastMembersTradeEndsTheRun) {
  Build(1, [](World& w) { Enemy(w, {0, 0, 5}); });
  Seconds(2);
  EXPECT_EQ(troops(), 0);
  EXPECT_EQ(label(), "0");
  EXPECT_EQ(world.time().timeScale(), 0);
  EXPECT_FALSE(move->enabled());
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalPlayCount), 1);
  EXPECT_EQ(StoredSettings::ReadInt(keys::PlayedSession), 1);
}

// Off the road beside the fixture's road there is no fall volume: what takes the member is the
// time it has been off the walkable ground with its agent on.
TEST_F(Members, AMemberOffTheRoadWhereNoFallTakesItIsLostAfterAWhile) {
  // Three members show an ordinary loss, one member the loss that also stops the time.
  for (int start : {3, 1}) {
    SCOPED_TRACE(start);
    Build(start);
    Frames(2);
    // Vibrations felt before the hop are counted here, so that the comparison below sees only
    // those that come after it.
    const size_t felt = device.vibrations().size();
    Ref<GameObject> stray = member(0);
    const Vector3 at = stray->transform().position();
    stray->transform().SetPosition({at.x + 9, at.y + 0.5f, at.z});
    // The loss must fall between 1.5 and 5.5 seconds after the hop: the first wait proves the
    // delay, the second that it ends.
    Seconds(1.5f);
    ASSERT_TRUE(stray) << "a short hop off the ground is no loss";
    EXPECT_FALSE(stray->GetComponent<NavMeshAgent>()->isOnNavMesh());
    Seconds(4);
    EXPECT_FALSE(stray);
    EXPECT_EQ(troops(), start - 1);
    EXPECT_EQ(label(), std::to_string(start - 1));
    EXPECT_EQ(std::vector<int>(device.vibrations().begin() + static_cast<long>(felt), device.vibrations().end()), std::vector<int>{10});
    EXPECT_EQ(world.time().timeScale(), start == 1 ? 0 : 1) << "the last member's loss ends the run";
  }
}

}  // namespace
}  // namespace td::test
