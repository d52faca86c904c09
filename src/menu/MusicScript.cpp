/*
 * Rereads the sound setting every frame, so changes need no notification.
 */
#include "menu/MusicScript.h"

#include "state/StoredSettings.h"

namespace td {

void MusicScript::LateUpdate() {
  if (audio) audio->SetEnabled(StoredSettings::ReadInt(keys::isSound) != 1);
}

}  // namespace td
