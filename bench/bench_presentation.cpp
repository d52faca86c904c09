// What the window's presentation adds to a game frame: the level scene with 1 000 troop members
// standing on the start line, with the particle pool offered (as in a window: the loss bursts
// watch every member each frame) and without it (headless: they do nothing). Drawing is not
// included; bench_render measures it. Run it on one core (taskset -c N) for figures that compare.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/Engine.h"
#include "content/Scenes.h"
#include "engine/render/ParticlePool.h"
#include "state/StoredSettings.h"

namespace {

using namespace td;

void BM_LevelFrame(benchmark::State& state) {
  const bool shown = state.range(1) != 0;
  std::string error;
  auto engine = Engine::CreateInMemory(error);
  if (!engine) {
    state.SkipWithError(error.c_str());
    return;
  }
  ParticlePool pool;
  if (shown) engine->world().Provide<ParticlePool>(&pool);
  StoredSettings::WriteInt(keys::TroopLevel, static_cast<int>(state.range(0)));
  engine->Launch(kLevelScene);
  for (int i = 0; i < 120; ++i) engine->Frame(1.0f / 60);  // the crowd gathers
  for (auto _ : state) engine->Frame(1.0f / 60);
  state.counters["members"] = static_cast<double>(engine->world().Find("/PlayerOrigin")->transform().childCount() - 2);
  engine->world().Provide<ParticlePool>(nullptr);
}
// Args: members, presentation watching (1) or idle (0).
BENCHMARK(BM_LevelFrame)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
