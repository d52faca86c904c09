#pragma once
// The renderer: draws the world's 3D scene and then its canvas into the window's GL context
// at the frame's render step. Add it as a frame system: `world.AddSystem(renderer)`.
//
// Implements: the main camera's view (Camera.h), the sky gradient, MeshRenderers grouped into
// one instanced draw per (mesh, material), little people (FigureRenderer) as one instance each
// posed on the GPU, one draw per material, blob shadows, camera-facing 3D text (TextMesh), the
// directional light, the canvas (ui/) through Dear ImGui draw lists, and particle bursts
// (ParticlePool.h) as one more instanced batch while any are alive. Leaves out: real shadows, textures from
// files, transparency sorting between objects (materials are opaque; shadows and text blend).
//
// The number of draw calls depends on how many distinct (mesh, material) pairs are visible,
// never on how many objects use them. Objects whose bounding sphere lies outside the camera's
// view are skipped. Render only draws: the main loop shows the frame with Window::Present
// (and takes a screenshot, if any, between the two).

#include <memory>

#include "engine/scene/World.h"

namespace td {

class ParticlePool;
class Window;

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;  // mesh and figure-part instances, shadows and glyph quads not included
  int triangles = 0;  // 3D triangles submitted
  // The frame's Render in two parts: `submitMs` our own work (collecting the scene, writing the
  // instance records, state, uniforms and uploads), `drawMs` the time inside the GL's draw
  // calls, which under a software GL includes its vertex work: a GPU does that on its own time.
  double submitMs = 0;
  double drawMs = 0;
};

class Renderer : public FrameSystem {
 public:
  // Needs the window's GL context current (it is after Window::Open); the window must outlive
  // the renderer. Nullptr with `error` set when the shaders or the font cannot be loaded.
  static std::unique_ptr<Renderer> Create(Window& window, std::string& error);
  ~Renderer() override;

  void Render(World& world) override;
  // A held frame still draws: the scene stands still behind the ad that holds it, bursts too.
  void HeldFrame(World& world, float /*unscaledDt*/) override;
  const RenderStats& lastFrameStats() const { return stats_; }
  // Waits until the GL has finished every command so far (benchmarks time the real work); the
  // milliseconds it waited.
  double Finish();
  // The bursts this renderer draws (ParticlePool.h); the engine offers it as a world service.
  ParticlePool& particles();

  struct Impl;

 private:
  Renderer(Window& window, std::unique_ptr<Impl> impl);
  Window* window_;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

}  // namespace td
