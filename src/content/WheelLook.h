#pragma once
// Draws the colour wheel at the angle its object is turned to: the wheel turns its transform,
// the canvas draws the Image's own angle.

#include "engine/scene/World.h"
#include "engine/ui/Image.h"

namespace td {

class WheelLook : public Behaviour<WheelLook> {
 public:
  TD_COMPONENT(WheelLook)

  void LateUpdate() override {
    if (auto* image = GetComponent<Image>()) image->rotationDegrees = transform().localEulerAngles().z;
  }
};

}  // namespace td
