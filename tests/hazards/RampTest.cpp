// Ramps, fall planes and water.

#include <gtest/gtest.h>

#include "crowd/Agent.h"
#include "crowd/CheckZone.h"
#include "hazards/FallPlane.h"
#include "hazards/Ramp.h"
#include "hazards/WaterEffect.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

class Scenery : public ::testing::Test, public CrowdLevel {
 protected:
  // Gives a trigger box that the caller turns into a ramp, a fall plane or a marker by adding the
  // component.
  static GameObject& Volume(World& w, const char* name) {
    GameObject& v = w.Create(name);
    v.transform().SetPosition({0, -50, 500});  // out of the way: contacts come from the tests
    auto& box = v.AddComponent<BoxCollider>();
    box.SetTrigger(true);
    return v;
  }
};

// Both forces go through the same steps: the member leaves navigation at the contact, flies under
// physics for the time that belongs to the force, then gets its landing speed, which soon drops to
// the walking value.
TEST_F(Scenery, ARampThrowsAMemberAndHandsItBackAfterItsFlight) {
  struct Case {
    float force, flight, landingSpeed;
  };
  for (const Case c : {Case{3.5f, 0.65f, 3.4f}, Case{3.0f, 1.1f, 4.0f}}) {
    SCOPED_TRACE(c.force);
    // Each case needs a fresh level, since a throw changes the member's mass, drag and speed.
    CrowdLevel f;
    f.Build(2, [&](World& w) { Volume(w, "ramp").AddComponent<Ramp>().force = c.force; });
    f.move->SetEnabled(false);
    f.Frames(1);
    GameObject& thrown = f.member(0);
    f.world.SendTriggerEnter(*f.world.Find("/ramp"), *thrown.GetComponent<Collider>());
    // No frame has passed since the contact, so these changes are made by the contact handler
    // itself and not by the routine that follows it.
    EXPECT_FALSE(thrown.GetComponent<NavMeshAgent>()->enabled());
    EXPECT_FALSE(thrown.GetComponent<Agent>()->enabled());
    EXPECT_FLOAT_EQ(thrown.GetComponent<Rigidbody>()->mass, 3);
    // The upward velocity is read after two frames, once physics has had time to act on the throw.
    f.Frames(2);
    EXPECT_GT(thrown.GetComponent<Rigidbody>()->velocity().y, 0) << "thrown upwards";
    // With the two frames above this stops just short of the landing: for a flight of 0.65, 0.033
    // + 0.6 is about 0.633 seconds. The next 0.06 seconds carry it past the end, to about 0.69.
    f.Seconds(c.flight - 0.05f);
    EXPECT_FALSE(thrown.GetComponent<Agent>()->enabled());
    f.Seconds(0.06f);
    EXPECT_TRUE(thrown.GetComponent<Agent>()->enabled());
    EXPECT_FLOAT_EQ(thrown.GetComponent<NavMeshAgent>()->speed, c.landingSpeed);
    // The landing speed is short-lived: a tenth of a second later the member is back at 0.5, with
    // the high drag that keeps physics from pushing it about.
    f.Seconds(0.1f);
    EXPECT_FLOAT_EQ(thrown.GetComponent<NavMeshAgent>()->speed, 0.5f);
    EXPECT_FLOAT_EQ(thrown.GetComponent<Rigidbody>()->drag, 6000);
  }
}

// Set down over the gap, a member's agent would be put on the ramp behind it: a throw and a
// drop that overlap leave the member to physics until the later of the two ends.
TEST_F(Scenery, AThrowDuringTheCrowdsDropHandsTheAgentBackOnlyWhenBothHaveEnded) {
  Build(2, [](World& w) {
    Volume(w, "ramp").AddComponent<Ramp>();
    // Event 5 starts the crowd's drop and event 6 ends it.
    for (auto [name, event] : {std::pair{"dropStart", 5}, std::pair{"dropEnd", 6}}) {
      GameObject& marker = Volume(w, name);
      marker.SetTag("CheckZone");
      marker.AddComponent<CheckZone>().Event = event;
    }
  });
  move->SetEnabled(false);
  Frames(1);
  GameObject& leader = player->gameObject();
  auto marker = [&](const char* name) -> Collider& { return *world.Find(name)->GetComponent<Collider>(); };
  auto agentOn = [](GameObject& m) { return m.GetComponent<NavMeshAgent>()->enabled(); };
  GameObject& early = member(0);
  GameObject& late = member(1);
  // The early member is thrown as the drop begins, so its flight ends first. The late one is
  // thrown at 0.7 seconds and the drop ends at 0.8, so there the flight ends last. Together they
  // cover both orders.
  world.SendTriggerEnter(*world.Find("/ramp"), *early.GetComponent<Collider>());
  // The ramp receives its own contacts, but for the markers the leader is the receiver and the
  // marker the other collider.
  world.SendTriggerEnter(leader, marker("/dropStart"));
  Seconds(0.7f);
  EXPECT_TRUE(early.GetComponent<Agent>()->enabled()) << "its flight is over";
  EXPECT_FALSE(agentOn(early)) << "but the crowd still drops";
  world.SendTriggerEnter(*world.Find("/ramp"), *late.GetComponent<Collider>());
  Seconds(0.1f);
  world.SendTriggerEnter(leader, marker("/dropEnd"));
  // Checked without a frame in between: the end of the drop hands the agent back at once to a
  // member that has already landed.
  EXPECT_TRUE(agentOn(early));
  EXPECT_FALSE(agentOn(late)) << "still in its flight";
  // By now the late member has had 0.7 seconds since its throw, the same time that was enough for
  // the early one.
  Seconds(0.6f);
  EXPECT_TRUE(agentOn(late));
  EXPECT_TRUE(late.GetComponent<Agent>()->enabled());
}

TEST_F(Scenery, AMemberLostDuringItsFlightEndsItsRoutineQuietly) {
  Build(2, [](World& w) { Volume(w, "ramp").AddComponent<Ramp>(); });
  move->SetEnabled(false);
  Frames(1);
  GameObject& thrown = member(0);
  world.SendTriggerEnter(*world.Find("/ramp"), *thrown.GetComponent<Collider>());
  // The member goes while its flight routine is still pending. The wait of 1.5 seconds outlasts
  // even the longer flight of 1.1, so the routine has to cope with a member that no longer exists.
  world.Destroy(thrown);
  Seconds(1.5f);
  EXPECT_EQ(troops(), 1);
}

TEST_F(Scenery, TheLastMemberReachingTheFallPlaneEndsTheRunInTheSameFrame) {
  Build(2, [](World& w) { Volume(w, "fall").AddComponent<FallPlane>(); });
  Frames(1);
  world.SendTriggerEnter(*world.Find("/fall"), *member(0).GetComponent<Collider>());
  // The label changes within the contact, before the next frame.
  EXPECT_EQ(label(), "1");
  Frames(1);
  EXPECT_EQ(world.time().timeScale(), 1);
  // The frame above removed the first member, so index 0 now means the one that was left.
  world.SendTriggerEnter(*world.Find("/fall"), *member(0).GetComponent<Collider>());
  EXPECT_EQ(label(), "0");
  // The clock stops inside the contact too, with no frame run since.
  EXPECT_EQ(world.time().timeScale(), 0) << "OverIt still counts the falling member";
  EXPECT_EQ(device.vibrations(), (std::vector<int>{10, 10}));
}

TEST_F(Scenery, OnlyTroopMembersAreThrownOrLost) {
  Build(2, [](World& w) {
    Volume(w, "ramp").AddComponent<Ramp>();
    Volume(w, "fall").AddComponent<FallPlane>();
    w.Create("crate").AddComponent<BoxCollider>();
  });
  Frames(1);
  // The crate has a collider but is no troop member, so both volumes must ignore it: it still
  // exists, the count stays at 2 and nothing vibrates.
  Collider& crate = *world.Find("/crate")->GetComponent<Collider>();
  world.SendTriggerEnter(*world.Find("/ramp"), crate);
  world.SendTriggerEnter(*world.Find("/fall"), crate);
  Frames(1);
  EXPECT_TRUE(world.Find("/crate"));
  EXPECT_EQ(troops(), 2);
  EXPECT_TRUE(device.vibrations().empty());
}

TEST_F(Scenery, WaterScrollsSlowlyBeforeTheRunAndFasterDuringIt) {
  Build(1, [](World& w) {
    GameObject& water = w.Create("water");
    auto& surface = water.AddComponent<MeshRenderer>();
    surface.material = Material::Make({0.2f, 0.5f, 0.9f, 1}, Material::Pattern::Water);
    water.AddComponent<WaterEffect>();
  });
  // The state of the mover tells the water whether the run is on, so switching it off stands for
  // the time before the start.
  move->SetEnabled(false);
  auto& water = *world.FindComponent<WaterEffect>();
  Frames(61);  // Start, then one second
  EXPECT_NEAR(water.offset, 0.75f, 0.02f);
  Vector2 shown = world.Find("/water")->GetComponent<MeshRenderer>()->material->mainTextureOffset;
  // Across the surface the texture moves at a fraction of the offset and along it at the full
  // offset, negated: at 0.75 that is 0.09 and -0.75.
  EXPECT_NEAR(shown.x, 0.12f * water.offset, 1e-5f);
  EXPECT_NEAR(shown.y, -water.offset, 1e-5f);
  move->SetEnabled(true);
  const float before = water.offset;
  Frames(60);
  EXPECT_NEAR(water.offset - before, 2.0f, 0.02f);
  shown = world.Find("/water")->GetComponent<MeshRenderer>()->material->mainTextureOffset;
  // The smaller factor applies to the whole offset and not just to what the run added: at about
  // 2.75 it gives 0.22.
  EXPECT_NEAR(shown.x, 0.08f * water.offset, 1e-5f);
}

}  // namespace
}  // namespace td::test
