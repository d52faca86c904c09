/*
 * Resolves the save folder from environment variables, then the password database, then the
 * working directory; it only builds a path and creates nothing.
 */
#include "platform/store/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace td {

namespace {

std::filesystem::path AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  // Unset, empty and relative values all give an empty path, which both callers take as the cue to
  // try their next fallback.
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

// HOME can be unset under service managers and in some containers.
std::filesystem::path HomeDir() {
  std::filesystem::path home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  std::error_code ignored;
  return std::filesystem::current_path(ignored);
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  std::filesystem::path base = AbsoluteEnv("XDG_DATA_HOME");
  if (base.empty()) base = HomeDir() / ".local" / "share";
  return base / "troopdash";
}

}  // namespace td
