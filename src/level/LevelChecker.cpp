/*
 * Writes both stored settings in Awake, ahead of any Start that reads them.
 */
#include "level/LevelChecker.h"

#include "state/StoredSettings.h"

namespace td {

void LevelChecker::Awake() {
  StoredSettings::WriteInt(keys::Level, WantToPlayLevel);
  StoredSettings::WriteInt(keys::PlayerColor, color);
}

}  // namespace td
