// Dynamic bodies: our velocity law, gravity, and who owns the position.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "support/PhysicsFixture.h"
#include "support/Recorder.h"

namespace td {
namespace {

using test::RunFrames;

TEST(Rigidbody, AForceActsOverOneStepAndDragDecaysTheVelocity) {
  test::PhysicsWorld s;
  GameObject& o = s.world.Create("Thrown");
  o.AddComponent<SphereCollider>();
  auto& rb = o.AddComponent<Rigidbody>();
  rb.useGravity = false;
  rb.mass = 3;
  rb.drag = 5;
  rb.AddForce({0, 350, 280});
  const float decay = 1.0f / (1.0f + 5 * 0.02f);
  // 1/50 s frames: one physics step each.
  s.world.Frame(0.02f);
  const Vector3 first = rb.velocity();
  EXPECT_NEAR(first.x, 0, 1e-6);
  EXPECT_NEAR(first.y, 350.f / 3 * 0.02f * decay, 1e-4);
  EXPECT_NEAR(first.z, 280.f / 3 * 0.02f * decay, 1e-4);
  s.world.Frame(0.02f);
  EXPECT_NEAR(rb.velocity().y, first.y * decay, 1e-4);
  EXPECT_NEAR(rb.velocity().z, first.z * decay, 1e-4);
  // Moved by the velocity of each step.
  EXPECT_NEAR(o.transform().position().z, first.z * 0.02f * (1 + decay), 1e-4);
}

TEST(Rigidbody, GravityOnlyWhenAsked) {
  test::PhysicsWorld s;
  GameObject& falls = s.world.Create("Falls");
  falls.AddComponent<Rigidbody>();
  GameObject& floats = s.world.Create("Floats");
  floats.transform().SetPosition({5, 0, 0});
  floats.AddComponent<Rigidbody>().useGravity = false;
  RunFrames(s.world, 30);
  EXPECT_LT(falls.transform().position().y, -0.5f);
  EXPECT_EQ(floats.transform().position().y, 0.f);
}

struct Road : test::PhysicsWorld {
  GameObject* origin = nullptr;
  std::vector<BoxCollider*> pieces;
  Road() {
    // Two road pieces with a gap from z = 10 to z = 16; the long one is where bodies rest
    // (a long box is where a capsule would start to jitter).
    for (auto [z, length] : {std::pair{0.f, 20.f}, std::pair{216.f, 400.f}}) {
      GameObject& piece = world.Create("Road");
      piece.transform().SetPosition({0, -0.5f, z});
      pieces.push_back(&piece.AddComponent<BoxCollider>());
      pieces.back()->SetSize({6.3f, 1, length});
    }
    origin = &world.Create("Origin");
  }
  GameObject& Member(Vector3 local) {
    GameObject& m = world.Create("Member", origin);
    m.transform().SetLocalPosition(local);
    auto& c = m.AddComponent<CapsuleCollider>();
    c.SetRadius(0.25f);
    c.SetHeight(1);
    c.SetCenter({0, 0.5f, 0});
    auto& rb = m.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    rb.freezeRotation = true;
    return m;
  }
};

// The carry rule: a dynamic body goes where its parent takes it, plus its own motion.
TEST(Rigidbody, ADynamicBodyIsCarriedByItsParentAndAddsItsOwnVelocity) {
  struct Case {
    float parentSpeed, ownSpeed;
  };
  for (const Case c : {Case{6.65f, 0}, Case{6.65f, 1.5f}, Case{0, 1.5f}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << "parent " << c.parentSpeed << ", own " << c.ownSpeed);
    test::PhysicsWorld s;
    GameObject& origin = s.world.Create("Origin");
    GameObject& body = s.world.Create("Body", &origin);
    body.transform().SetLocalPosition({1, 2, 3});
    auto& rb = body.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.SetVelocity({0, 0, c.ownSpeed});
    // One second of 1/50 s frames: one physics step each.
    for (int frame = 0; frame < 50; ++frame) {
      origin.transform().Translate({0, 0, c.parentSpeed * 0.02f});
      s.world.Frame(0.02f);
    }
    const Vector3 p = body.transform().position();
    EXPECT_NEAR(p.z, 3 + c.parentSpeed + c.ownSpeed, 1e-3);
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
  }
}

TEST(Rigidbody, ADynamicBodyTurnsWithItsParent) {
  test::PhysicsWorld s;
  GameObject& origin = s.world.Create("Origin");
  GameObject& body = s.world.Create("Body", &origin);
  body.transform().SetLocalPosition({0, 0, 2});
  body.AddComponent<Rigidbody>().useGravity = false;
  s.world.Frame(0.02f);
  origin.transform().SetRotation(Quaternion::Euler({0, 90, 0}));
  s.world.Frame(0.02f);
  const Vector3 p = body.transform().position();
  EXPECT_NEAR(p.x, 2, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
}

TEST(Rigidbody, ABodyUnderAStillParentFallsThroughAGapAndOneOnTheRoadRestsWithoutJitter) {
  Road s;
  GameObject& faller = s.Member({0, 0, 13});
  GameObject& rider = s.Member({1, 0, 305});
  RunFrames(s.world, 5);
  faller.GetComponent<Rigidbody>()->isKinematic = false;
  rider.GetComponent<Rigidbody>()->isKinematic = false;
  RunFrames(s.world, 120);
  const Vector3 fell = faller.transform().position();
  EXPECT_LT(fell.y, -5.f);
  EXPECT_NEAR(fell.z, 13, 0.05f);
  EXPECT_NEAR(fell.x, 0, 0.05f);
  const Vector3 rests = rider.transform().position();
  EXPECT_NEAR(rests.y, 0, 0.05f);
  EXPECT_NEAR(rests.z, 305, 0.05f);
  float lowest = rests.y, highest = rests.y;
  for (int frame = 0; frame < 60; ++frame) {
    s.world.Frame(test::kFrame);
    lowest = std::min(lowest, rider.transform().position().y);
    highest = std::max(highest, rider.transform().position().y);
  }
  EXPECT_LT(highest - lowest, 0.01f);
  EXPECT_LT(rider.GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f);
}

// A body resting on the road under a running parent runs with it and stays on the ground.
TEST(Rigidbody, ABodyOnTheRoadUnderARunningParentRidesAlongOnTheGround) {
  Road s;
  GameObject& rider = s.Member({1, 0, 305});
  RunFrames(s.world, 5);
  rider.GetComponent<Rigidbody>()->isKinematic = false;
  rider.GetComponent<Rigidbody>()->drag = 6000;
  s.world.Frame(0.02f);
  for (int frame = 0; frame < 120; ++frame) {
    s.origin->transform().Translate({0, 0, 6.65f * test::kFrame});
    s.world.Frame(test::kFrame);
  }
  const Vector3 p = rider.transform().position();
  EXPECT_NEAR(p.z, 305 + 6.65f * 2, 0.05f);
  EXPECT_NEAR(p.y, 0, 0.05f);
}

// Scenery is solid as its collider is now: a piece lengthened over the gap carries a body that
// would have fallen, one narrowed from under a resting body lets it fall.
TEST(Rigidbody, SceneryResizedAtRunTimeHoldsBodiesAtItsNewSize) {
  Road s;
  GameObject& faller = s.Member({0, 0, 13});
  GameObject& rider = s.Member({1, 0, 305});
  RunFrames(s.world, 5);
  s.pieces[0]->SetSize({6.3f, 1, 40});
  s.pieces[1]->SetSize({1, 1, 400});
  faller.GetComponent<Rigidbody>()->isKinematic = false;
  rider.GetComponent<Rigidbody>()->isKinematic = false;
  RunFrames(s.world, 120);
  EXPECT_NEAR(faller.transform().position().y, 0, 0.05f) << "over the lengthened piece";
  EXPECT_LT(rider.transform().position().y, -5.f) << "beside the narrowed piece";
}

TEST(Rigidbody, DynamicBodiesPushEachOtherApart) {
  Road s;
  GameObject& a = s.Member({0, 0, 3});
  GameObject& b = s.Member({0.2f, 0, 3});
  for (GameObject* o : {&a, &b}) o->GetComponent<Rigidbody>()->isKinematic = false;
  RunFrames(s.world, 60);
  const Vector3 d = a.transform().position() - b.transform().position();
  EXPECT_GE(std::sqrt(d.x * d.x + d.z * d.z), 0.45f);
}

}  // namespace
}  // namespace td
