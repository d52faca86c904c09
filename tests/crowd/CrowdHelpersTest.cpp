// The camera, the stoppers, the shared half-width and the fight zones' pull.

#include <gtest/gtest.h>

#include "crowd/CameraFollow.h"
#include "crowd/DetectPole.h"
#include "crowd/FightScript.h"
#include "crowd/PlayerStopper.h"
#include "crowd/TowerFight.h"
#include "engine/physics/Collider.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

class CrowdHelpers : public ::testing::Test, public CrowdLevel {};

// The origin at z = 100 puts the camera at 92.6, a trail of 7.4, within a single frame. The x of
// 0.5 and the height of 9 were set by hand beforehand and must come through unchanged.
TEST_F(CrowdHelpers, CameraTrailsTheFollowedObjectKeepingItsHeightAndSide) {
  Build(1, [](World& w) { content::BuildCamera(w, *w.Find("/PlayerOrigin")); });
  GameObject& camera = *world.Find("/MainCamera");
  camera.transform().SetPosition({0.5f, 9, 0});
  move->SetEnabled(false);
  origin->transform().SetPosition({0, 0, 100});
  Frames(1);
  EXPECT_FLOAT_EQ(camera.transform().position().z, 92.6f);
  EXPECT_FLOAT_EQ(camera.transform().position().x, 0.5f);
  EXPECT_FLOAT_EQ(camera.transform().position().y, 9);
}

TEST_F(CrowdHelpers, AStopperSwitchesItsObjectOffATwelfthOfASecondAfterTheFirstMember) {
  Ref<GameObject> blocker, volume;
  Build(3, [&](World& w) {
    blocker = w.Create("blocker");
    volume = w.Create("stopper");
    volume->transform().SetPosition({0, 0.5f, 0});
    auto& box = volume->AddComponent<BoxCollider>();
    box.SetSize({6.3f, 1, 2});
    box.SetTrigger(true);
    volume->AddComponent<PlayerStopper>().stopper = blocker;
    // The volume stays off while the crowd settles, so the moment of the first contact is known:
    // it follows the switch-on below.
    volume->SetActive(false);
  });
  move->SetEnabled(false);
  Frames(30);
  volume->SetActive(true);  // the crowd stands inside: the next physics step reports it
  // Seven frames are about 0.117 s, still short of the 0.12 s delay. Three more make about 0.167
  // s, which is past the delay plus one physics step, 0.14 s.
  Frames(7);
  EXPECT_TRUE(blocker->activeSelf());
  Frames(3);
  EXPECT_FALSE(blocker->activeSelf()) << "0.12 s after the contact, which came within one 0.02 s step";
  blocker->SetActive(true);
  // Half a second is several times the delay, so a second switch-off set going by the members
  // still inside would show here.
  Frames(30);
  EXPECT_TRUE(blocker->activeSelf()) << "members staying inside make no new contact";
}

// The member placed at x = 2 sets the half-width to 2. Once it is gone the others stand closer to
// the centre and a new measurement would come out smaller, yet the stored value has to stay.
TEST_F(CrowdHelpers, TheSharedHalfWidthNeverShrinks) {
  Build(6);
  move->SetEnabled(false);
  member(0).transform().SetPosition({2.0f, 0, 0});
  DetectPole& pole = DetectPole::Instance(world);
  EXPECT_EQ(pole.gameObject().name(), "DetectPole");
  pole.DetectRightPole();
  EXPECT_NEAR(move->PlayerLastDistance, 2.0f, 1e-4f);
  world.Destroy(member(0));
  // Destruction takes effect at the end of the frame. Without this one the second measurement
  // would still find the member at x = 2.
  Frames(1);
  pole.DetectRightPole();
  EXPECT_NEAR(move->PlayerLastDistance, 2.0f, 1e-4f);
}

// One crowd start position and the time the pull should need to bring the origin within 0.05 of
// the centre line.
struct PullCase {
  const char* zone;
  float startX;
  int entries;
  float secondsToBand;  // < 0: never pulled
};

// The kind picks the component and also names the object, which is how the tests find the zone
// again. The value "fight" gives a FightScript, anything else a TowerFight.
GameObject& FightZoneAt(World& w, const char* kind, float z) {
  GameObject& zone = w.Create(kind);
  zone.transform().SetPosition({0, 0.5f, z});
  auto& box = zone.AddComponent<BoxCollider>();
  box.SetSize({8, 2, 1});
  box.SetTrigger(true);
  if (std::string_view(kind) == "fight") {
    zone.AddComponent<FightScript>();
  } else {
    zone.AddComponent<TowerFight>();
  }
  return zone;
}

TEST(FightZones, PullTheCrowdToTheCentreLineWhileTheFightLasts) {
  // A start at 1 leaves 0.95 units to the edge of the band. At 0.4 units per second that takes
  // 2.375 s, at the tower's 0.45 about 2.11 s. The start at -1 checks that the pull works from the
  // other side too.
  for (const PullCase c : {PullCase{"fight", 1.0f, 1, 0.95f / 0.4f}, PullCase{"tower", 1.0f, 1, 0.95f / 0.45f},
                           PullCase{"fight", 0.03f, 1, -1}, PullCase{"fight", -1.0f, 1, 0.95f / 0.4f}}) {
    SCOPED_TRACE(testing::Message() << c.zone << " from " << c.startX);
    CrowdLevel f;
    f.Build(1, [&](World& w) { FightZoneAt(w, c.zone, 30); });
    // With Move off the crowd never runs to the zone at z = 30, so the only entry is the one sent
    // by hand, and x changes through the pull alone.
    f.move->SetEnabled(false);
    f.origin->transform().SetPosition({c.startX, 0, 0});
    f.Frames(1);
    f.world.SendTriggerEnter(*f.world.Find(c.zone), *f.member(0).GetComponent<Collider>());
    StoredSettings::WriteInt(keys::TowerPassed, 0);  // the crowd stays in the enemy state
    int frames = 0;
    // The 600 frames are ten seconds, far more than the slowest case needs, so a pull that never
    // arrives fails the timing check instead of hanging.
    while (std::fabs(f.origin->transform().position().x) > 0.05f && frames < 600) {
      f.Frames(1);
      ++frames;
    }
    if (c.secondsToBand < 0) {
      EXPECT_FLOAT_EQ(f.origin->transform().position().x, c.startX);
    } else {
      EXPECT_NEAR(static_cast<float>(frames) / 60.0f, c.secondsToBand, 0.05f);
      f.Seconds(1);
      EXPECT_LE(std::fabs(f.origin->transform().position().x), 0.05f) << "stays in the band";
    }
  }
}

TEST(FightZones, TenEntriesPullTenTimesAsFastAndAllEndOnceTheFightIsOver) {
  CrowdLevel f;
  f.Build(10, [](World& w) { FightZoneAt(w, "fight", 30); });
  f.move->SetEnabled(false);
  f.origin->transform().SetPosition({3, 0, 0});
  f.Frames(1);
  GameObject& zone = *f.world.Find("fight");
  for (int i = 0; i < 10; ++i) f.world.SendTriggerEnter(zone, *f.member(i).GetComponent<Collider>());
  EXPECT_EQ(StoredSettings::ReadInt(keys::IsEnemyZone), 1);
  f.Frames(30);
  // Each entry adds its own pull of 0.4 units per second, so ten make 4. Thirty frames are half a
  // second: 3 - 2, less one more frame's step of 4 / 60, gives about 0.933.
  EXPECT_NEAR(f.origin->transform().position().x, 3 - 4.0f * 0.5f - 4.0f / 60.0f, 0.02f);
  StoredSettings::WriteInt(keys::TowerPassed, 1);
  // The pulls get two frames to notice the stored value before x is sampled. From then on it may
  // not change at all.
  f.Frames(2);
  const float x = f.origin->transform().position().x;
  f.Frames(30);
  EXPECT_FLOAT_EQ(f.origin->transform().position().x, x);
}

TEST(FightZones, OnlyTroopMembersStartAFight) {
  CrowdLevel f;
  f.Build(1, [](World& w) {
    FightZoneAt(w, "fight", 30);
    GameObject& other = w.Create("crate");
    other.AddComponent<BoxCollider>();
  });
  // During a fight this value is 0, so it is set to 1 first: a fight wrongly started by the crate
  // would show as a change.
  StoredSettings::WriteInt(keys::TowerPassed, 1);
  f.world.SendTriggerEnter(*f.world.Find("fight"), *f.world.Find("/crate")->GetComponent<Collider>());
  EXPECT_EQ(StoredSettings::ReadInt(keys::IsEnemyZone), 0);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TowerPassed), 1);
  EXPECT_FALSE(f.move->isEnemyZone);
}

}  // namespace
}  // namespace td::test
