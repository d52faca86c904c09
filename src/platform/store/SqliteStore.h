#pragma once

// SqliteStore: the SettingsStore kept in a SQLite file, `save.db` in the data folder.
//
// Implements:
//  - every row loaded into memory at Open; reads never touch the disk;
//  - one transaction per Commit holding only the keys whose value changed, through
//    prepared statements; WAL journal with synchronous=NORMAL, so a process killed
//    right after Commit loses nothing (only a power cut can take the last commits);
//  - a save file that cannot be read (not a database, corrupt, wrong schema) is moved
//    aside with its -wal/-shm/-journal companions, never deleted or overwritten; one
//    line on stderr names it, the fault and where it went; the store starts empty;
//  - a data folder that cannot be created, or a save file that cannot be opened for
//    writing, gives one line on stderr and the store keeps working in memory only;
//  - a Commit that fails (disk full, file locked) warns once and stays pending, so a
//    later Commit retries it;
//  - InMemory(): the same code over SQLite's ":memory:" database, for tests.
// Leaves out:
//  - deleting keys (the game never does) and any flush but Commit;
//  - several processes writing one save file at once (the last commit of a key wins);
//  - thread safety: main thread only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/store/SettingsStore.h"

namespace td {

class SqliteStore final : public SettingsStore {
 public:
  // Counted since the store was made; for tests and diagnostics.
  struct CommitStats {
    int64_t transactions = 0;  // Commits that reached the database
    int64_t rowsWritten = 0;
  };

  // Opens or creates dataDir/save.db (creating the folder). Never fails: on an
  // unusable folder or file it reports one line and answers a memory-only store.
  static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& dataDir);

  // A fresh store in a private ":memory:" SQLite database.
  static std::unique_ptr<SqliteStore> InMemory();

  // Commits what is still pending: closing the app must not lose the last frame.
  ~SqliteStore() override;

  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::optional<int32_t> Read(std::string_view key) const override;
  void Write(std::string_view key, int32_t value) override;
  void Commit() override;
  std::vector<std::pair<std::string, int32_t>> All() const override;

  // False when the store works without a database (Open could not use the folder or
  // file); InMemory() stores do have one.
  bool HasDatabase() const { return db_ != nullptr; }
  // Keys written with a new value since the last Commit.
  std::size_t PendingCount() const { return pending_.size(); }
  const CommitStats& Stats() const { return stats_; }

 private:
  struct Entry {
    int32_t value = 0;
    int32_t committed = 0;  // the value in the database, valid while onDisk
    bool onDisk = false;
    bool pending = false;   // listed in pending_
  };
  // Transparent, so that a lookup by string_view builds no std::string: several keys are
  // written every frame with the value they already hold.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Map = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

  class Database;  // the SQLite connection and its prepared statements (SqliteStore.cpp)

  SqliteStore();

  void Load(const std::vector<std::pair<std::string, int32_t>>& rows);

  Map values_;
  // Map nodes never move, and the game never deletes a key, so these stay valid.
  std::vector<Map::value_type*> pending_;
  std::unique_ptr<Database> db_;
  CommitStats stats_;
  bool saveFailing_ = false;  // warn once per run of failed commits, not every frame
};

}  // namespace td
