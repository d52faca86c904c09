#pragma once

// SqliteStore: the SettingsStore kept in a SQLite file, `save.db` in the data folder.
//
// Implements:
//  - every row loaded into memory at Open; reads never touch the disk;
//  - one transaction per Commit holding only the keys whose value changed, through
//    prepared statements; WAL journal with synchronous=NORMAL, so a process killed
//    right after Commit loses nothing;
//  - durable within kSyncEvery: the WAL is synced by a Commit that holds a key named in
//    SyncAtOnceOn (what the player earned), else by the first Commit kSyncEvery after an
//    unsynced one, and checkpointed (synced into the file) at Checkpoint, so a power cut
//    takes at most the last two seconds and nothing earned; a new save and its folder are
//    synced as soon as they are made;
//  - a save path too long for SQLite says so once and plays in memory: nothing is saved;
//  - a save file that cannot be read (not a database, corrupt, wrong schema) is moved
//    aside with its -wal/-shm/-journal companions, never deleted or overwritten (the
//    companions that only opening it made are removed, not moved); one line on stderr
//    names it, the fault and where it went; the store starts empty;
//  - a save that opens but holds rows that are not a text key with a 32-bit integer value
//    keeps every good row: the file is copied aside first, the bad rows are removed, their
//    keys start from their defaults, and one line names them;
//  - a save that can be read but not written (read-only folder or file, full disk, locked)
//    is loaded and played in memory; Commit tries to open it again once a second and then
//    saves what changed meanwhile; one line when writing stops, one when it works again;
//  - a data folder that cannot be created gives one line on stderr and the store keeps
//    working in memory only;
//  - a Commit that fails (disk full, file locked) warns once and stays pending, so a
//    later Commit retries it;
//  - InMemory(): the same code over SQLite's ":memory:" database, for tests.
// Leaves out:
//  - deleting keys (the game never does) and any flush but Commit;
//  - several processes writing one save file at once (the last commit of a key wins);
//  - thread safety: main thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/store/SettingsStore.h"

namespace td {

class SqliteStore final : public SettingsStore {
 public:
  // Counted since the store was made; for tests and diagnostics.
  struct CommitStats {
    int64_t transactions = 0;  // Commits that reached the database
    int64_t rowsWritten = 0;
    int64_t syncs = 0;  // WAL syncs and checkpoints that reached the disk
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
  void SyncAtOnceOn(const std::vector<std::string_view>& keys) override;
  void Checkpoint() override;

  // False while the store works without a database (Open could not use the folder, or
  // the file cannot be written yet); InMemory() stores do have one.
  bool HasDatabase() const { return db_ != nullptr; }
  // Keys written with a new value since the last Commit.
  std::size_t PendingCount() const { return pending_.size(); }
  const CommitStats& Stats() const { return stats_; }

 private:
  struct Entry {
    int32_t value = 0;
    int32_t committed = 0;  // the value in the database, valid while onDisk
    bool onDisk = false;
    bool pending = false;  // listed in pending_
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

  class Database;  // the SQLite connection and its prepared statements (SqliteDatabase.h)

  SqliteStore();

  void Load(const std::vector<std::pair<std::string, int32_t>>& rows);
  // Copies the file aside and removes the rows Open could not use; one line either way.
  void DropBadRows(const std::filesystem::path& file, const std::vector<std::string>& dropped, std::size_t kept);
  // Opens file_ for writing again, at most once per kReattachEvery; true once it is open.
  bool Reattach();
  // Syncs what was committed when `now` is kSyncEvery after the oldest unsynced commit, or at once.
  void SyncIfDue(std::chrono::steady_clock::time_point now, bool atOnce);

  static constexpr std::chrono::seconds kReattachEvery{1};

 public:
  // The most that a power cut may take of what was committed, earned keys apart.
  static constexpr std::chrono::seconds kSyncEvery{2};

 private:
  Map values_;
  // Map nodes never move, and the game never deletes a key, so these stay valid.
  std::vector<Map::value_type*> pending_;
  std::unique_ptr<Database> db_;
  CommitStats stats_;
  bool saveFailing_ = false;    // warn once per run of failed commits, not every frame
  std::filesystem::path file_;  // the save to open again while it cannot be written
  std::chrono::steady_clock::time_point nextAttach_;
  std::unordered_set<std::string, KeyHash, std::equal_to<>> syncAtOnce_;
  std::optional<std::chrono::steady_clock::time_point> unsyncedSince_;  // the oldest commit not synced
  bool syncFailing_ = false;
  bool unfolded_ = false;  // commits in the WAL since the last Checkpoint
};

}  // namespace td
