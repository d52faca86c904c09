/*
 * Works out two folders, one for saves and one for shipped files, from the environment and the
 * binary's location. Nothing here creates a folder, and a failed lookup falls through to the next
 * candidate instead of being reported.
 */
#include "engine/store/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace td {

namespace {

std::filesystem::path AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  // An empty or relative value counts as unset, so the result is either absolute or empty.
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
  // On failure this yields an empty path, which makes the default save folder relative.
  return std::filesystem::current_path(ignored);
}

bool HoldsShippedData(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::is_regular_file(dir / "levels.json", ec);
}

}  // namespace

std::filesystem::path ShippedDataDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path bin = exe.parent_path();
#ifdef TROOPDASH_DATA_FROM_BIN
    const fs::path installed = (bin / TROOPDASH_DATA_FROM_BIN).lexically_normal();
#else
    // For example, /opt/td/bin/game gives /opt/td/share/troopdash.
    const fs::path installed = bin.parent_path() / "share" / "troopdash";
#endif
    for (const fs::path& dir : {installed, bin / "data"})
      if (HoldsShippedData(dir)) return dir;
  }
#ifdef TROOPDASH_SOURCE_DIR
  if (HoldsShippedData(fs::path(TROOPDASH_SOURCE_DIR) / "data")) return fs::path(TROOPDASH_SOURCE_DIR) / "data";
#endif
  // Last resort: not checked for levels.json, and relative to the working directory.
  return "data";
}

std::filesystem::path DefaultDataDir() {
  std::filesystem::path base = AbsoluteEnv("XDG_DATA_HOME");
  if (base.empty()) base = HomeDir() / ".local" / "share";
  return base / "troopdash";
}

}  // namespace td
