#pragma once
// Raises the results screen's connection panel. It exists only through its shared instance:
// the first run of a freshly made one swaps the results panel for the connection panel.

#include "engine/scene/SharedInstance.h"

namespace td {

class MainMenu;

class wifiCheck : public Behaviour<wifiCheck> {
 public:
  TD_COMPONENT(wifiCheck)

  Ref<GameObject> StartThings, Giftprep, GiftConnect, NoConnect, FinishedP;
  Ref<MainMenu> menux;

  static wifiCheck& Instance(World& world) { return SharedInstance<wifiCheck>(world, "wifiCheck"); }

  void Start() override;
  // Does nothing by itself: making the instance is what raises the panel, at its first run.
  void NoConnectionM() {}
  void GiftPrepM();
  void GiftConM();
  void CloseConnectM();
};

}  // namespace td
