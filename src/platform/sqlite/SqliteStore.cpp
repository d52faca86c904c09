/*
 * Keeps settings in memory and writes the changed ones to SQLite in batches. Open fills values_
 * from the file; Read and Write then work on that map, and Write lists changed rows in pending_
 * for Commit to save in one transaction through db_. Reaching the disk is a separate step:
 * unsyncedSince_ holds the time of the oldest commit not yet synced, and a sync or checkpoint
 * clears it. While db_ is null, a filled file_ means the save is to be opened again, and an empty
 * one means memory only.
 */
#include "platform/sqlite/SqliteStore.h"

#include "platform/sqlite/SaveFiles.h"
#include "platform/sqlite/SqliteDatabase.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>

namespace td {

namespace fs = std::filesystem;
using sqlite::CompanionsPresent;
using sqlite::CopyAside;
using sqlite::Fault;
using sqlite::Join;
using sqlite::MoveAside;
using sqlite::Present;
using sqlite::RemoveNewCompanions;
using sqlite::SyncFolder;
using sqlite::TooLongForSqlite;
using sqlite::Warn;

namespace {

constexpr const char* kFileName = "save.db";

}  // namespace

SqliteStore::SqliteStore() {
  // A frame rarely changes more keys than this; keeps a changed write from allocating.
  pending_.reserve(32);
}

SqliteStore::~SqliteStore() {
  // A last chance to save what a save that could not be written holds in memory.
  nextAttach_ = std::chrono::steady_clock::time_point{};
  // With nextAttach_ at zero, Reattach cannot be held off by its one-second wait.
  Commit();
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& dataDir) {
  std::unique_ptr<SqliteStore> store(new SqliteStore);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    Warn(dataDir.string() + ": cannot create the data folder (" + ec.message() +
         "); progress is kept in memory only and will not be saved");
    return store;
  }

  const fs::path file = dataDir / kFileName;
  if (const auto most = TooLongForSqlite(file)) {
    Warn(file.string() + ": the path of the save file is too long for SQLite (at most " + std::to_string(*most) +
         " characters with its journal's suffix); progress is kept in memory only and nothing will be saved");
    return store;
  }
  // Both are taken before Attach, because opening can create the file and its companions, and
  // later the new ones could not be told from those found.
  const std::vector<std::string> before = CompanionsPresent(file);
  const bool existed = Present(file);
  Database::Attempt first = Database::Attach(file.string());
  // Attach can fail before it has read any row, so a file that exists is read once more without
  // write access. If that fails too, the first reason is the one reported.
  if (first.fault == Fault::Unwritable && first.rows.empty() && Present(file)) {
    Database::Attempt read = Database::ReadOnly(file.string());
    if (read.fault == Fault::None) {
      first.rows = std::move(read.rows);
      first.dropped = std::move(read.dropped);
    }
  }
  // An unreadable file yields no rows, so on that path this loads nothing.
  store->Load(first.rows);
  if (first.fault == Fault::None) {
    // Must come before DropBadRows, which deletes through db_.
    store->db_ = std::move(first.db);
    if (!existed) SyncFolder(dataDir);
    store->DropBadRows(file, first.dropped, first.rows.size());
    return store;
  }
  if (first.fault == Fault::Unwritable) {
    // Played in memory; every commit until writing works again tries to open it once more.
    store->file_ = file;
    // The line printed below is the one warning for this run of failures: failing Commits stay
    // quiet, and the first that succeeds says that writing works again.
    store->saveFailing_ = true;
    store->nextAttach_ = std::chrono::steady_clock::now() + kReattachEvery;
    std::string line = file.string() + ": cannot write the save file (" + first.reason + "); playing on with the " +
                       std::to_string(first.rows.size()) + " values it holds, kept in memory and saved as soon as writing works again";
    if (!first.dropped.empty()) line += " (ignored rows that are not a text key with a 32-bit integer value: " + Join(first.dropped) + ")";
    Warn(line);
    return store;
  }

  // Attach keeps no connection open after a fault, so nothing of ours still uses these companions.
  // Left here, they would be moved aside with the save.
  RemoveNewCompanions(file, before);
  const std::string fault = file.string() + ": save file is unreadable (" + first.reason + ")";
  std::string error;
  const std::optional<fs::path> aside = MoveAside(file, error);
  // file_ stays empty here and when the new file fails below, so Commit does not try to open the
  // save again.
  if (!aside) {
    Warn(fault + " and cannot be moved aside (" + error +
         "); starting from the defaults, kept in memory only");
    return store;
  }
  Database::Attempt fresh = Database::Attach(file.string());
  if (fresh.fault != Fault::None) {
    Warn(fault + "; moved it to " + aside->string() + "; a new one cannot be created (" +
         fresh.reason + "), so progress is kept in memory only");
    return store;
  }
  store->db_ = std::move(fresh.db);
  SyncFolder(dataDir);
  Warn(fault + "; moved it to " + aside->string() + " and started a new one from the defaults");
  return store;
}

void SqliteStore::DropBadRows(const fs::path& file, const std::vector<std::string>& dropped, std::size_t kept) {
  if (dropped.empty()) return;
  const std::string what = file.string() + ": dropped the rows that were not a text key with a 32-bit integer value (" +
                           Join(dropped) + "; those keys start from their defaults), kept the other " + std::to_string(kept);
  std::string error;
  // The copy comes first because the delete is final. Without a copy the rows stay, and the next
  // Open finds them again.
  const std::optional<fs::path> copy = CopyAside(file, "dropped-rows", error);
  if (!copy) {
    Warn(what + "; the file cannot be copied aside (" + error + "), so the rows stay in it, ignored");
    return;
  }
  if (!db_->DeleteBadRows(error)) {
    Warn(what + "; copied the file to " + copy->string() + " but cannot remove the rows from it (" + error + ")");
    return;
  }
  Warn(what + "; the file as it was is copied to " + copy->string());
}

bool SqliteStore::Reattach() {
  const auto now = std::chrono::steady_clock::now();
  if (now < nextAttach_) return false;
  // Set before the attempt, so a failed one waits too: after a try at 10.0 s, calls before 11.0 s
  // return above.
  nextAttach_ = now + kReattachEvery;
  Database::Attempt attempt = Database::Attach(file_.string());
  if (attempt.fault != Fault::None) return false;
  // What the game played meanwhile is in memory and pending: it wins over the file's rows.
  db_ = std::move(attempt.db);
  file_.clear();
  return true;
}

std::unique_ptr<SqliteStore> SqliteStore::InMemory() {
  std::unique_ptr<SqliteStore> store(new SqliteStore);
  Database::Attempt attempt = Database::Attach(":memory:");
  if (attempt.fault != Fault::None) {
    Warn(":memory:: cannot open an in-memory database (" + attempt.reason + ")");
  }
  store->db_ = std::move(attempt.db);
  return store;
}

void SqliteStore::Load(const std::vector<std::pair<std::string, int32_t>>& rows) {
  for (const auto& [key, value] : rows) {
    // Value and committed start equal and onDisk is true, so a loaded row counts as saved until it
    // changes.
    values_.insert_or_assign(key, Entry{value, value, true, false});
  }
  Changed();
}

std::optional<int32_t> SqliteStore::Read(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second.value;
}

void SqliteStore::Write(std::string_view key, int32_t value) {
  auto found = values_.find(key);
  if (found == values_.end()) {
    // onDisk is false, so the 0 in committed is not compared: a new key written as 0 is still
    // saved.
    found = values_.emplace(std::string(key), Entry{value, 0, false, false}).first;
  } else if (found->second.value == value) {
    return;
  }
  Entry& entry = found->second;
  entry.value = value;
  Changed();
  // Lists a row once however often it changes: 5, 6, then 7 before a Commit leaves one row holding
  // 7.
  if (!entry.pending) {
    entry.pending = true;
    pending_.push_back(&*found);
  }
}

void SqliteStore::SyncAtOnceOn(const std::vector<std::string_view>& keys) {
  syncAtOnce_.clear();
  for (const std::string_view key : keys) syncAtOnce_.emplace(key);
}

void SqliteStore::SyncIfDue(std::chrono::steady_clock::time_point now, bool atOnce) {
  // For a commit at 10.0 s, a call at 11.9 s does nothing and one at 12.0 s syncs.
  if (!unsyncedSince_ || db_ == nullptr || (!atOnce && now - *unsyncedSince_ < kSyncEvery)) return;
  std::string error;
  if (!db_->Sync(error)) {
    // unsyncedSince_ stays set, so later Commits try again once it is due.
    if (!syncFailing_) Warn(db_->File() + ": cannot sync the save file (" + error + "); a power cut may take the last changes");
    syncFailing_ = true;
    return;
  }
  syncFailing_ = false;
  unsyncedSince_.reset();
  ++stats_.syncs;
}

void SqliteStore::Checkpoint() {
  Commit();
  if (db_ == nullptr || !unfolded_) return;
  std::string error;
  if (db_->Fold(error)) {
    unfolded_ = false;
    unsyncedSince_.reset();
    ++stats_.syncs;
  } else {
    // The WAL alone still makes the commits durable; unfolded_ stays true, so the next Checkpoint
    // folds again.
    SyncIfDue(std::chrono::steady_clock::now(), true);
  }
}

void SqliteStore::Commit() {
  // A key changed and changed back within one frame has nothing new for the file.
  std::size_t kept = 0;
  bool earned = false;
  for (Map::value_type* row : pending_) {
    Entry& entry = row->second;
    if (entry.onDisk && entry.value == entry.committed) {
      entry.pending = false;
      continue;
    }
    earned = earned || syncAtOnce_.contains(row->first);
    // Compacts in place: kept never passes the row being read, so no unread row is overwritten.
    pending_[kept++] = row;
  }
  pending_.resize(kept);
  // An idle frame skips the clock; the zero time is harmless, as SyncIfDue returns when
  // unsyncedSince_ is empty.
  const auto now = unsyncedSince_ || !pending_.empty() ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  // Frames without changes still have to sync an earlier commit when it falls due.
  if (pending_.empty()) return SyncIfDue(now, false);
  // A save that could not be opened for writing: kept pending until it can.
  if (db_ == nullptr && !file_.empty() && !Reattach()) return;

  // A memory-only store skips this block, and its rows are marked committed below so that pending_
  // does not grow.
  if (db_ != nullptr) {
    std::string error;
    if (!db_->Save(pending_, error)) {
      // Kept pending: a busy or full disk may recover, and the next frame retries.
      if (!saveFailing_) {
        Warn(db_->File() + ": cannot write the save file (" + error +
             "); retrying every frame, progress is kept in memory meanwhile");
      }
      saveFailing_ = true;
      return;
    }
    if (saveFailing_) Warn(db_->File() + ": writing works again; the progress kept in memory is saved");
    saveFailing_ = false;
    ++stats_.transactions;
    stats_.rowsWritten += static_cast<int64_t>(pending_.size());
    // Keeps the oldest time; moving it with each commit would put the sync off for as long as
    // commits go on.
    if (!unsyncedSince_) unsyncedSince_ = now;
    unfolded_ = true;
    SyncIfDue(now, earned);
  }
  // Reached only when no save failed, so committed keeps matching the last value saved.
  for (Map::value_type* row : pending_) {
    Entry& entry = row->second;
    entry.committed = entry.value;
    entry.onDisk = true;
    entry.pending = false;
  }
  pending_.clear();
}

std::vector<std::pair<std::string, int32_t>> SqliteStore::All() const {
  std::vector<std::pair<std::string, int32_t>> all;
  all.reserve(values_.size());
  for (const auto& [key, entry] : values_) all.emplace_back(key, entry.value);
  // The map has no fixed order; sorting by key makes the result repeatable.
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace td
