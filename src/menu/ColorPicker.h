#pragma once
// Dresses a troop member in the stored troop colour: one material per colour index.

#include <memory>
#include <vector>

#include "engine/render/FigureRenderer.h"
#include "engine/render/Material.h"
#include "engine/scene/World.h"

namespace td {

class ColorPicker : public Behaviour<ColorPicker> {
 public:
  TD_COMPONENT(ColorPicker)

  std::vector<std::shared_ptr<Material>> material;  // index 0 first, at least 8
  Ref<FigureRenderer> renderer;                     // the member's body

  void Start() override { RefreshColor(); }
  void RefreshColor();
};

}  // namespace td
