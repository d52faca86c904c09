// Frame time of the renderer for a crowd of little people under the software GL (SDL's
// offscreen video driver), and the draw calls per frame, which must not grow with the crowd.
// Figures that compare run on one core: taskset -c N ./bench_render.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticlePool.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "platform/sdl/Window.h"

namespace td {
namespace {

// The game's view: a camera behind and above the crowd, a road, a count label, and the crowd
// packed in a disc around its origin, every member running. The camera sees the whole disc of
// 5 000 (radius about 16), so nothing is culled: the worst case.
void BuildCrowd(World& world, int members) {
  GameObject& cameraObject = world.Create("MainCamera");
  cameraObject.transform().SetPosition({0, 36, -36});
  cameraObject.transform().SetEulerAngles({45, 0, 0});
  cameraObject.AddComponent<Camera>();
  world.Create("Sun").AddComponent<Light>();
  GameObject& road = world.Create("Road");
  road.transform().SetPosition({0, -0.1f, 40});
  road.transform().SetLocalScale({30, 0.2f, 120});
  road.AddComponent<MeshRenderer>().material = Material::Make(Color::Hex(0xf2e9dc), Material::Pattern::Stripes);

  GameObject& origin = world.Create("PlayerOrigin");
  auto material = Material::Make(Color::Hex(0x2d7cf6));
  for (int i = 0; i < members; ++i) {
    // Sunflower spiral: an even disc whatever the count.
    float r = 0.22f * std::sqrt(static_cast<float>(i));
    float a = static_cast<float>(i) * 2.39996f;
    GameObject& m = world.Create("Member", &origin);
    m.transform().SetLocalPosition({r * math::Cos(a), 0, r * math::Sin(a)});
    m.AddComponent<FigureRenderer>().material = material;
    m.AddComponent<Animator>().SetBool("isRunning", true);
  }
  GameObject& count = world.Create("Count");
  count.transform().SetPosition({0, 3, 0});
  count.AddComponent<TextMesh>().text = std::to_string(members);
}

// The renderer's costs apart. The iteration time is our CPU submit: collecting the scene,
// writing the instance records, state, uniforms and uploads (RenderStats::submitMs). The GPU's
// share: "drawMs", the time inside the draw calls, where the software GL does its vertex work,
// and "gpuWaitMs", the wait for it to finish the frame (its rasteriser). "renderMs" is the whole
// Render call, "updateMs" the game frame before it (the animators' clocks).
// `lossesPerFrame` members burst every frame, as in a fight or against an obstacle: at three a
// frame the pool holds several hundred pieces (the counter says how many at the end).
void RenderCrowd(benchmark::State& state, int lossesPerFrame) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  WindowOptions options;
  options.hidden = true;
  options.width = 720;
  options.height = 1280;
  auto window = Window::Open(options, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto renderer = Renderer::Create(*window, error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  World world;
  BuildCrowd(world, static_cast<int>(state.range(0)));
  world.Frame(1.0f / 60);
  renderer->Render(world);
  renderer->Finish();
  ParticlePool& pool = renderer->particles();
  int loss = 0;
  using Clock = std::chrono::steady_clock;
  double updateMs = 0, renderMs = 0, drawMs = 0, waitMs = 0;
  for (auto _ : state) {
    for (int i = 0; i < lossesPerFrame; ++i, ++loss)
      pool.Burst({static_cast<float>(loss % 7) - 3.0f, 0, static_cast<float>(loss % 5)}, Color::Hex(0x2d7cf6), 7);
    const auto t0 = Clock::now();
    world.Frame(1.0f / 60);
    const auto t1 = Clock::now();
    renderer->Render(world);
    const auto t2 = Clock::now();
    waitMs += renderer->Finish();
    updateMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    renderMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    drawMs += renderer->lastFrameStats().drawMs;
    state.SetIterationTime(renderer->lastFrameStats().submitMs / 1000);
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["updateMs"] = updateMs / frames;
  state.counters["renderMs"] = renderMs / frames;
  state.counters["drawMs"] = drawMs / frames;
  state.counters["gpuWaitMs"] = waitMs / frames;
  state.counters["pieces"] = pool.alive();
  const RenderStats& stats = renderer->lastFrameStats();
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["triangles"] = stats.triangles;
  state.counters["instances"] = stats.instances;
}
void BM_RenderCrowd(benchmark::State& state) { RenderCrowd(state, 0); }
void BM_RenderCrowdLosingMembers(benchmark::State& state) { RenderCrowd(state, 3); }
// 0 members: the cost of the sky, the road and the label alone. The time shown is the submit; a
// fixed count of frames, since a run timed by the submit alone would wait on the GL for minutes.
BENCHMARK(BM_RenderCrowd)->Arg(0)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Iterations(120)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RenderCrowdLosingMembers)->Arg(1000)->Iterations(120)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace td
