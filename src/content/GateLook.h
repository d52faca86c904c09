#pragma once
// Colours a gate by what it does once its operation is known: addition and multiplication
// invite, subtraction and division warn. The generator writes the operation into the fresh
// clone, so the look is chosen when the gate first runs. A gate that acts flashes in a light
// shade of its colour, blinking once more as it fades (Flash), on its own panel only.

#include <memory>

#include "engine/render/Material.h"
#include "engine/scene/World.h"

namespace td {

class GateLook : public Behaviour<GateLook> {
 public:
  TD_COMPONENT(GateLook)

  std::shared_ptr<Material> inviting;
  std::shared_ptr<Material> warning;
  Ref<GameObject> panel;  // the object whose renderer takes the colour
  float flashSeconds = 0.5f;

  void Start() override;
  void Update() override;
  void Flash();
  bool flashing() const { return flashAge_ >= 0; }

 private:
  float flashAge_ = -1;  // seconds into the flash; < 0: none
};

}  // namespace td
