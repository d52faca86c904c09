// Enemy groups: the spawn, the label, the approach, and the fight member for member.

#include <gtest/gtest.h>

#include "content/TrackContent.h"
#include "hazards/RedAgent.h"
#include "engine/nav/NavMeshAgent.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

struct GroupLevel : CrowdLevel {
  // The game's enemy group template, placed on the road at z with `enemies` members.
  void BuildWithGroup(int troops, int enemies, float z) {
    // The amount goes on the placed clone before the level's first frame, so it is in place when
    // the members spawn a tenth of a second into the run.
    Build(troops, [&](World& w) {
      GameObject* groupTemplate = content::MakeObstacleTemplates(w)[0];
      GameObject& placed = w.Instantiate(*groupTemplate, {0, 0, z}, Quaternion::identity());
      placed.GetComponent<RedAgent>()->EnemyAmount = enemies;
    });
    group = world.FindComponent<RedAgent>();
  }
  // Two of the group's children are fixed parts and the rest are members, so a group of ten counts
  // 12 - 2 = 10, and one that has not spawned yet counts 0.
  int enemiesLeft() const { return group->transform().childCount() - 2; }
  RedAgent* group = nullptr;
};

class EnemyGroups : public ::testing::Test, public GroupLevel {};

TEST_F(EnemyGroups, SpawnATenthOfASecondInAndStandStillOnceSettled) {
  BuildWithGroup(1, 10, 40);
  // With the mover off the crowd stays where it is, so no fight disturbs the counts.
  move->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(group->text->text, "0");
  Seconds(0.15f);
  EXPECT_EQ(enemiesLeft(), 10);
  EXPECT_EQ(group->text->text, "10");
  Seconds(1.5f);
  // Children 0 and 1 are the fixed parts; index 2 is the first member.
  const Transform& first = group->transform().GetChild(2);
  EXPECT_FLOAT_EQ(first.gameObject().GetComponent<NavMeshAgent>()->speed, 0);
  const Vector3 before = first.position();
  Seconds(1);
  EXPECT_LT(Vector3::Distance(before, first.position()), 0.05f);
}

TEST_F(EnemyGroups, AnEmptyGroupEndsTheFightAndHidesItsLabel) {
  BuildWithGroup(1, 0, 40);
  // Raised beforehand, so that reading 0 afterwards proves the group cleared it.
  StoredSettings::WriteInt(keys::IsEnemyZone, 1);
  Seconds(0.2f);
  EXPECT_EQ(StoredSettings::ReadInt(keys::IsEnemyZone), 0);
  EXPECT_FALSE(group->text->gameObject().activeSelf());
}

TEST(EnemyFight, TheLargerSideWinsMemberForMember) {
  struct Case {
    int troops, enemies;
    bool crowdSurvives;
  };
  // 20 against 8 leaves 12 troops; 6 against 12 leaves none and stops the clock.
  for (const Case c : {Case{20, 8, true}, Case{6, 12, false}}) {
    SCOPED_TRACE(testing::Message() << c.troops << " against " << c.enemies);
    GroupLevel f;
    f.BuildWithGroup(c.troops, c.enemies, 30);
    f.Seconds(12);
    if (c.crowdSurvives) {
      EXPECT_EQ(f.enemiesLeft(), 0);
      EXPECT_EQ(f.troops(), c.troops - c.enemies);
      // The group stands at z 30, so 45 is well past the place of the fight.
      EXPECT_GT(f.origin->transform().position().z, 45) << "the crowd ran on after the fight";
    } else {
      EXPECT_EQ(f.troops(), 0);
      EXPECT_EQ(f.world.time().timeScale(), 0) << "the run ended in failure";
    }
  }
}

}  // namespace
}  // namespace td::test
