#pragma once

// StoredSettings: the game's named integers that outlive a scene, over whichever
// SettingsStore the app installed. One of the two globals the game allows: every
// component reads and writes it, and passing the store to each would only hide that.
// Main thread only.

#include <cstdint>
#include <string_view>

#include "platform/store/SettingsStore.h"
#include "state/StoredKeys.h"

namespace td {

class StoredSettings {
 public:
  // The app installs the real store at start (and nullptr before destroying it); tests
  // install their own. Not owned.
  static void Use(SettingsStore* store);
  static SettingsStore* Current();

  // With no store installed, reads answer the default and writes are dropped: tools
  // that run without a data folder (level checks, asset builders) still run the
  // components that read settings.
  static int32_t ReadInt(std::string_view key, int32_t defaultValue);
  static int32_t ReadInt(std::string_view key) { return ReadInt(key, 0); }
  static void WriteInt(std::string_view key, int32_t value);

  // The same, with the key's one default from the key table.
  static int32_t ReadInt(const StoredKey& key) { return ReadInt(key.name, key.fallback); }
  static void WriteInt(const StoredKey& key, int32_t value) { WriteInt(key.name, value); }
};

}  // namespace td
