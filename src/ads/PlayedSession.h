#pragma once
// Zeroes the counters of this launch. It stands in the boot scene, loaded once per launch:
// were it in the level scene, the pacing would restart with every run and no interstitial
// would ever come.

#include "engine/scene/World.h"

namespace td {

class PlayedSession : public Behaviour<PlayedSession> {
 public:
  TD_COMPONENT(PlayedSession)

  void Awake() override;
};

}  // namespace td
