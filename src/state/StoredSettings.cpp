/*
 * Gives the game integer settings through one installed store, falling back to defaults when there
 * is none. Reads by StoredKey add a clamp on top of the plain reads by name.
 */
#include "state/StoredSettings.h"

#include <algorithm>
#include <cstdio>

namespace td {

namespace {
SettingsStore* installed = nullptr;
}  // namespace

// Keeps the pointer without owning it, so the store must outlive its use here. Null uninstalls it:
// reads then answer defaults and writes are dropped.
void StoredSettings::Use(SettingsStore* store) {
  installed = store;
  if (!store) return;
  if (const std::string clamped = DescribeClamped(*store); !clamped.empty())
    std::fprintf(stderr, "troopdash: stored values outside the game's ranges: %s\n", clamped.c_str());
}

std::string StoredSettings::DescribeClamped(const SettingsStore& store) {
  std::string text;
  for (const StoredKey& key : keys::All) {
    if (!key.clamps()) continue;
    const auto value = store.Read(key.name);
    if (!value || (*value >= key.least && *value <= key.most)) continue;
    if (!text.empty()) text += ", ";
    text += std::string(key.name) + " " + std::to_string(*value) + " read as " +
            std::to_string(std::clamp(*value, key.least, key.most));
  }
  return text;
}

// Clamps the answer only; the store keeps its value. A stored IncomeLevel of 40 reads as 15.
int32_t StoredSettings::ReadInt(const StoredKey& key) {
  return std::clamp(ReadInt(key.name, key.fallback), key.least, key.most);
}

// Stops at the 32-bit limits instead of wrapping: 2147483647 + 15 stays 2147483647.
int32_t StoredSettings::SaturatingAdd(int64_t a, int64_t b) {
  const int64_t sum = a + b;  // both come from 32-bit values: no 64-bit overflow
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

SettingsStore* StoredSettings::Current() { return installed; }

int32_t StoredSettings::ReadInt(std::string_view key, int32_t defaultValue) {
  if (installed == nullptr) return defaultValue;
  return installed->Read(key).value_or(defaultValue);
}

void StoredSettings::WriteInt(std::string_view key, int32_t value) {
  if (installed != nullptr) installed->Write(key, value);
}

}  // namespace td
