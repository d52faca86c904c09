#pragma once
// AdOverlay: draws the simulated ad network's full-screen ad in the window, as canvas objects
// of a canvas of its own ("AdOverlay", kept across scene loads): a dark cover, a title, the
// countdown and the close cross. The network itself takes the presses (it is the input's
// screen cover); this only shows what it does. Window mode only: headless runs have nothing
// to look at, and their scene holds no extra objects.

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/scene/Ref.h"
#include "platform/scene/World.h"

namespace td {

class Text;

class AdOverlay final : public FrameSystem {
 public:
  explicit AdOverlay(SimulatedAdNetwork& network) : network_(network) {}

  // Before the renderer's Render (it is added first), so the overlay is drawn this frame.
  void Render(World& world) override;

 private:
  void Build(World& world, AdKind kind);

  SimulatedAdNetwork& network_;
  Ref<GameObject> root_;
  Ref<Text> countdown_;
};

}  // namespace td
