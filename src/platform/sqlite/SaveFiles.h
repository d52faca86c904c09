#pragma once

// The files beside a save: SQLite's companions, names nobody holds yet, moving and copying a
// save aside, syncing a folder. Plain file-system work, no SQLite: what the store does with a
// save it cannot use.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace td::sqlite {

// Exactly one line on stderr: SQLite's own messages (an integrity check's report) can hold newlines.
void Warn(std::string line);

// Anything at `path`, a dangling link included.
bool Present(const std::filesystem::path& path);

// Which companions (-wal, -shm, -journal) are beside `file` now.
std::vector<std::string> CompanionsPresent(const std::filesystem::path& file);

// Removes the companions beside `file` that were not listed in `before`.
void RemoveNewCompanions(const std::filesystem::path& file, const std::vector<std::string>& before);

// Renames file and its companions to "save.db.unreadable-<date>-<time>[-n]"; nothing is overwritten.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string& error);

// Copies file and its -wal byte for byte to "save.db.<tag>-<date>-<time>[-n]".
std::optional<std::filesystem::path> CopyAside(const std::filesystem::path& file, const char* tag, std::string& error);

// Syncs a folder, so that a new file's name in it survives a power cut.
void SyncFolder(const std::filesystem::path& dir);

// "a, b, c".
std::string Join(const std::vector<std::string>& names);

}  // namespace td::sqlite
