#include "state/StoredSettings.h"

namespace td {

namespace {
SettingsStore* installed = nullptr;
}  // namespace

void StoredSettings::Use(SettingsStore* store) { installed = store; }

SettingsStore* StoredSettings::Current() { return installed; }

int32_t StoredSettings::ReadInt(std::string_view key, int32_t defaultValue) {
  if (installed == nullptr) return defaultValue;
  return installed->Read(key).value_or(defaultValue);
}

void StoredSettings::WriteInt(std::string_view key, int32_t value) {
  if (installed != nullptr) installed->Write(key, value);
}

}  // namespace td
