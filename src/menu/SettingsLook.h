#pragma once
// The three setting buttons of the start screen, kept telling: a setting that is off shows its
// cross over a dimmed icon and a dimmed caption; the vibration button stands only where
// something can vibrate (a phone, a controller that rumbles). MainMenu toggles the settings and
// their crosses; this reads the store and the device every frame.

#include <array>

#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "state/StoredKeys.h"

namespace td {

class SettingsLook : public Behaviour<SettingsLook> {
 public:
  TD_COMPONENT(SettingsLook)

  struct Setting {
    const StoredKey* flag = nullptr;
    Ref<GameObject> button;
    Ref<Image> icon;
    Ref<Text> caption;
  };
  // Set in the scene; the first is vibration.
  std::array<Setting, 3> settings;

  void LateUpdate() override;
};

}  // namespace td
