#pragma once
// AdOverlay: draws the simulated ad network's ads in the window, as canvas objects of canvases
// of their own, kept across scene loads: the full-screen ad ("AdOverlay": a dark cover, a title,
// the countdown and the close cross) and the banner ("AdBanner": a strip along the bottom). The network itself takes the presses (it is the input's
// screen cover); this only shows what it does. Window mode only: headless runs have nothing
// to look at, and their scene holds no extra objects.

#include "platform/ads/SimulatedAdNetwork.h"
#include "engine/scene/Ref.h"
#include "engine/scene/World.h"

namespace td {

class Text;

class AdOverlay final : public FrameSystem {
 public:
  explicit AdOverlay(SimulatedAdNetwork& network) : network_(network) {}

  // Before the renderer's Render (it is added first), so the overlay is drawn this frame.
  void Render(World& world) override;
  // The ad holds the game, but the window still shows it counting down.
  void HeldFrame(World& world, float /*unscaledDt*/) override { Render(world); }

 private:
  void Build(World& world, AdKind kind);
  void BuildBanner(World& world);

  SimulatedAdNetwork& network_;
  Ref<GameObject> root_;
  Ref<GameObject> banner_;
  Ref<Text> countdown_;
};

}  // namespace td
