// The one contact mechanism: enter events after the step, to both sides, once per overlap.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Overlap.h"
#include "engine/physics/Rigidbody.h"
#include "support/PhysicsFixture.h"
#include "support/Recorder.h"

namespace td {
namespace {

using test::kFrame;
using test::RunFrames;
using Log = std::vector<std::string>;

struct ContactScene : test::PhysicsWorld {
  std::shared_ptr<Log> log = std::make_shared<Log>();

  GameObject& TriggerBox(Vector3 at, Vector3 size, bool withBody) {
    GameObject& o = world.Create("Trigger");
    o.transform().SetPosition(at);
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(true);
    if (withBody) o.AddComponent<Rigidbody>().isKinematic = true;
    test::LogContacts(o, log);
    return o;
  }
  GameObject& Member(Vector3 at, bool withBody) {
    GameObject& o = world.Create("Member");
    o.transform().SetPosition(at);
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.25f);
    capsule.SetHeight(1);
    capsule.SetCenter({0, 0.5f, 0});
    if (withBody) {
      auto& rb = o.AddComponent<Rigidbody>();
      rb.isKinematic = true;
    }
    test::LogContacts(o, log);
    return o;
  }
};

TEST(Contacts, AKinematicCapsuleEnteringATriggerGetsOneEnterOnEachSideAndNoSecondWhileItStays) {
  ContactScene s;
  s.TriggerBox({0, 0.5f, 5}, {2, 1, 1}, false);
  GameObject& member = s.Member({0, 0, 0}, true);
  for (int frame = 0; frame < 120; ++frame) {
    if (member.transform().position().z < 5) member.transform().Translate({0, 0, 6 * kFrame});
    s.world.Frame(kFrame);
  }
  ASSERT_GE(member.transform().position().z, 5.f);
  EXPECT_EQ(*s.log, (Log{"Trigger<-Member", "Member<-Trigger"}));
}

TEST(Contacts, StillCollidersAreSeenAgainWhenAnAncestorMovesOrABodyComesAndOthersLeavingChangeNothing) {
  ContactScene s;
  std::vector<GameObject*> fillers;
  for (int i = 0; i < 5; ++i) fillers.push_back(&s.TriggerBox({20.f + static_cast<float>(3 * i), 0.5f, 0}, {1, 1, 1}, false));
  s.TriggerBox({0, 0.5f, 5}, {2, 1, 1}, false).SetName("Gate");
  GameObject& origin = s.world.Create("Origin");
  GameObject& member = s.Member({0, 0, 0}, true);
  member.transform().SetParent(&origin.transform());
  // Standing in a trigger from the start, without a body: no contact until one is added.
  s.TriggerBox({-10, 0.5f, 0}, {2, 1, 2}, false).SetName("Pad");
  GameObject& idle = s.Member({-10, 0, 0}, false);
  RunFrames(s.world, 20);
  EXPECT_TRUE(s.log->empty());
  for (GameObject* f : fillers) s.world.Destroy(*f);  // the others move to other slots
  for (int frame = 0; frame < 90; ++frame) {
    if (origin.transform().position().z < 5) origin.transform().Translate({0, 0, 6 * kFrame});
    s.world.Frame(kFrame);
  }
  EXPECT_EQ(*s.log, (Log{"Gate<-Member", "Member<-Gate"})) << "carried by its parent into the gate, once";
  idle.AddComponent<Rigidbody>().isKinematic = true;
  RunFrames(s.world, 3);
  EXPECT_EQ(*s.log, (Log{"Gate<-Member", "Member<-Gate", "Pad<-Member", "Member<-Pad"}));
}

TEST(Contacts, NoEventWhenNeitherObjectHasARigidBody) {
  ContactScene s;
  s.TriggerBox({0, 0.5f, 0}, {2, 1, 2}, false);
  s.Member({0, 0, 0}, false);
  RunFrames(s.world, 10);
  EXPECT_TRUE(s.log->empty());
}

TEST(Contacts, ATriggerSwitchedOnAtRunTimeStartsReporting) {
  ContactScene s;
  GameObject& box = s.TriggerBox({0, 0.5f, 0}, {2, 1, 2}, false);
  box.GetComponent<BoxCollider>()->SetTrigger(false);
  s.Member({0, 0, 0}, true);
  RunFrames(s.world, 10);
  EXPECT_TRUE(s.log->empty());
  box.GetComponent<BoxCollider>()->SetTrigger(true);
  RunFrames(s.world, 10);
  EXPECT_EQ(*s.log, (Log{"Trigger<-Member", "Member<-Trigger"}));
}

// The contact pass keeps each collider's shape itself: whatever field of it is set after the
// collider joined, the very next step sees the collider as it is now, both as it reaches a
// member it stood apart from and as it shrinks off it again.
TEST(Contacts, AColliderReshapedAfterItJoinedIsSeenAtItsNewShapeByTheNextStep) {
  struct Case {
    const char* name;
    std::function<Collider&(GameObject&)> make;  // a trigger at the origin, apart from the member
    std::function<void(Collider&, bool)> reach;  // true: reaches the member; false: back off it
  };
  const Case cases[] = {
      {"box size",
       [](GameObject& o) -> Collider& { return o.AddComponent<BoxCollider>(); },
       [](Collider& c, bool on) { static_cast<BoxCollider&>(c).SetSize({on ? 5.f : 1.f, 1, 1}); }},
      {"centre",
       [](GameObject& o) -> Collider& { return o.AddComponent<BoxCollider>(); },
       [](Collider& c, bool on) { c.SetCenter({on ? 2.f : 0.f, 0, 0}); }},
      {"sphere radius",
       [](GameObject& o) -> Collider& { return o.AddComponent<SphereCollider>(); },
       [](Collider& c, bool on) { static_cast<SphereCollider&>(c).SetRadius(on ? 2.f : 0.5f); }},
      {"capsule radius",
       [](GameObject& o) -> Collider& { return o.AddComponent<CapsuleCollider>(); },
       [](Collider& c, bool on) { static_cast<CapsuleCollider&>(c).SetRadius(on ? 2.f : 0.5f); }},
      {"capsule height along x",
       [](GameObject& o) -> Collider& {
         auto& capsule = o.AddComponent<CapsuleCollider>();
         capsule.SetDirection(0);
         capsule.SetRadius(0.2f);
         return capsule;
       },
       [](Collider& c, bool on) { static_cast<CapsuleCollider&>(c).SetHeight(on ? 5.f : 1.f); }},
      {"capsule turned onto x",
       [](GameObject& o) -> Collider& {
         auto& capsule = o.AddComponent<CapsuleCollider>();
         capsule.SetRadius(0.2f);
         capsule.SetHeight(5);
         return capsule;
       },
       [](Collider& c, bool on) { static_cast<CapsuleCollider&>(c).SetDirection(on ? 0 : 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactScene s;
    GameObject& o = s.world.Create("Trigger");
    o.transform().SetPosition({0, 0.5f, 0});
    Collider& collider = c.make(o);
    collider.SetTrigger(true);
    test::LogContacts(o, s.log);
    s.Member({2.2f, 0, 0}, true);
    RunFrames(s.world, 3);
    ASSERT_TRUE(s.log->empty());
    // 1/50 s: exactly one physics step a frame.
    c.reach(collider, true);
    s.world.Frame(0.02f);
    EXPECT_EQ(*s.log, (Log{"Trigger<-Member", "Member<-Trigger"})) << "reached in the next step";
    c.reach(collider, false);
    s.world.Frame(0.02f);
    c.reach(collider, true);
    s.world.Frame(0.02f);
    EXPECT_EQ(s.log->size(), 4u) << "left in the step between, so a new overlap";
  }
}

// A clone copies the shape as last set, and joins on its own: setting the clone's shape leaves
// the original's alone.
TEST(Contacts, AClonedColliderHasTheSizeLastSetAndReshapesApartFromTheOriginal) {
  ContactScene s;
  GameObject& original = s.TriggerBox({0, 0.5f, 0}, {1, 1, 1}, false);
  s.Member({2, 0, 0}, true).SetName("Near");
  s.Member({2, 0, 20}, true).SetName("Far");
  RunFrames(s.world, 3);
  original.GetComponent<BoxCollider>()->SetSize({5, 1, 1});
  s.world.Frame(0.02f);
  GameObject& clone = s.world.Instantiate(original, {0, 0.5f, 20}, Quaternion::identity());
  s.world.Frame(0.02f);
  EXPECT_EQ(*s.log, (Log{"Trigger<-Near", "Near<-Trigger", "Far<-Trigger", "Trigger<-Far"}));
  auto& cloned = *clone.GetComponent<BoxCollider>();
  cloned.SetSize({1, 1, 1});
  s.world.Frame(0.02f);
  cloned.SetSize({5, 1, 1});
  s.world.Frame(0.02f);
  EXPECT_EQ(*s.log, (Log{"Trigger<-Near", "Near<-Trigger", "Far<-Trigger", "Trigger<-Far", "Far<-Trigger",
                         "Trigger<-Far"}))
      << "the clone left \"Far\" and came back; the original stayed on \"Near\"";
}

// A collider too big for the grid's cells (a road slab, a long zone) is looked at by every
// collider that moved: a trigger, or something else that touches a trigger.
TEST(Contacts, CollidersTooBigForTheGridPairAsSmallOnesDo) {
  const Vector3 kLong{6, 1, 60};
  {  // a member walking into a long trigger, then a trigger turned solid and back
    ContactScene s;
    GameObject& zone = s.TriggerBox({0, 0.5f, 40}, kLong, false);
    GameObject& member = s.Member({0, 0, 0}, true);
    for (int frame = 0; frame < 60; ++frame) {
      member.transform().Translate({0, 0, 12 * kFrame});
      s.world.Frame(kFrame);
    }
    EXPECT_EQ(*s.log, (Log{"Trigger<-Member", "Member<-Trigger"}));
    s.log->clear();
    zone.GetComponent<BoxCollider>()->SetTrigger(false);
    RunFrames(s.world, 5);
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    RunFrames(s.world, 5);
    EXPECT_EQ(*s.log, (Log{"Trigger<-Member", "Member<-Trigger"})) << "a new overlap once it is a trigger again";
  }
  {  // a small trigger moving onto a long solid body; the same slab without a trigger pairs with nothing
    ContactScene s;
    GameObject& slab = s.TriggerBox({0, 0.5f, 40}, kLong, true);
    slab.GetComponent<BoxCollider>()->SetTrigger(false);
    GameObject& probe = s.TriggerBox({0, 0.5f, 0}, {1, 1, 1}, false);
    s.Member({0, 0, 40}, true);
    RunFrames(s.world, 5);
    EXPECT_TRUE(s.log->empty()) << "a member standing on a solid slab";
    for (int frame = 0; frame < 60; ++frame) {
      probe.transform().Translate({0, 0, 12 * kFrame});
      s.world.Frame(kFrame);
    }
    ASSERT_FALSE(s.log->empty());
    EXPECT_EQ(s.log->front(), "Trigger<-Trigger");
  }
}

// Enters are delivered in the order of the colliders' ids, whatever the order the grid finds
// them in, also when a step finds hundreds and the ids run into the thousands.
TEST(Contacts, ManyEntersInOneStepComeOnceEachInTheOrderOfTheColliders) {
  ContactScene s;
  for (int i = 0; i < 1900; ++i) {  // the members' ids run across 2 048
    GameObject& far = s.world.Create("Far");
    far.transform().SetPosition({1000.f + 2.f * static_cast<float>(i), 0, 1000});
    far.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
  }
  GameObject& zone = s.TriggerBox({0, 0.5f, -100}, {12, 1, 12}, false);
  Log expected;
  // Made row by row across x while the grid lists them column by column.
  for (int z = 0; z < 19; ++z)
    for (int x = 0; x < 19; ++x) {
      GameObject& m = s.Member({-5.4f + 0.6f * static_cast<float>(x), 0, -5.4f + 0.6f * static_cast<float>(z)}, true);
      m.SetName("M" + std::to_string(z * 19 + x));
      expected.push_back("Trigger<-" + m.name());
      expected.push_back(m.name() + "<-Trigger");
    }
  RunFrames(s.world, 5);
  ASSERT_TRUE(s.log->empty());
  zone.transform().SetPosition({0, 0.5f, 0});
  RunFrames(s.world, 5);
  EXPECT_EQ(*s.log, expected);
}

TEST(Contacts, ASpinningTriggerBoxSweepingOverAStillMemberReportsIt) {
  ContactScene s;
  // A long bar pivoting about its middle: its arm reaches the member only once it has turned.
  GameObject& bar = s.TriggerBox({0, 0.5f, 0}, {6, 0.5f, 0.3f}, true);
  s.Member({0, 0, 2.5f}, true);
  RunFrames(s.world, 5);
  EXPECT_TRUE(s.log->empty());
  for (int frame = 0; frame < 60; ++frame) {
    bar.transform().Rotate(Vector3::up(), 180 * kFrame);
    s.world.Frame(kFrame);
  }
  EXPECT_EQ(*s.log, (Log{"Trigger<-Member", "Member<-Trigger"}));
}

TEST(Contacts, ADeactivatedObjectLeavesThePhysicsWorldAndEntersAnewWhenActivated) {
  ContactScene s;
  s.TriggerBox({0, 0.5f, 0}, {2, 1, 2}, false);
  GameObject& member = s.Member({0, 0, 0}, true);
  RunFrames(s.world, 3);
  member.SetActive(false);
  RunFrames(s.world, 3);
  EXPECT_EQ(s.physics.colliderCount(), 1);
  member.SetActive(true);
  RunFrames(s.world, 3);
  EXPECT_EQ(s.log->size(), 4u);
}

TEST(Contacts, ADestroyedObjectStillReceivesContactsUntilTheEndOfItsFrame) {
  ContactScene s;
  GameObject& member = s.Member({0, 0, 0}, true);
  s.world.Destroy(member);
  s.TriggerBox({0, 0.5f, 0}, {2, 1, 2}, false);
  // 1/50 s: exactly one physics step in this frame, before the destruction at its end.
  s.world.Frame(0.02f);
  EXPECT_EQ(s.log->size(), 2u);
  EXPECT_EQ(s.physics.colliderCount(), 1);
}

// World shapes at the origin unless moved; each case is a pair that AABBs alone would get wrong
// or that sits exactly at the edge.
struct ShapeCase {
  const char* name;
  overlap::WorldShape p, q;
  bool overlaps;
};

Matrix4x4 At(Vector3 position, Vector3 eulerDegrees = {}) {
  return Matrix4x4::TRS(position, Quaternion::Euler(eulerDegrees), Vector3::one());
}

TEST(Contacts, ExactShapeTestsSeeWhatBoundingBoxesMiss) {
  const ShapeCase cases[] = {
      {"sphere beside a box corner", overlap::Sphere(At({0.9f, 0, 0.9f}), {}, 0.5f),
       overlap::Box(At({}), {}, {1, 1, 1}), false},
      {"sphere touching a box face", overlap::Sphere(At({0.95f, 0, 0}), {}, 0.5f),
       overlap::Box(At({}), {}, {1, 1, 1}), true},
      {"capsule passing a turned box's corner", overlap::Capsule(At({1.0f, 0, 0}), {}, 0.25f, 2, 1),
       overlap::Box(At({}, {0, 45, 0}), {}, {1, 1, 1}), false},
      {"capsule crossing a box edge", overlap::Capsule(At({0.8f, 0, 0}), {}, 0.25f, 2, 1),
       overlap::Box(At({}, {0, 45, 0}), {}, {1, 1, 1}), true},
      {"lying capsule through a box", overlap::Capsule(At({0, 0, 0}), {}, 0.1f, 10, 0),
       overlap::Box(At({}), {}, {1, 1, 1}), true},
      {"parallel diagonal capsules apart", overlap::Capsule(At({}, {0, 45, 0}), {}, 0.2f, 4, 2),
       overlap::Capsule(At({0.3536f, 0, -0.3536f}, {0, 45, 0}), {}, 0.2f, 4, 2), false},
      {"parallel diagonal capsules touching", overlap::Capsule(At({}, {0, 45, 0}), {}, 0.2f, 4, 2),
       overlap::Capsule(At({0.27f, 0, -0.27f}, {0, 45, 0}), {}, 0.2f, 4, 2), true},
      {"turned boxes diagonally apart", overlap::Box(At({}, {0, 45, 0}), {}, {1, 1, 1}),
       overlap::Box(At({1.3f, 0, 1.3f}, {0, 45, 0}), {}, {1, 1, 1}), false},
      {"turned boxes touching on the diagonal", overlap::Box(At({}, {0, 45, 0}), {}, {1, 1, 1}),
       overlap::Box(At({1.4f, 0, 0}, {0, 45, 0}), {}, {1, 1, 1}), true},
  };
  for (const ShapeCase& c : cases) {
    EXPECT_EQ(overlap::Overlap(c.p, c.q), c.overlaps) << c.name;
    EXPECT_EQ(overlap::Overlap(c.q, c.p), c.overlaps) << c.name;
  }
}

}  // namespace
}  // namespace td
