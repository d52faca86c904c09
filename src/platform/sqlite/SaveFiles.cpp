#include "platform/sqlite/SaveFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <system_error>

namespace td::sqlite {

namespace fs = std::filesystem;

namespace {

// Files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool Taken(const std::string& target) {
  if (Present(target)) return true;
  for (const char* suffix : kCompanions) {
    if (Present(target + suffix)) return true;
  }
  return false;
}

// A name beside `file` that nobody holds yet: "save.db.<tag>-<date>-<time>[-n]".
std::string FreeName(const fs::path& file, const char* tag) {
  const std::string stem = file.string() + "." + tag + "-" + Timestamp();
  std::string target = stem;
  for (int n = 2; Taken(target); ++n) target = stem + "-" + std::to_string(n);
  return target;
}

}  // namespace

// Exactly one line: SQLite's own messages (an integrity check's report) can hold newlines.
void Warn(std::string line) {
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::cerr << line << '\n';
}

// symlink_status, so that even a dangling link counts as taken.
bool Present(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Which companions are beside `file` now.
std::vector<std::string> CompanionsPresent(const fs::path& file) {
  std::vector<std::string> present;
  for (const char* suffix : kCompanions)
    if (Present(file.string() + suffix)) present.emplace_back(suffix);
  return present;
}

// Opening a file leaves SQLite's own -wal and -shm beside it; those that were not there
// before hold nothing of the player's, and must not follow the file aside.
void RemoveNewCompanions(const fs::path& file, const std::vector<std::string>& before) {
  for (const char* suffix : kCompanions) {
    if (std::find(before.begin(), before.end(), suffix) != before.end()) continue;
    std::error_code ec;
    fs::remove(file.string() + suffix, ec);
  }
}

// Renames file (and its companions) to a name nobody holds yet; the unreadable file
// may be the only copy of a player's progress, so nothing is ever overwritten.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
  const std::string target = FreeName(file, "unreadable");

  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  for (const char* suffix : kCompanions) {
    const fs::path from = file.string() + suffix;
    if (!Present(from)) continue;
    fs::rename(from, target + suffix, ec);
    // A stale -wal left beside a new save.db would be replayed into it.
    if (ec) {
      error = "moved the file but not " + from.string() + ": " + ec.message();
      return std::nullopt;
    }
  }
  return fs::path(target);
}

std::string Join(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Copies file and its -wal (what a reader of the file sees) byte for byte to a free name.
std::optional<fs::path> CopyAside(const fs::path& file, const char* tag, std::string& error) {
  const std::string target = FreeName(file, tag);
  std::error_code ec;
  fs::copy_file(file, target, ec);
  if (!ec && Present(file.string() + "-wal")) fs::copy_file(file.string() + "-wal", target + "-wal", ec);
  if (ec) {
    error = ec.message();
    fs::remove(target, ec);
    fs::remove(target + "-wal", ec);
    return std::nullopt;
  }
  return fs::path(target);
}

// A new file's name lives in its folder: the folder is synced too, or a power cut can take a
// save that was synced itself.
void SyncFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace td::sqlite
