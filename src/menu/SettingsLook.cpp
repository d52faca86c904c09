/*
 * Each frame, dims the icon and caption of every setting stored as 0, and shows the vibration
 * button only while the device can vibrate.
 */
#include "menu/SettingsLook.h"

#include "engine/device/Device.h"
#include "state/StoredSettings.h"

namespace td {

namespace {
constexpr Color kOn{1, 1, 1, 1};
constexpr Color kOff{0.55f, 0.58f, 0.66f, 1};
}  // namespace

void SettingsLook::LateUpdate() {
  const Device* device = world().Service<Device>();
  const bool canVibrate = device && device->canVibrate();
  for (size_t i = 0; i < settings.size(); ++i) {
    Setting& s = settings[i];
    // SetActive runs only when the button's state differs from the device's answer.
    if (i == 0 && s.button && s.button->activeSelf() != canVibrate) s.button->SetActive(canVibrate);
    const bool off = s.flag && StoredSettings::ReadInt(*s.flag) == 0;
    if (s.icon) s.icon->color = off ? kOff : kOn;
    if (s.caption) s.caption->color = off ? kOff : kOn;
  }
}

}  // namespace td
