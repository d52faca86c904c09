// One frame of a running crowd: every crowd component, navigation and physics, on the game's
// own content (the member template, the leader, the road), for crowds of growing size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/Engine.h"
#include "content/CrowdContent.h"
#include "state/StoredSettings.h"

namespace {

using namespace td;

void BM_RunningCrowdFrame(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  std::string error;
  auto engine = Engine::CreateInMemory(error);
  if (!engine) {
    state.SkipWithError(error.c_str());
    return;
  }
  StoredSettings::WriteInt(keys::TroopLevel, members);
  World& world = engine->world();
  world.RegisterScene(1, "bench", [](World& w) {
    GameObject& road = w.Create("RoadOrigi");
    content::BuildRoadPiece(w, road, -10, 1200);
    GameObject& member = content::MakeMemberTemplate(w);
    content::BuildCrowd(w, member);
  });
  world.LoadSceneNow(1);
  // Let the crowd gather and reach full speed before measuring.
  for (int i = 0; i < 120; ++i) world.Frame(1.0f / 60.0f);

  std::vector<double> frameMs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    world.Frame(1.0f / 60.0f);
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(frameMs.begin(), frameMs.end());
  state.counters["median_ms"] = frameMs[frameMs.size() / 2];
  state.counters["p95_ms"] = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 95 / 100)];
  state.SetLabel(std::to_string(members) + " members");
}
BENCHMARK(BM_RunningCrowdFrame)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
