// Cost of getting a level ready: loading the game's level scene for the longest level of the
// shipped table (most road slots) with 15 troop members, up to the end of its first frame, in
// which the generator lays the track and the navigation mesh is built over the placed road.
//  - BM_LevelFirstLoad: a fresh engine each time, so the mesh is built from scratch;
//  - BM_LevelRetry: the scene loaded again on the same engine, as the retry button does: the
//    road is laid out as before and its mesh is reused (mesh_builds stays at 1).
//  - BM_LevelFrame: one frame of that level with 15 members running.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RunStart.h"
#include "app/Engine.h"
#include "content/Scenes.h"
#include "app/LevelTableFile.h"
#include "platform/detour/DetourNavigation.h"
#include "platform/sqlite/SqliteStore.h"
#include "state/StoredSettings.h"

namespace {

using namespace td;

using bench::kFrame;
using bench::TimedFrame;

int LongestLevel(const Data& table) {
  int longest = 0;
  for (size_t i = 0; i < table.levels.size(); ++i)
    if (table.levels[i].yolSayisi > table.levels[static_cast<size_t>(longest)].yolSayisi) longest = static_cast<int>(i);
  return longest;
}

// A headless engine on the shipped table, with the longest level and 15 members stored.
std::unique_ptr<Engine> LevelEngine(benchmark::State& state, int& level, int& slots) {
  const LevelTableLoad load = LoadLevelTable(DefaultLevelTablePath());
  if (!load) {
    state.SkipWithError(load.error.c_str());
    return nullptr;
  }
  level = LongestLevel(*load.table);
  slots = load.table->levels[static_cast<size_t>(level)].yolSayisi;
  EngineSettings settings;
  settings.store = SqliteStore::InMemory();
  settings.levelTable = load.table;
  std::string error;
  auto engine = Engine::Create(std::move(settings), error);
  if (!engine) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  StoredSettings::WriteInt(keys::Level, level);
  StoredSettings::WriteInt(keys::TroopLevel, 15);
  return engine;
}

double LoadLevel(Engine& engine) {
  return bench::CpuMsOf([&] { engine.world().LoadSceneNow(kLevelScene); }) + TimedFrame(engine);
}

int MeshBuilds(Engine& engine) {
  auto* nav = dynamic_cast<DetourNavigation*>(engine.world().Service<Navigation>());
  return nav ? nav->meshBuilds() : -1;
}

void Label(benchmark::State& state, Engine& engine, int level, int slots) {
  state.SetLabel("level " + std::to_string(level) + ", " + std::to_string(slots) + " slots, " +
                 std::to_string(engine.world().objectCount()) + " objects");
}

void BM_LevelFirstLoad(benchmark::State& state) {
  int level = 0, slots = 0;
  for (auto _ : state) {
    auto engine = LevelEngine(state, level, slots);
    if (!engine) return;
    state.SetIterationTime(LoadLevel(*engine) / 1000.0);
    state.counters["mesh_builds"] = MeshBuilds(*engine);
    Label(state, *engine, level, slots);
  }
}
BENCHMARK(BM_LevelFirstLoad)->UseManualTime()->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_LevelRetry(benchmark::State& state) {
  int level = 0, slots = 0;
  auto engine = LevelEngine(state, level, slots);
  if (!engine) return;
  LoadLevel(*engine);
  for (auto _ : state) state.SetIterationTime(LoadLevel(*engine) / 1000.0);
  state.counters["mesh_builds"] = MeshBuilds(*engine);
  Label(state, *engine, level, slots);
}
BENCHMARK(BM_LevelRetry)->UseManualTime()->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The run started by a drag, then frames along the track: per-frame cost with a small crowd.
void BM_LevelFrame(benchmark::State& state) {
  int level = 0, slots = 0;
  auto engine = LevelEngine(state, level, slots);
  if (!engine) return;
  LoadLevel(*engine);
  bench::StartRun(*engine);
  for (int i = 0; i < 60; ++i) engine->Frame(kFrame);
  std::vector<double> ms;
  for (auto _ : state) ms.push_back(TimedFrame(*engine));
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
  Label(state, *engine, level, slots);
}
BENCHMARK(BM_LevelFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
