#pragma once

// StoredSettings: the game's named integers that outlive a scene, over whichever
// SettingsStore the app installed. One of the two globals the game allows: every
// component reads and writes it, and passing the store to each would only hide that.
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/store/SettingsStore.h"
#include "state/StoredKeys.h"

namespace td {

class StoredSettings {
 public:
  // The app installs the real store at start (and nullptr before destroying it); tests
  // install their own. Not owned. One line on stderr names the keys that the store holds
  // outside their ranges, which reads clamp from now on.
  static void Use(SettingsStore* store);
  static SettingsStore* Current();

  // With no store installed, reads answer the default and writes are dropped: tools
  // that run without a data folder (level checks, asset builders) still run the
  // components that read settings.
  static int32_t ReadInt(std::string_view key, int32_t defaultValue);
  static int32_t ReadInt(std::string_view key) { return ReadInt(key, 0); }
  static void WriteInt(std::string_view key, int32_t value);

  // The same, with the key's one default from the key table, clamped to the key's range.
  static int32_t ReadInt(const StoredKey& key);
  static void WriteInt(const StoredKey& key, int32_t value) { WriteInt(key.name, value); }
  // The key's value plus `amount`, saturating at the 32-bit ends instead of wrapping.
  static void Add(const StoredKey& key, int64_t amount) { WriteInt(key, SaturatingAdd(ReadInt(key), amount)); }

  // "TroopLevel 2147483647 read as 5000, TotalCoins -5 read as 0": the keys `store` holds
  // outside their ranges; "" when none.
  static std::string DescribeClamped(const SettingsStore& store);

  static int32_t SaturatingAdd(int64_t a, int64_t b);

  // The level number a player reads: the levels completed ("LevelC"), plus one.
  static int32_t DisplayedLevel() { return SaturatingAdd(ReadInt(keys::LevelC), 1); }
};

// A key that many components read every frame (each waiting enemy member asks whether a fight
// is on): answered from memory while the installed store has changed nothing since the last
// read, as ReadInt(key) would answer it.
class CachedStoredInt {
 public:
  explicit CachedStoredInt(const StoredKey& key) : key_(&key) {}
  int32_t Read() {
    const SettingsStore* store = StoredSettings::Current();
    if (store == nullptr || store != store_ || store->changeCount() != seen_) {
      value_ = StoredSettings::ReadInt(*key_);
      store_ = store;
      seen_ = store ? store->changeCount() : 0;
    }
    return value_;
  }

 private:
  const StoredKey* key_;
  const SettingsStore* store_ = nullptr;
  uint64_t seen_ = 0;
  int32_t value_ = 0;
};

}  // namespace td
