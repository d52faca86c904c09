#pragma once
// The shared vibration: every caller passes a strength in milliseconds; nothing vibrates while
// the vibration setting is off.

#include "engine/scene/SharedInstance.h"

namespace td {

class VibrateIt : public Behaviour<VibrateIt> {
 public:
  TD_COMPONENT(VibrateIt)

  static VibrateIt& Instance(World& world) { return SharedInstance<VibrateIt>(world, "VibrateIt"); }

  void Vibrate(int force);
};

}  // namespace td
