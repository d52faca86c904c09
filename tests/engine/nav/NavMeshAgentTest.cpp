// Navigation agents on the mesh built from walkable boxes: carried, steering, staying on the
// road, keeping their distance, placement.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/Walkable.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "support/PhysicsFixture.h"
#include "support/Recorder.h"

namespace td {
namespace {

using test::kFrame;

constexpr float kHalfWidth = 3.15f;

// Sets the agent's destination to a target's position every frame, like the troop members.
class Follow : public Behaviour<Follow> {
 public:
  TD_COMPONENT(Follow)
  Ref<Transform> target;
  void Update() override {
    if (auto* t = target.get()) GetComponent<NavMeshAgent>()->SetDestination(t->position());
  }
};

// A road from z = -10 to 40 with a gap from z = 40 to 46, then on to z = 100.
struct NavRoad : test::PhysicsWorld {
  GameObject* origin = nullptr;
  NavRoad() {
    Piece(-10, 40);
    Piece(46, 100);
    origin = &world.Create("Origin");
  }
  void Piece(float from, float to) {
    GameObject& piece = world.Create("Road");
    piece.transform().SetPosition({0, 0, (from + to) / 2});
    auto& w = piece.AddComponent<Walkable>();
    w.center = {0, -0.1f, 0};
    w.size = {2 * kHalfWidth, 0.2f, to - from};
  }
  NavMeshAgent& Agent(Vector3 local, GameObject* parent = nullptr) {
    GameObject& m = world.Create("Member", parent ? parent : origin);
    m.transform().SetLocalPosition(local);
    return m.AddComponent<NavMeshAgent>();
  }
  void Frames(int n, float originSpeed = 0) {
    for (int i = 0; i < n; ++i) {
      origin->transform().Translate({0, 0, originSpeed * kFrame});
      world.Frame(kFrame);
    }
  }
};

TEST(NavMeshAgent, UnderAMovingParentItStaysWithTheCrowdAndClosesInOnTheLeaderAtItsOwnSpeed) {
  NavRoad s;
  GameObject& leader = s.world.Create("Player", s.origin);
  leader.transform().SetLocalPosition({0, 0, 6});
  NavMeshAgent& agent = s.Agent({0, 0, 0});
  agent.speed = 3.5f;
  agent.gameObject().AddComponent<Follow>().target = leader.transform();
  s.Frames(1, 6.65f);
  const float start = agent.transform().localPosition().z;
  s.Frames(60, 6.65f);
  // One second at 3.5 relative to the crowd, less the short run-up at 40 per second squared.
  const float gained = agent.transform().localPosition().z - start;
  EXPECT_GT(gained, 3.5f - 0.2f);
  EXPECT_LE(gained, 3.5f + 1e-3f);
  s.Frames(120, 6.65f);
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_LT(Vector3::Distance(agent.transform().position(), leader.transform().position()), 0.5f);
  EXPECT_FLOAT_EQ(agent.transform().position().y, 0);
}

TEST(NavMeshAgent, AgentsSteeredIntoTheRoadsEdgeForTenSecondsNeverLeaveIt) {
  NavRoad s;
  const Vector3 destinations[] = {{20, 0, 10}, {-20, 0, 30}, {0, 0, 43}, {15, 0, 60}, {-3, 0, 200}};
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 5; ++i) {
    NavMeshAgent& a = s.Agent({-2.0f + static_cast<float>(i), 0, 20});
    a.speed = 3.5f;
    a.SetDestination(destinations[i]);
    agents.push_back(&a);
  }
  for (int frame = 0; frame < 600; ++frame) {
    s.Frames(1, frame < 300 ? 2.0f : 0.0f);
    for (NavMeshAgent* a : agents) {
      const Vector3 p = a->transform().position();
      ASSERT_TRUE(a->isOnNavMesh());
      ASSERT_LE(std::fabs(p.x), kHalfWidth) << "frame " << frame;
      ASSERT_TRUE(p.z <= 40 || p.z >= 46) << "in the gap at frame " << frame;
      ASSERT_FLOAT_EQ(p.y, 0);
    }
  }
  // Pressed against the side, not stuck somewhere short of it.
  EXPECT_GT(agents[0]->transform().position().x, kHalfWidth - 0.35f);
}

TEST(NavMeshAgent, ThreeHundredAgentsGatheredOnALeaderEndApartByTheirSeparationDistance) {
  NavRoad s;
  GameObject& leader = s.world.Create("Player", s.origin);
  leader.transform().SetLocalPosition({0, 0, 20});
  std::mt19937 random(7);
  std::uniform_real_distribution<float> across(-2.5f, 2.5f), along(5, 35);
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 300; ++i) {
    NavMeshAgent& a = s.Agent({across(random), 0, along(random)});
    a.gameObject().AddComponent<Follow>().target = leader.transform();
    agents.push_back(&a);
  }
  s.Frames(600);
  float closest = 1e9f;
  for (size_t i = 0; i < agents.size(); ++i)
    for (size_t j = i + 1; j < agents.size(); ++j) {
      Vector3 d = agents[i]->transform().position() - agents[j]->transform().position();
      closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
    }
  EXPECT_GE(closest, 2 * 0.25f - 0.03f);
  // Gathered: from a spread of 15 units either side, into a crowd round the leader (packed
  // tight, 300 members on a 5.8-unit-wide road reach about 7 units to either side).
  for (NavMeshAgent* a : agents)
    ASSERT_LT(Vector3::Distance(a->transform().position(), leader.transform().position()), 10.f);
}

TEST(NavMeshAgent, EnablingPlacesItOnTheNearestWalkablePointAlsoOnRoadAddedLater) {
  NavRoad s;
  NavMeshAgent& near = s.Agent({1, 1.5f, 10});
  s.Frames(1);
  EXPECT_TRUE(near.isOnNavMesh());
  EXPECT_FLOAT_EQ(near.transform().position().y, 0);
  EXPECT_NEAR(near.transform().position().x, 1, 1e-4);
  // An agent beside the road, then a road piece cloned under it later in the frame.
  NavMeshAgent& waiting = s.Agent({20, 0, 10});
  EXPECT_FALSE(waiting.isOnNavMesh());
  GameObject& piece = s.world.Create("Road");
  piece.transform().SetPosition({20, 0, 10});
  piece.AddComponent<Walkable>().size = {4, 0.2f, 4};
  s.Frames(1);
  EXPECT_TRUE(waiting.isOnNavMesh());
  EXPECT_NEAR(waiting.transform().position().y, 0.1f, 1e-4);
}

// The agent owns the position of a body added to it while it stands on the mesh, as of one it
// had from the start.
TEST(NavMeshAgent, ABodyAddedToAnAgentOnTheMeshIsDrivenByItAndDoesNotFall) {
  NavRoad s;
  NavMeshAgent& agent = s.Agent({0, 0, 10});
  agent.SetDestination({0, 0, 30});
  s.Frames(10);
  ASSERT_TRUE(agent.isOnNavMesh());
  Rigidbody& body = agent.gameObject().AddComponent<Rigidbody>();
  s.Frames(60);
  EXPECT_TRUE(body.drivenByAgent());
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_NEAR(agent.transform().position().y, 0, 0.05f);
  EXPECT_GT(agent.transform().position().z, 13);
}

TEST(NavMeshAgent, AnAgentEnabledAboveAGapStaysOffTheMeshAndDoesNotMove) {
  NavRoad s;
  NavMeshAgent& agent = s.Agent({0, 0, 43});
  agent.SetDestination({0, 0, 60});
  s.Frames(30);
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_EQ(agent.transform().position(), (Vector3{0, 0, 43}));
  // With a body, physics owns it: it falls.
  agent.SetEnabled(false);
  agent.gameObject().AddComponent<Rigidbody>();
  agent.SetEnabled(true);
  s.Frames(30);
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_LT(agent.transform().position().y, -0.5f);
}

}  // namespace
}  // namespace td

namespace td {
namespace {

// Smallest distance between two agents, over the sum of their radii.
float ClosestPairRatio(const std::vector<Vector3>& at, float radius) {
  float closest = 1e9f;
  for (size_t i = 0; i < at.size(); ++i)
    for (size_t j = i + 1; j < at.size(); ++j) {
      const float dx = at[i].x - at[j].x, dz = at[i].z - at[j].z;
      closest = std::min(closest, std::sqrt(dx * dx + dz * dz) / (2 * radius));
    }
  return closest;
}

TEST(NavMeshAgent, AnAgentEnabledBeforeThereIsAMeshWaitsOutsidePhysicsAndIsPlacedOnceTheRoadIsLaid) {
  test::PhysicsWorld s;
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 50; ++i) {
    GameObject& m = s.world.Create("Member");
    m.transform().SetPosition({0, 0.5f, 0});  // all on one spot, as members cloned at the leader
    m.AddComponent<Rigidbody>();
    m.AddComponent<CapsuleCollider>().SetRadius(0.25f);
    agents.push_back(&m.AddComponent<NavMeshAgent>());
  }
  s.world.Frame(kFrame);  // a frame with no walkable at all: no mesh
  for (int i = 0; i < 30; ++i) s.world.Frame(kFrame);
  EXPECT_EQ(s.physics.bulletObjectCount(), 0) << "none entered the physics world";
  for (NavMeshAgent* a : agents) {
    ASSERT_FALSE(a->isOnNavMesh());
    ASSERT_EQ(a->transform().position(), (Vector3{0, 0.5f, 0})) << "nor fell";
  }
  GameObject& road = s.world.Create("Road");
  auto& w = road.AddComponent<Walkable>();
  w.center = {0, -0.1f, 0};
  w.size = {2 * kHalfWidth, 0.2f, 40};
  s.world.Frame(kFrame);
  std::vector<Vector3> at;
  for (NavMeshAgent* a : agents) {
    ASSERT_TRUE(a->isOnNavMesh());
    at.push_back(a->transform().position());
  }
  EXPECT_GE(ClosestPairRatio(at, 0.25f), 1.0f) << "placed side by side, not on one another";
  EXPECT_EQ(s.physics.bulletObjectCount(), 0);
}

TEST(NavMeshAgent, RoadLaidOutAgainAsBeforeReusesItsMeshAndANewLayoutGetsItsOwn) {
  test::PhysicsWorld s;
  auto lay = [&](std::vector<float> zs) {
    std::vector<GameObject*> pieces;
    for (float z : zs) {
      GameObject& piece = s.world.Create("Road");
      piece.transform().SetPosition({0, 0, z});
      auto& w = piece.AddComponent<Walkable>();
      w.center = {0, -0.1f, 0};
      w.size = {2 * kHalfWidth, 0.2f, 20};
      pieces.push_back(&piece);
    }
    s.world.Frame(kFrame);
    return pieces;
  };
  auto clear = [&](const std::vector<GameObject*>& pieces) {
    for (GameObject* p : pieces) s.world.Destroy(*p);
    s.world.Frame(kFrame);
  };
  auto first = lay({0, 20, 40});
  const int polygons = s.navigation.polygonCount();
  Vector3 hit;
  ASSERT_TRUE(s.navigation.SamplePosition({1, 0, 45}, 0.1f, hit));
  clear(first);
  EXPECT_FALSE(s.navigation.SamplePosition({1, 0, 45}, 0.1f, hit)) << "no road, no mesh";
  auto again = lay({40, 0, 20});  // the same pieces, added in another order
  EXPECT_EQ(s.navigation.meshBuilds(), 1);
  EXPECT_EQ(s.navigation.polygonCount(), polygons);
  EXPECT_TRUE(s.navigation.SamplePosition({1, 0, 45}, 0.1f, hit));
  clear(again);
  lay({0, 20, 60});  // a gap where the third piece stood
  EXPECT_EQ(s.navigation.meshBuilds(), 2);
  EXPECT_FALSE(s.navigation.SamplePosition({1, 0, 45}, 0.1f, hit));
}

// The road's top at y = 0 up to z = 16.2, and a plank rising 0.9 over z = 16 … 20 from there,
// as the ramp pieces lay them: the mesh joins them into polygons that reach over both.
void LayRoadBeforeRamp(test::PhysicsWorld& s) {
  GameObject& road = s.world.Create("Road");
  road.transform().SetPosition({0, 0, 3.1f});
  auto& flat = road.AddComponent<Walkable>();
  flat.center = {0, -0.1f, 0};
  flat.size = {2 * kHalfWidth, 0.2f, 26.2f};
  const float slope = math::Atan2(0.9f, 4.0f) * 57.29578f;
  GameObject& ramp = s.world.Create("Ramp");
  ramp.transform().SetPosition({0, 0.33f, 18});
  ramp.transform().SetRotation(Quaternion::Euler(-slope, 0, 0));
  ramp.transform().SetLocalScale({2 * kHalfWidth, 0.24f, std::sqrt(16.0f + 0.81f)});
  auto& plank = ramp.AddComponent<Walkable>();
  plank.size = {1, 1, 1};
}

TEST(NavMeshAgent, OnTheRoadBeforeARampAMemberStaysAtRoadHeightAndClimbsTheRampOnItsTop) {
  test::PhysicsWorld s;
  LayRoadBeforeRamp(s);
  GameObject& origin = s.world.Create("Origin");
  struct Case {
    float z, y;
  };
  const Case cases[] = {{8, 0}, {12.5f, 0}, {14, 0}, {15.5f, 0}, {17, 0.225f}, {18, 0.45f}, {19, 0.675f}};
  std::vector<NavMeshAgent*> agents;
  for (const Case& c : cases) {
    GameObject& m = s.world.Create("Member", &origin);
    m.transform().SetLocalPosition({0, 0.2f, c.z});
    agents.push_back(&m.AddComponent<NavMeshAgent>());
  }
  s.world.Frame(kFrame);
  for (size_t k = 0; k < agents.size(); ++k) {
    ASSERT_TRUE(agents[k]->isOnNavMesh()) << cases[k].z;
    EXPECT_NEAR(agents[k]->transform().position().y, cases[k].y, 0.05f) << "at z = " << cases[k].z;
  }
  // Carried along the road to the ramp's foot, a member never sinks below the road.
  NavMeshAgent& runner = *agents[0];
  float lowest = 0;
  for (int i = 0; i < 60 && runner.transform().position().z < 16; ++i) {
    origin.transform().Translate({0, 0, 6.65f * kFrame});
    s.world.Frame(kFrame);
    lowest = std::min(lowest, runner.transform().position().y);
  }
  EXPECT_GT(lowest, -0.02f);
}

// Placement answers the nearest point from the polygon of the agent placed before where that
// polygon surely is the library's answer: the very same point and polygon, bit for bit, over the
// road, the ramp and the seam between them; on an edge, or too far above or below, it asks.
TEST(NavSurface, AnAnswerFromAKnownPolygonIsTheLibrarysOwnAndItDeclinesWhereUnsure) {
  test::PhysicsWorld s;
  LayRoadBeforeRamp(s);
  s.navigation.UpdateMesh();
  const nav::NavSurface* surface = s.navigation.surface();
  ASSERT_TRUE(surface);
  ASSERT_GT(surface->polygons.size(), 1u);
  int answered = 0;
  for (float z = -9.9f; z < 20.5f; z += 0.37f)
    for (float x = -3.4f; x < 3.4f; x += 0.29f)
      for (float dy : {-0.15f, 0.0f, 0.15f, 0.6f}) {
        nav::PolyRef ref = 0;
        Vector3 hit;
        const Vector3 probe{x, 0, z};
        if (!surface->Nearest(probe, 1, nav::NavSurface::kPlacementHeight, ref, hit)) continue;
        const Vector3 p{x, hit.y + dy, z};
        ASSERT_TRUE(surface->Nearest(p, 1, nav::NavSurface::kPlacementHeight, ref, hit));
        for (nav::PolyRef hint = 1; hint <= surface->polygons.size(); ++hint) {
          nav::PolyRef got = 0;
          Vector3 at;
          if (!surface->NearestFrom(hint, p, got, at)) continue;
          ++answered;
          EXPECT_LT(std::fabs(dy), 0.5f) << "too far above or below to be sure";
          EXPECT_EQ(got, ref) << x << ", " << p.y << ", " << z;
          EXPECT_EQ(std::memcmp(&at, &hit, sizeof at), 0) << x << ", " << p.y << ", " << z;
        }
      }
  EXPECT_GT(answered, 1000);
  // A polygon's corner lies on its edges: other polygons may hold it.
  const nav::SurfacePolygon& first = surface->polygons[0];
  nav::PolyRef got = 0;
  Vector3 at;
  EXPECT_FALSE(surface->NearestFrom(1, {first.x[0], surface->SurfaceHeight(first, first.x[0], first.z[0]), first.z[0]}, got, at));
  EXPECT_FALSE(surface->NearestFrom(0, {0, 0, 0}, got, at));
}

TEST(FreeSpots, LieOnTheRoadClearOfTheAgentsAndMostlyBehind) {
  NavRoad s;
  std::vector<Vector3> standing;
  for (int i = 0; i < 40; ++i) {
    NavMeshAgent& a = s.Agent({-2.0f + 0.5f * static_cast<float>(i % 9), 0, 20.0f + 0.5f * static_cast<float>(i / 9)});
    a.radius = 0.25f;
  }
  s.Frames(1);
  std::vector<Vector3> spots;
  ASSERT_EQ(s.navigation.FreeSpots({0, 0, 20}, 0.25f, {0, 0, 1}, 500, spots), 500);
  std::vector<Vector3> all = spots;
  int behind = 0;
  for (const Vector3& p : spots) {
    ASSERT_LE(std::fabs(p.x) + 0.25f, kHalfWidth);
    ASSERT_TRUE(p.z > -10 && (p.z <= 40 || p.z >= 46)) << p.z;
    ASSERT_FLOAT_EQ(p.y, 0);
    behind += p.z < 20;
  }
  EXPECT_GT(behind, 400);
  for (const NavMeshAgent* a : s.world.FindComponents<NavMeshAgent>()) all.push_back(a->transform().position());
  EXPECT_GE(ClosestPairRatio(all, 0.25f), 1.0f);
  // Without a mesh there is nothing to stand on.
  test::PhysicsWorld bare;
  EXPECT_EQ(bare.navigation.FreeSpots({0, 0, 0}, 0.25f, {}, 10, spots), 0);
}

}  // namespace
}  // namespace td
