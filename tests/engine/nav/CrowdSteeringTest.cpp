// Our own steering, separation and free-spot search on a flat rectangle of our own: no mesh
// library takes part, so a fault shows here as the steering's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "engine/nav/CrowdSeparation.h"
#include "engine/nav/CrowdSteering.h"
#include "engine/nav/FreeSpotSearch.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/World.h"
#include "support/Recorder.h"

namespace td {
namespace {

using test::kFrame;

// One rectangular polygon at height 0, walled all round; moves along it end at the nearest
// point inside, as a library's slide along a wall does for a convex polygon.
class Rectangle final : public nav::NavSurface {
 public:
  Rectangle(float x0, float x1, float z0, float z1) : x0_(x0), x1_(x1), z0_(z0), z1_(z1) {
    nav::SurfacePolygon p;
    p.count = 4;
    const float xs[4] = {x0, x1, x1, x0}, zs[4] = {z0, z0, z1, z1};
    for (int k = 0; k < 4; ++k) {
      p.x[k] = xs[k];
      p.z[k] = zs[k];
      p.wall[k] = true;
    }
    p.winding = 1;
    polygons.push_back(p);
  }
  bool FindNearestPolygon(const float c[3], const float e[3], nav::PolyRef& ref, float nearest[3]) const override {
    const float x = std::clamp(c[0], x0_, x1_), z = std::clamp(c[2], z0_, z1_);
    ref = 0;
    if (std::fabs(x - c[0]) > e[0] || std::fabs(z - c[2]) > e[2] || std::fabs(c[1]) > e[1]) return false;
    ref = 1;
    nearest[0] = x;
    nearest[1] = 0;
    nearest[2] = z;
    return true;
  }
  bool MoveAlongSurface(nav::PolyRef from, const float[3], const float end[3], float result[3],
                        nav::PolyRef& reached) const override {
    if (from != 1) return false;
    result[0] = std::clamp(end[0], x0_, x1_);
    result[1] = 0;
    result[2] = std::clamp(end[2], z0_, z1_);
    reached = 1;
    return true;
  }

 private:
  float x0_, x1_, z0_, z1_;
};

// The navigation service as the game sees it, over the rectangle.
class FlatNavigation final : public Navigation, public FrameSystem {
 public:
  explicit FlatNavigation(const Rectangle& surface) { steering.SetSurface(&surface); }
  void AddAgent(NavMeshAgent& agent) override { steering.AddAgent(agent); }
  void RemoveAgent(NavMeshAgent& agent) override { steering.RemoveAgent(agent); }
  void AddWalkable(Walkable&) override {}
  void RemoveWalkable(Walkable&) override {}
  bool SamplePosition(Vector3, float, Vector3&) override { return false; }
  int FreeSpots(Vector3 around, float radius, Vector3 ahead, int count, std::vector<Vector3>& spots) override {
    return steering.FreeSpots(around, radius, ahead, count, spots);
  }
  void MoveAgents(World&, float dt) override { steering.Move(dt); }
  nav::CrowdSteering steering;
};

// A road 6 units wide from z = 0 to 60.
struct FlatRoad {
  Rectangle surface{-3, 3, 0, 60};
  FlatNavigation navigation{surface};
  World world;
  FlatRoad() {
    world.Provide<Navigation>(&navigation);
    world.AddSystem(navigation);
  }
  NavMeshAgent& Agent(Vector3 at) {
    GameObject& m = world.Create("Member");
    m.transform().SetPosition(at);
    return m.AddComponent<NavMeshAgent>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
};

float ClosestPair(const std::vector<NavMeshAgent*>& agents) {
  float closest = 1e9f;
  for (size_t i = 0; i < agents.size(); ++i)
    for (size_t j = i + 1; j < agents.size(); ++j) {
      const Vector3 d = agents[i]->transform().position() - agents[j]->transform().position();
      closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
    }
  return closest;
}

TEST(CrowdSteering, AnAgentSeeksItsDestinationAtItsSpeedAndStopsThere) {
  FlatRoad s;
  NavMeshAgent& a = s.Agent({0, 0, 10});
  a.speed = 3;
  a.SetDestination({0, 0, 20});
  s.Frames(1);
  float z = a.transform().position().z;
  for (int i = 0; i < 60; ++i) {
    s.Frames(1);
    const float step = a.transform().position().z - z;
    ASSERT_LE(step, 3 * kFrame + 1e-4f) << "faster than its speed at frame " << i;
    z = a.transform().position().z;
  }
  EXPECT_GT(z, 10 + 3 - 0.3f);  // the run-up at 40 per second squared costs a little
  s.Frames(600);
  EXPECT_NEAR(a.transform().position().z, 20, 0.05f);
  EXPECT_NEAR(a.velocity().magnitude(), 0, 1e-3f);
}

TEST(CrowdSteering, AgentsDrivenIntoTheWallsStayOnTheSurfaceAndSlideAlongThem) {
  FlatRoad s;
  // Each starts on the side it heads for: two heading straight at each other sidestep the same
  // way and would keep each other from the wall.
  const Vector3 goals[] = {{50, 0, 30}, {-50, 0, 30}, {0, 0, -40}, {0, 0, 90}, {40, 0, -40}};
  const float startX[] = {2, -2, -1, 0, 1};
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 5; ++i) {
    NavMeshAgent& a = s.Agent({startX[i], 0, 30});
    a.SetDestination(goals[i]);
    agents.push_back(&a);
  }
  for (int frame = 0; frame < 600; ++frame) {
    s.Frames(1);
    for (NavMeshAgent* a : agents) {
      const Vector3 p = a->transform().position();
      ASSERT_TRUE(a->isOnNavMesh());
      ASSERT_TRUE(p.x >= -3 && p.x <= 3 && p.z >= 0 && p.z <= 60) << p.x << " " << p.z << " at frame " << frame;
    }
  }
  // Pressed into the corners and against the sides, not stuck short of them.
  EXPECT_GT(agents[0]->transform().position().x, 3 - 0.01f);
  EXPECT_LT(agents[1]->transform().position().x, -3 + 0.01f);
  EXPECT_LT(agents[2]->transform().position().z, 0.01f);
}

// The step writes the transforms after every agent has moved; an agent riding another is
// written from where its carrier went when the carrier, behind it, moves first (the rider
// joined first), so it is not carried a second time by its carrier's step.
TEST(CrowdSteering, AnAgentRidingAnAgentThatMovedFirstGoesAtItsOwnSpeedOverTheGround) {
  FlatRoad s;
  GameObject& carrierObject = s.world.Create("Carrier");
  carrierObject.transform().SetPosition({0, 0, 10});
  GameObject& riderObject = s.world.Create("Rider", &carrierObject);
  riderObject.transform().SetPosition({0, 0, 13});
  NavMeshAgent& rider = riderObject.AddComponent<NavMeshAgent>();
  rider.speed = 2;
  rider.SetDestination({0, 0, 55});
  NavMeshAgent& carrier = carrierObject.AddComponent<NavMeshAgent>();
  carrier.speed = 3;
  carrier.SetDestination({0, 0, 50});
  s.Frames(10);  // both up to speed
  for (int frame = 0; frame < 60; ++frame) {
    const float carrierZ = carrier.transform().position().z, riderZ = rider.transform().position().z;
    s.Frames(1);
    ASSERT_GT(carrier.transform().position().z - carrierZ, 2.5f * kFrame) << "the carrier stalled at frame " << frame;
    ASSERT_LE(rider.transform().position().z - riderZ, 2 * kFrame + 1e-4f) << "carried twice at frame " << frame;
  }
  EXPECT_GT(rider.transform().position().z, 13 + 2 * (70 * kFrame - 0.1f));
}

// Free spots asked for between frames stand clear of the agents where their parent has
// carried them since they last moved.
TEST(CrowdSteering, FreeSpotsAskedForAfterTheParentMovedStandClearOfTheAgentsWhereTheyAreNow) {
  FlatRoad s;
  GameObject& origin = s.world.Create("Origin");
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 10; ++i) {
    GameObject& m = s.world.Create("Member", &origin);
    m.transform().SetPosition({-2.25f + 0.5f * static_cast<float>(i), 0, 20});
    agents.push_back(&m.AddComponent<NavMeshAgent>());
  }
  s.Frames(3);
  origin.transform().Translate({0, 0, 2});
  std::vector<Vector3> spots;
  ASSERT_EQ(s.navigation.FreeSpots({0, 0, 22}, 0.25f, {}, 12, spots), 12);
  for (const Vector3& spot : spots)
    for (NavMeshAgent* a : agents) {
      const Vector3 d = spot - a->transform().position();
      ASSERT_GE(std::sqrt(d.x * d.x + d.z * d.z), 2 * 0.25f - 1e-3f) << spot.x << " " << spot.z;
    }
}

TEST(CrowdSteering, AgentsClonedOnOneSpotAreSetSideBySideAndAGatheredCrowdKeepsItsDistance) {
  FlatRoad s;
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 200; ++i) agents.push_back(&s.Agent({0, 0, 30}));
  s.Frames(1);
  // Placement took free spots: nobody starts on anybody.
  EXPECT_GE(ClosestPair(agents), 2 * 0.25f - 1e-3f);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> across(-2.5f, 2.5f), along(5, 55);
  for (NavMeshAgent* a : agents) a->transform().SetPosition({across(random), 0, along(random)});
  for (NavMeshAgent* a : agents) a->SetDestination({0, 0, 30});
  s.Frames(600);
  EXPECT_GE(ClosestPair(agents), 2 * 0.25f - 0.03f);
  for (NavMeshAgent* a : agents) ASSERT_LT(Vector3::Distance(a->transform().position(), {0, 0, 30}), 10.f);
}

// The separation stages alone, on agents laid out by hand.
struct Separation {
  std::vector<uint32_t> active;
  std::vector<float> x, z, r, vx, vz;
  std::vector<uint8_t> resting;
  nav::CrowdSeparation pass;
  void Add(float px, float pz, float speedX = 0, float radius = 0.25f) {
    active.push_back(static_cast<uint32_t>(x.size()));
    x.push_back(px);
    z.push_back(pz);
    r.push_back(radius);
    vx.push_back(speedX);
    vz.push_back(0);
    resting.push_back(0);
  }
  void Run(float maxStep = 0) {
    pass.Build(active, x.data(), z.data(), r.data(), resting.data(), 0.25f, maxStep);
    pass.KeepApart(vx.data(), vz.data(), kFrame);
    pass.CorrectOverlaps(nullptr, nullptr);
  }
  float Gap(uint32_t i, uint32_t j) const {
    float xi = 0, zi = 0, xj = 0, zj = 0;
    for (uint32_t e = 0; e < pass.size(); ++e) {
      if (pass.agentAt(e) == i) xi = pass.correctedX(e), zi = pass.correctedZ(e);
      if (pass.agentAt(e) == j) xj = pass.correctedX(e), zj = pass.correctedZ(e);
    }
    return std::hypot(xj - xi, zj - zi) - r[i] - r[j];
  }
};

TEST(CrowdSeparation, APushIntoAThirdAgentIsPartedByALaterPass) {
  // A overlaps B and B overlaps C: parting B from C pushes it back into A, which only a
  // second pass sees.
  Separation s;
  s.Add(0, 0);
  s.Add(0.4f, 0);
  s.Add(0.8f, 0);
  s.Run();
  EXPECT_GE(s.Gap(0, 1), -1e-4f);
  EXPECT_GE(s.Gap(1, 2), -1e-4f);
  EXPECT_GE(s.Gap(0, 2), 0);
}

TEST(CrowdSeparation, AgentsOnOneSpotArePartedAndNoneClosesMoreThanHalfTheGap) {
  Separation s;
  s.Add(5, 5);
  s.Add(5, 5);
  // Two heading at each other at 3 units a second, 0.1 apart beyond touching.
  s.Add(0, 0, 3);
  s.Add(0.6f, 0, -3);
  s.Run(3 * kFrame);
  EXPECT_GE(s.Gap(0, 1), -1e-4f);
  EXPECT_LE(s.vx[2] * kFrame, 0.05f + 1e-5f);
  EXPECT_GE(s.vx[3] * kFrame, -0.05f - 1e-5f);
  EXPECT_GE(s.Gap(2, 3), -1e-5f);
}

TEST(FreeSpotSearch, SpotsStayOnTheSurfaceClearOfAgentsAndOfEachOtherUntilItIsFull) {
  const Rectangle square(0, 2, 0, 2);
  nav::Discs occupied;
  occupied.Add(1, 1, 0.25f);
  nav::FreeSpotSearch search(square, occupied, 0.25f);
  search.Begin({1, 0, 1}, 0.25f, {});
  std::vector<Vector3> spots;
  Vector3 spot;
  nav::PolyRef ref = 0;
  while (spots.size() < 100 && search.Next(spot, ref)) {
    search.Take(spot, 0.25f);
    spots.push_back(spot);
    EXPECT_EQ(ref, 1u);
  }
  ASSERT_GT(spots.size(), 4u);
  ASSERT_LT(spots.size(), 100u) << "a full surface ends the search";
  for (size_t i = 0; i < spots.size(); ++i) {
    EXPECT_TRUE(spots[i].x >= 0 && spots[i].x <= 2 && spots[i].z >= 0 && spots[i].z <= 2);
    EXPECT_GE(std::hypot(spots[i].x - 1, spots[i].z - 1), 0.5f);
    for (size_t j = i + 1; j < spots.size(); ++j)
      EXPECT_GE(std::hypot(spots[i].x - spots[j].x, spots[i].z - spots[j].z), 0.5f);
  }
}

// The taken spots' table answers as a comparison with every disc would, across cells on both
// sides of zero, cells crowded with discs and the table's growth past its first size.
TEST(PointHash, AnswersAsAComparisonWithEveryDisc) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> across(-30, 30), radius(0.05f, 0.5f);
  nav::PointHash hash(1.0f);
  std::vector<std::array<float, 3>> discs;
  auto overlapsAny = [&](float x, float z, float r) {
    return std::any_of(discs.begin(), discs.end(), [&](const auto& d) {
      const float dx = d[0] - x, dz = d[1] - z, reach = d[2] + r;
      return dx * dx + dz * dz < reach * reach;
    });
  };
  int hits = 0;
  for (int round = 0; round < 3000; ++round) {
    const float x = across(random), z = round % 3 == 0 ? 0.3f * across(random) / 30 : across(random), r = radius(random);
    const bool expected = overlapsAny(x, z, r);
    ASSERT_EQ(hash.Overlaps(x, z, r), expected) << "after " << discs.size() << " discs, at " << x << ", " << z;
    hits += expected;
    hash.Add(x, z, r);
    discs.push_back({x, z, r});
  }
  EXPECT_GT(hits, 300) << "the case of a disc in the way is exercised";
  hash.Clear();
  EXPECT_FALSE(hash.Overlaps(discs[0][0], discs[0][1], 0.5f));
}

}  // namespace
}  // namespace td
