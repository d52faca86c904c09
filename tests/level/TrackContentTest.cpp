// The road pieces under real physics and navigation: the navigation mesh follows the placed
// pieces (holes at the fall gaps), and the ground under a mirrored piece is solid.

#include "content/TrackContent.h"

#include <gtest/gtest.h>

#include "level/LevelScene.h"
#include "platform/detour/DetourNavigation.h"
#include "platform/bullet/BulletPhysics.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TextMesh.h"
#include "hazards/RedAgent.h"
#include "hazards/Tower.h"
#include "hazards/Towerpower.h"

namespace td::test {
namespace {

class PhysicalLevel : public LevelScene {
 public:
  PhysicalLevel() {
    world.Provide<Physics>(&physics);
    world.AddSystem(physics);
    world.Provide<Navigation>(&navigation);
    world.AddSystem(navigation);
  }
  ~PhysicalLevel() {
    world.RemoveSystem(navigation);
    world.RemoveSystem(physics);
  }
  BulletPhysics physics;
  DetourNavigation navigation;
};

// Start, plain road, the half piece at slot 4 with its gap at 5, plain road, the end at 9.
Data::Levels TenSlotsWithAFallAtFour() {
  Data::Levels r;
  r.yolSayisi = 10;
  r.isFallPart = true;
  r.fallpart = 4;
  return r;
}

TEST(TrackContent, TheNavigationMeshCoversThePlacedRoadAndLeavesTheFallGapOpen) {
  PhysicalLevel level;
  LevelGenerator1& g = level.Build(TenSlotsWithAFallAtFour());
  RunFrames(level.world, 1);  // the mesh follows the placed pieces before the agents move
  const float pitch = g.pitch();
  const float half = g.roadPieces()[4]->transform().position().z;
  struct Probe {
    const char* where;
    Vector3 point;
    bool onMesh;
  };
  const Probe probes[] = {
      {"where the crowd starts", {0, 0, 0}, true},
      {"slot 2, near the edge", {2.9f, 0, -2 * pitch - 5}, true},
      {"the seam between slots 2 and 3", {0, 0, -2.5f * pitch - 5}, true},
      {"beyond the road's side", {5.5f, 0, -2 * pitch - 5}, false},
      {"the middle of the fall gap", {0, 0, half + 22.6f}, false},
      {"slot 6, after the gap", {0, 0, -6 * pitch - 5}, true},
      {"the run-out behind the finish", {0, 0, -9 * pitch - 3.6f + 30}, true},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.where);
    Vector3 hit;
    EXPECT_EQ(level.navigation.SamplePosition(p.point, 0.5f, hit), p.onMesh);
    if (p.onMesh) {
      EXPECT_NEAR(hit.y, 0.0f, 0.05f);
    }
  }
  // The ramp's top is walkable up to its lip.
  Vector3 hit;
  ASSERT_TRUE(level.navigation.SamplePosition({0, 0.8f, half + 19.6f}, 0.5f, hit));
  EXPECT_GT(hit.y, 0.6f);
}

TEST(TrackContent, ABodyFallingOntoAMirroredPieceLandsOnItsTop) {
  PhysicalLevel level;
  Data::Levels r;
  r.yolSayisi = 4;
  LevelGenerator1& g = level.Build(r);
  GameObject& ball = level.world.Create("ball");
  ball.transform().SetPosition({1, 2, -1 * g.pitch() - 5});
  ball.AddComponent<Rigidbody>();
  ball.AddComponent<SphereCollider>().SetRadius(0.3f);
  RunFrames(level.world, 120);
  EXPECT_NEAR(ball.transform().position().y, 0.3f, 0.05f);
}

TEST(TrackContent, PlacedGroupsAndTowersStartFromTheLevelsNumbers) {
  PhysicalLevel level;
  Data::Levels r;
  r.yolSayisi = 10;
  r.EngelNo = {Data::Enemy, Data::Robo, Data::Pengu};
  r.enemyamounts = {6};
  r.toweramounts = {17, 23};
  LevelGenerator1& g = level.Build(r);
  RunFrames(level.world, 12);  // the group spawns 0.1 s after it first ran
  ASSERT_EQ(g.obstacles().size(), 3u);
  GameObject& group = *g.obstacles()[0];
  EXPECT_EQ(group.transform().childCount() - 2, 6);
  EXPECT_EQ(group.transform().GetChild(0).gameObject().GetComponent<TextMesh>()->text, "6");
  struct TowerCase {
    size_t entry;
    int power;
    bool robot, penguin;
  };
  for (const TowerCase& c : {TowerCase{1, 17, true, false}, TowerCase{2, 23, false, true}}) {
    SCOPED_TRACE(c.power);
    GameObject& tower = *g.obstacles()[c.entry];
    auto* body = tower.transform().Find("body")->gameObject().GetComponent<Tower>();
    ASSERT_NE(body, nullptr);
    // The tower's wiring points into its own clone: the power written there reaches it.
    EXPECT_EQ(body->towerpower.get(), tower.GetComponent<Towerpower>());
    EXPECT_EQ(body->Power, c.power);
    EXPECT_EQ(body->count->text, std::to_string(c.power));
    EXPECT_EQ(body->isRobot, c.robot);
    EXPECT_EQ(body->isPengu, c.penguin);
  }
}

// A troop member's body as a landing leaves it (no agent): it hovers under the landing's drag.
GameObject& LandedMember(World& world, Vector3 at) {
  GameObject& member = world.Create("member");
  member.SetTag("Agent");
  member.transform().SetPosition(at);
  auto& body = member.AddComponent<Rigidbody>();
  body.drag = 6000;
  body.mass = 10;
  body.freezeRotation = true;
  auto& capsule = member.AddComponent<CapsuleCollider>();
  capsule.SetRadius(0.27f);
  capsule.SetHeight(0.95f);
  capsule.SetCenter({0, 0.475f, 0});
  return member;
}

// A member that has left the road hovers under the drag of a landing: wherever that is, off
// either edge, in the gap or past the end, it is lost within about a second; on the road, on
// the ramp or in mid-jump over the gap it stays.
TEST(TrackContent, AMemberOffTheRoadIsLostWithinASecondWhereverItLeft) {
  PhysicalLevel level;
  LevelGenerator1& g = level.Build(TenSlotsWithAFallAtFour());
  const float slot2 = g.roadPieces()[2]->transform().position().z;
  const float half = g.roadPieces()[4]->transform().position().z;
  const float finish = g.roadPieces()[9]->transform().position().z;
  struct Case {
    const char* where;
    Vector3 at;
    bool lost;
  };
  const Case cases[] = {
      {"on the road by its right edge", {2.9f, 0, slot2}, false},
      {"beside the left edge", {-4.2f, 0, slot2}, true},
      {"high beside the right edge", {4.2f, 2.5f, slot2}, true},
      {"beside the start", {4.2f, 0, 0}, true},
      {"beside the ramp", {-4.2f, 0.5f, half + 18}, true},
      {"on the ramp", {0, 0.3f, half + 16.8f}, false},
      {"over the gap at the road's height", {0, 0.3f, half + 22.6f}, false},
      {"down in the gap", {1, -1.2f, half + 22.6f}, true},
      {"beside the bonus zones", {-4.2f, 0, finish + 30}, true},
      {"off the end", {0, -1.0f, finish + content::FinishRunOut() + 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const Ref<GameObject> alive = LandedMember(level.world, c.at);
    RunFrames(level.world, 60);
    EXPECT_EQ(!alive, c.lost);
    if (alive) level.world.Destroy(*alive);
    RunFrames(level.world, 1);
  }
}

// Past the throw the ramp's top ends at the gap: a member standing there, set down from the
// air, could go no farther. It is thrown wherever on the upper ramp it stands.
TEST(TrackContent, AMemberOnTheJumpRampsTopIsThrownUpToItsLip) {
  PhysicalLevel level;
  LevelGenerator1& g = level.Build(TenSlotsWithAFallAtFour());
  const float half = g.roadPieces()[4]->transform().position().z;
  for (float along : {18.0f, 19.4f, 19.9f}) {
    SCOPED_TRACE(along);
    GameObject& member = LandedMember(level.world, {0, 0.9f * (along - 16) / 4, half + along});
    RunFrames(level.world, 2);
    EXPECT_FLOAT_EQ(member.GetComponent<Rigidbody>()->mass, 3) << "thrown";
    level.world.Destroy(member);
    RunFrames(level.world, 1);
  }
}

}  // namespace
}  // namespace td::test
