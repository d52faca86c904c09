/*
 * Forwards a strength to the device only when the stored setting is exactly 1.
 */
#include "menu/VibrateIt.h"

#include "engine/device/Device.h"
#include "state/StoredSettings.h"

namespace td {

void VibrateIt::Vibrate(int force) {
  if (StoredSettings::ReadInt(keys::isVibration) != 1) return;
  Device* device = world().Service<Device>();
  if (!device) return;
  device->Vibrate(force);
}

}  // namespace td
