// Cost of the engine core: a frame over many updated objects, and cloning a template.

#include <benchmark/benchmark.h>

#include "engine/scene/World.h"

namespace {

using namespace td;

// The smallest useful per-frame load: one addition per Update, so a frame over many of these
// mostly shows what the engine spends on reaching them. Both benchmarks put one on each object
// they create.
struct Spinner : Behaviour<Spinner> {
  TD_COMPONENT(Spinner)
  float angle = 0;
  // A delta of 1/60 s adds 1.5.
  void Update() override { angle += time().deltaTime() * 90.0f; }
};

void BM_FrameWithUpdatedObjects(benchmark::State& state) {
  World world;
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) world.Create("Object").AddComponent<Spinner>();
  world.Frame(1.0f / 60.0f);  // their Start calls
  for (auto _ : state) world.Frame(1.0f / 60.0f);
  state.SetLabel(std::to_string(count) + " objects");
}
BENCHMARK(BM_FrameWithUpdatedObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_InstantiateTwentyObjectTemplate(benchmark::State& state) {
  World world;
  GameObject& prefab = world.CreateTemplate("Gate");
  prefab.AddComponent<Spinner>();
  GameObject* parent = &prefab;
  for (int i = 1; i < 20; ++i) {
    // Parts 1 to 3 form a chain below the root; every fourth part starts a new chain there (4 to
    // 7, up to 16 to 19), giving 20 objects with the root.
    GameObject& child = world.Create("Part" + std::to_string(i), i % 4 == 0 ? &prefab : parent);
    child.AddComponent<Spinner>();
    parent = &child;
  }
  std::vector<GameObject*> clones;
  for (auto _ : state) {
    clones.push_back(&world.Instantiate(prefab, {0, 0, 10}, Quaternion::identity()));
    // Caps the live clones at 1000, or 20 000 objects; their removal and the frame after it stay
    // off the clock.
    if (clones.size() == 1000) {
      state.PauseTiming();
      for (GameObject* c : clones) world.Destroy(*c);
      clones.clear();
      world.Frame(1.0f / 60.0f);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_InstantiateTwentyObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
