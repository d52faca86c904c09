// A fight: 1 000 troop members run into an enemy group of 800. Frame times are taken while both
// sides still stand.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/Engine.h"
#include "content/CrowdContent.h"
#include "content/TrackContent.h"
#include "hazards/RedAgent.h"
#include "state/StoredSettings.h"

namespace {

using namespace td;

// The world is never reset between iterations, so this holds for a single pass only: once one side
// is gone, a further iteration would break after its first frame.
void BM_FightFrame(benchmark::State& state) {
  const int troops = static_cast<int>(state.range(0));
  const int enemies = static_cast<int>(state.range(1));
  std::string error;
  auto engine = Engine::CreateInMemory(error);
  if (!engine) {
    state.SkipWithError(error.c_str());
    return;
  }
  StoredSettings::WriteInt(keys::TroopLevel, troops);
  World& world = engine->world();
  RedAgent* group = nullptr;
  // The builder runs inside LoadSceneNow below, which is what sets group; template 0 must carry a
  // RedAgent, because group is dereferenced at once.
  world.RegisterScene(1, "fight", [&](World& w) {
    GameObject& road = w.Create("RoadOrigi");
    content::BuildRoadPiece(w, road, -10, 400);
    content::BuildCrowd(w, content::MakeMemberTemplate(w));
    GameObject& g = w.Instantiate(*content::MakeObstacleTemplates(w)[0], {0, 0, 40}, Quaternion::identity());
    group = g.GetComponent<RedAgent>();
    group->EnemyAmount = enemies;
  });
  world.LoadSceneNow(1);
  const Transform& origin = world.Find("/PlayerOrigin")->transform();

  std::vector<double> frameMs;
  for (auto _ : state) {
    // Until one side is gone, at most two minutes of game time.
    for (int frame = 0; frame < 7200; ++frame) {
      // Sampled before the frame runs, so the frame in which the last member of a side falls still
      // counts. Both parents hold two children that are not fighters, hence more than 2 means
      // someone stands.
      const bool fighting = group->isStarted && group->transform().childCount() > 2 && origin.childCount() > 2 &&
                            StoredSettings::ReadInt(keys::IsEnemyZone) == 1;
      // Wall time, unlike the CPU time of RunStart.h: moments spent waiting for the core are
      // included.
      const auto start = std::chrono::steady_clock::now();
      engine->Frame(1.0f / 60.0f);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (fighting) frameMs.push_back(ms);
      if (group->isStarted && (group->transform().childCount() <= 2 || origin.childCount() <= 2)) break;
    }
  }
  // An empty list must stop here, since the median below would read past its end.
  if (frameMs.empty()) {
    state.SkipWithError("no fight happened");
    return;
  }
  std::sort(frameMs.begin(), frameMs.end());
  state.counters["fight_frames"] = static_cast<double>(frameMs.size());
  state.counters["median_ms"] = frameMs[frameMs.size() / 2];
  // With 200 fight frames this reads index 190 of the sorted times, and the median index 100.
  state.counters["p95_ms"] = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 95 / 100)];
  state.counters["troops_left"] = origin.childCount() - 2;
}
BENCHMARK(BM_FightFrame)->Args({1000, 800})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
