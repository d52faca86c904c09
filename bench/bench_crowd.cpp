// One frame of a crowd on the platform alone: navigation steering, the physics step and the
// contact pass, for 100 to 10 000 agents following a leader that runs at 6.65 units per second
// along a 1 000-unit track among 80 trigger volumes, 20 of them spinning. Single thread.
//
// BM_BuildTrackMesh: the navigation mesh of that track (1 300 units of road) from scratch.
//
// BM_SideBySide: the same crowd frame beside bare DetourCrowd moving as many agents on the same
// mesh (its usual steering without obstacle avoidance), 0.02 s per update; ratio is our whole
// frame per member over DetourCrowd's update per agent.
//
// Each measured frame is 0.02 s long, so that every one of them holds exactly one physics
// step (at 1/60 s frames, one frame in six has none). Reported: median and p95 ms a frame, of
// CPU time.

#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourAlloc.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "RunStart.h"
#include "content/SandboxFollower.h"
#include "content/SandboxMover.h"
#include "content/SandboxSpinner.h"
#include "platform/detour/DetourNavigation.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Walkable.h"
#include "platform/bullet/BulletPhysics.h"
#include "engine/scene/World.h"

namespace {

using namespace td;

constexpr float kHalfWidth = 3.15f;
constexpr float kTrack = 1000;

void BuildTrack(World& world, int agents) {
  // Road pieces of 50 units, as a generator lays them (walkable top and solid slab), from far
  // enough behind the start that the whole crowd stands on the road (its rows of ten take
  // 0.055 units a member, and it gathers up as it runs).
  const float behind = std::max(300.0f, 50 * std::ceil((0.06f * static_cast<float>(agents) + 50) / 50));
  for (float z = -behind; z < kTrack; z += 50) {
    GameObject& piece = world.Create("road");
    piece.transform().SetPosition({0, 0, z + 25});
    auto& walkable = piece.AddComponent<Walkable>();
    walkable.center = {0, -0.1f, 0};
    walkable.size = {2 * kHalfWidth, 0.2f, 50};
    auto& ground = piece.AddComponent<BoxCollider>();
    ground.SetCenter({0, -0.25f, 0});
    ground.SetSize({2 * kHalfWidth, 0.5f, 50});
  }
  // 80 triggers from z = 10 on, every 12 units; every fourth a spinning bar with a body.
  for (int i = 0; i < 80; ++i) {
    GameObject& t = world.Create("trigger");
    const bool spinning = i % 4 == 0;
    t.transform().SetPosition({spinning ? 0.f : (i % 2 ? -1.6f : 1.6f), 0.6f, 10.f + 12.f * static_cast<float>(i)});
    auto& box = t.AddComponent<BoxCollider>();
    box.SetSize(spinning ? Vector3{5.5f, 0.5f, 0.4f} : Vector3{kHalfWidth, 1.2f, 0.4f});
    box.SetTrigger(true);
    if (spinning) {
      t.AddComponent<Rigidbody>().isKinematic = true;
      t.AddComponent<SandboxSpinner>().degreesPerSecond = 120;
    }
  }
  GameObject& origin = world.Create("CrowdOrigin");
  origin.AddComponent<SandboxMover>().stopZ = kTrack;
  GameObject& leader = world.Create("Leader", &origin);
  leader.AddComponent<BoxCollider>().SetSize({0.6f, 1, 0.6f});
  leader.AddComponent<Rigidbody>().isKinematic = true;
  // Rows of ten behind the leader, a little looser than the gathered crowd.
  for (int i = 0; i < agents; ++i) {
    const int row = i / 10, column = i % 10;
    GameObject& m = world.Create("member", &origin);
    m.transform().SetLocalPosition({-2.55f + 0.55f * static_cast<float>(column) + 0.25f * static_cast<float>(row % 2), 0,
                                    -1 - 0.55f * static_cast<float>(row)});
    auto& capsule = m.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.25f);
    capsule.SetHeight(1);
    capsule.SetCenter({0, 0.5f, 0});
    m.AddComponent<Rigidbody>().freezeRotation = true;
    m.AddComponent<NavMeshAgent>().speed = 3.5f;
    m.AddComponent<SandboxFollower>();
  }
}

// The platform with the crowd on its track, ready to run.
struct CrowdWorld {
  BulletPhysics physics;
  DetourNavigation navigation;
  World world;
  explicit CrowdWorld(int agents) {
    world.Provide<Physics>(&physics);
    world.AddSystem(physics);
    world.Provide<Navigation>(&navigation);
    world.AddSystem(navigation);
    BuildTrack(world, agents);
    // Build the mesh, place the agents and let the crowd reach its running shape.
    for (int i = 0; i < 100; ++i) world.Frame(0.02f);
  }
};

template <class Step>
std::vector<double> TimeSteps(int count, Step&& step) {
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) ms.push_back(bench::CpuMsOf(step));
  std::sort(ms.begin(), ms.end());
  return ms;
}
double Median(const std::vector<double>& sorted) { return sorted[sorted.size() / 2]; }

void BM_CrowdFrame(benchmark::State& state) {
  CrowdWorld crowd(static_cast<int>(state.range(0)));
  std::vector<double> frameMs;
  for (auto _ : state) frameMs.push_back(bench::CpuMsOf([&] { crowd.world.Frame(0.02f); }));
  std::sort(frameMs.begin(), frameMs.end());
  state.counters["median_ms"] = Median(frameMs);
  state.counters["p95_ms"] = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 95 / 100)];
  state.counters["contacts"] = crowd.physics.overlappingPairs();
  state.counters["in_bullet"] = crowd.physics.bulletObjectCount();
  state.SetLabel(std::to_string(crowd.navigation.agentCount()) + " agents");
}

dtNavMesh* CopyOf(const dtNavMesh* source) {
  if (!source) return nullptr;
  const dtMeshTile* tile = source->getTile(0);
  if (!tile || !tile->header) return nullptr;
  unsigned char* data = static_cast<unsigned char*>(dtAlloc(tile->dataSize, DT_ALLOC_PERM));
  std::copy(tile->data, tile->data + tile->dataSize, data);
  dtNavMesh* mesh = dtAllocNavMesh();
  if (dtStatusFailed(mesh->init(data, tile->dataSize, DT_TILE_FREE_DATA))) {
    dtFreeNavMesh(mesh);
    return nullptr;
  }
  return mesh;
}

void BM_SideBySide(benchmark::State& state) {
  const int agents = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CrowdWorld crowd(agents);
    const double ours = Median(TimeSteps(200, [&] { crowd.world.Frame(0.02f); }));

    // DetourCrowd takes a mesh it may change: a copy of ours, the same polygons.
    dtNavMesh* mesh = CopyOf(crowd.navigation.detourMesh());
    dtCrowd* detour = dtAllocCrowd();
    if (!mesh || !detour->init(agents, 0.25f, mesh)) {
      state.SkipWithError("DetourCrowd could not be set up");
      dtFreeCrowd(detour);
      dtFreeNavMesh(mesh);
      return;
    }
    dtCrowdAgentParams p{};
    p.radius = 0.25f;
    p.height = 1;
    p.maxAcceleration = 40;
    p.maxSpeed = 3.5f;
    p.collisionQueryRange = 12 * p.radius;
    p.pathOptimizationRange = 30 * p.radius;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    const dtQueryFilter* filter = detour->getFilter(0);
    const float extents[3] = {1, 2, 1};
    const float target[3] = {0, 0, 900};
    dtPolyRef targetRef = 0;
    float targetPoint[3];
    detour->getNavMeshQuery()->findNearestPoly(target, extents, filter, &targetRef, targetPoint);
    for (int i = 0; i < agents; ++i) {
      const int row = i / 10, column = i % 10;
      const float at[3] = {-2.55f + 0.55f * static_cast<float>(column) + 0.25f * static_cast<float>(row % 2), 0,
                           -1 - 0.55f * static_cast<float>(row)};
      const int id = detour->addAgent(at, &p);
      if (id >= 0) detour->requestMoveTarget(id, targetRef, targetPoint);
    }
    for (int i = 0; i < 100; ++i) detour->update(0.02f, nullptr);
    const double bare = Median(TimeSteps(200, [&] { detour->update(0.02f, nullptr); }));
    state.counters["ours_ms"] = ours;
    state.counters["detour_ms"] = bare;
    state.counters["ratio"] = ours / bare;
    state.SetLabel(std::to_string(detour->getAgentCount()) + " agents each");
    dtFreeCrowd(detour);
    dtFreeNavMesh(mesh);
  }
}
BENCHMARK(BM_SideBySide)->Arg(1000)->Arg(3000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
// Building the navigation mesh of the whole track (done when a level's road is laid).
void BM_BuildTrackMesh(benchmark::State& state) {
  DetourNavigation navigation;
  World world;
  world.Provide<Navigation>(&navigation);
  BuildTrack(world, 0);
  Walkable* first = world.FindComponent<Walkable>();
  for (auto _ : state) {
    first->SetEnabled(false);
    first->SetEnabled(true);
    navigation.UpdateMesh();
  }
  state.counters["polygons"] = navigation.polygonCount();
}
BENCHMARK(BM_BuildTrackMesh)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CrowdFrame)->Arg(100)->Arg(500)->Arg(1000)->Arg(3000)->Arg(5000)->Arg(10000)->Iterations(400)->Unit(benchmark::kMillisecond);

}  // namespace
