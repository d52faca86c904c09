// Cost of building a level: loading the level scene with the track content and the longest
// level of the shipped table, the generator's pass, and the navigation mesh over the placed
// road pieces (built in the first frame, before the agents move).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "app/Engine.h"
#include "content/TrackContent.h"
#include "level/LevelTable.h"
#include "platform/nav/Navigation.h"
#include "state/StoredSettings.h"

namespace {

using namespace td;

void BM_BuildLongestLevel(benchmark::State& state) {
  const LevelTableLoad load = LoadLevelTable(DefaultLevelTablePath());
  if (!load) {
    state.SkipWithError(load.error.c_str());
    return;
  }
  int longest = 0;
  for (size_t i = 0; i < load.table->levels.size(); ++i)
    if (load.table->levels[i].yolSayisi > load.table->levels[static_cast<size_t>(longest)].yolSayisi)
      longest = static_cast<int>(i);

  std::string error;
  auto engine = Engine::CreateInMemory(error);
  if (!engine) {
    state.SkipWithError(error.c_str());
    return;
  }
  StoredSettings::WriteInt(keys::Level, longest);
  World& world = engine->world();
  const std::shared_ptr<const Data> table = load.table;
  world.RegisterScene(1, "level", [table](World& w) { content::BuildTrack(w, table); });

  for (auto _ : state) {
    world.LoadSceneNow(1);
    world.Frame(1.0f / 60.0f);
  }
  Vector3 hit;
  if (!world.Service<Navigation>()->SamplePosition({0, 0, 40}, 1, hit)) state.SkipWithError("no navigation mesh on the road");
  state.SetLabel("level " + std::to_string(longest) + ", " + std::to_string(table->levels[static_cast<size_t>(longest)].yolSayisi) +
                 " slots, " + std::to_string(world.objectCount()) + " objects");
}
BENCHMARK(BM_BuildLongestLevel)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
