#include "platform/sqlite/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <limits>
#include <optional>
#include <system_error>

namespace td {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "save.db";
// Files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Exactly one line: SQLite's own messages (an integrity check's report) can hold newlines.
void Warn(std::string line) {
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::cerr << line << '\n';
}

enum class Fault { None, Unreadable, Unwritable };

// Only these codes say something about the file's content. Anything else (locked by
// another process, no permission, disk full) leaves the file where it is.
Fault Classify(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Fault::Unreadable
                                                               : Fault::Unwritable;
}

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// symlink_status, so that even a dangling link counts as taken.
bool Present(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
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

// Copies file and its -wal (what a reader of the file sees) byte for byte to a free name.
std::string Join(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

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

// A URI for sqlite3_open_v2 naming a local file: the characters URIs give a meaning escaped.
std::string FileUri(const std::string& file, const char* query) {
  std::string uri = "file:";
  for (const char c : file) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + "?" + query;
}

// A new file's name lives in its folder: the folder is synced too, or a power cut can take a
// save that was synced itself.
void SyncFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The longest path SQLite's file system layer takes, with room for its "-journal" beside it;
// nothing when `file` is within it.
std::optional<std::size_t> TooLongForSqlite(const fs::path& file) {
  const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  std::error_code ec;
  const std::size_t length = fs::absolute(file, ec).string().size() + std::char_traits<char>::length("-journal");
  if (vfs == nullptr || length < static_cast<std::size_t>(vfs->mxPathname)) return std::nullopt;
  return static_cast<std::size_t>(vfs->mxPathname);
}

}  // namespace

class SqliteStore::Database {
 public:
  using Rows = std::vector<std::pair<std::string, int32_t>>;
  struct Attempt {
    std::unique_ptr<Database> db;  // set only when fault is None
    Fault fault = Fault::None;
    std::string reason;
    Rows rows;  // also filled for a file that can be read but not written
    std::vector<std::string> dropped;  // rows that were no text key with a 32-bit value
  };

  static Attempt Attach(const std::string& file);
  // The rows of a file that cannot be opened for writing (a read-only folder or file, a
  // full disk): read-only, or, when even that needs to write SQLite's -shm, as an immutable
  // file (without the frames of a -wal that was never checkpointed).
  static Attempt ReadOnly(const std::string& file);

  // Removes the rows that ReadRows dropped; false when the file refuses.
  bool DeleteBadRows(std::string& error) {
    return sqlite3_exec(db_, kDeleteBadRows, nullptr, nullptr, nullptr) == SQLITE_OK ||
           (error = sqlite3_errmsg(db_), false);
  }

  ~Database() {
    for (sqlite3_stmt* statement : {begin_, commit_, rollback_, upsert_}) {
      sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
  }

  const std::string& File() const { return file_; }

  // The WAL's committed frames onto the disk (what synchronous=FULL would do at every commit).
  bool Sync(std::string& error) {
    if (file_ == ":memory:") return true;
    sqlite3_file* journal = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK || journal == nullptr ||
        journal->pMethods == nullptr)
      return Fold(error);
    const int rc = journal->pMethods->xSync(journal, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) error = sqlite3_errstr(rc);
    return rc == SQLITE_OK;
  }

  // The WAL copied into the file, both synced on the way.
  bool Fold(std::string& error) {
    if (file_ == ":memory:") return true;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK) error = sqlite3_errmsg(db_);
    return rc == SQLITE_OK;
  }

  // All rows in one transaction; on failure nothing of it reaches the file.
  bool Save(const std::vector<Map::value_type*>& rows, std::string& error) {
    if (!Step(begin_, error)) return false;
    for (const Map::value_type* row : rows) {
      // SQLITE_STATIC: the key lives in a map node that outlives this connection.
      sqlite3_bind_text(upsert_, 1, row->first.data(), static_cast<int>(row->first.size()),
                        SQLITE_STATIC);
      sqlite3_bind_int(upsert_, 2, row->second.value);
      if (!Step(upsert_, error)) return Abandon();
    }
    if (!Step(commit_, error)) return Abandon();
    return true;
  }

 private:
  Database(sqlite3* db, std::string file) : db_(db), file_(std::move(file)) {}

  bool Step(sqlite3_stmt* statement, std::string& error) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
  }

  bool Abandon() {
    std::string ignored;
    if (sqlite3_get_autocommit(db_) == 0) Step(rollback_, ignored);
    return false;
  }

  Attempt Fail(Fault fault, std::string reason) {
    Attempt attempt;
    attempt.fault = fault;
    attempt.reason = std::move(reason);
    return attempt;
  }
  Attempt Fail(int rc) { return Fail(Classify(rc), sqlite3_errmsg(db_)); }

  Attempt WrongSchema() {
    return Fail(Fault::Unreadable, std::string("wrong schema: ") + sqlite3_errmsg(db_));
  }

  static constexpr const char* kDeleteBadRows =
      "DELETE FROM settings WHERE NOT (typeof(key) = 'text' AND typeof(value) = 'integer'"
      " AND value BETWEEN -2147483648 AND 2147483647)";

  Attempt Verify();
  Attempt ReadRows(Rows& rows, bool& fresh, std::vector<std::string>& dropped);
  Attempt PrepareWrites();
  Attempt Configure(bool fresh);

  sqlite3* db_;
  std::string file_;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

SqliteStore::Database::Attempt SqliteStore::Database::Attach(const std::string& file) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // The handle must be closed even when opening failed.
  std::unique_ptr<Database> db(new Database(raw, file));
  if (rc != SQLITE_OK) return db->Fail(rc);
  sqlite3_busy_timeout(raw, 1000);
  // Closing a WAL database checkpoints its -wal into the file and deletes it: on a file
  // we are about to move aside that would destroy the -wal or write into the file.
  // Turned back on once the file has proved readable.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // SQLite opens a write-protected file read-only without saying so.
  const bool readOnly = sqlite3_db_readonly(raw, "main") == 1;
  // Nothing is written until the file has proved to be ours: one that is not is moved
  // aside exactly as it was found.
  Attempt attempt = db->Verify();
  if (attempt.fault != Fault::None) return attempt;
  Rows rows;
  std::vector<std::string> dropped;
  bool fresh = false;
  attempt = db->ReadRows(rows, fresh, dropped);
  if (attempt.fault != Fault::None) return attempt;
  if (!readOnly) {
    if (!fresh) attempt = db->PrepareWrites();
    if (attempt.fault == Fault::None) attempt = db->Configure(fresh);
    if (attempt.fault == Fault::None && fresh) attempt = db->PrepareWrites();
    if (attempt.fault == Fault::Unreadable) return attempt;
  }
  // Readable but not writable: what it holds is still the player's progress.
  attempt.rows = std::move(rows);
  attempt.dropped = std::move(dropped);
  if (readOnly) {
    attempt.fault = Fault::Unwritable;
    attempt.reason = "the file is read-only";
  } else if (attempt.fault == Fault::None) {
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // A new save's table is on the disk before anything is played into it: else a power cut
    // leaves a file without it, which the next launch would take for a fresh one.
    std::string ignored;
    if (fresh) db->Sync(ignored);
    attempt.db = std::move(db);
  }
  return attempt;
}

// The first statement to read the file: it is what finds a file that is not a database
// at all, and a damaged page that a plain SELECT could answer around without an error. The
// full check, not the quick one: rows out of key order pass the quick check, and a write
// into them would add a second row for a key instead of replacing it. A save is a few pages.
SqliteStore::Database::Attempt SqliteStore::Database::Verify() {
  std::string verdict;
  const int rc = sqlite3_exec(
      db_, "PRAGMA integrity_check(1)",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] != nullptr ? values[0] : "";
        return 0;
      },
      &verdict, nullptr);
  if (rc != SQLITE_OK) return Fail(rc);
  if (verdict != "ok") return Fail(Fault::Unreadable, "integrity check: " + verdict);
  return {};
}

// fresh: the file holds no tables at all (new, or empty), so it is ours to shape. A file
// with tables but not ours is some other program's database: the SELECT reports it.
SqliteStore::Database::Attempt SqliteStore::Database::ReadOnly(const std::string& file) {
  Attempt attempt;
  for (const char* query : {"mode=ro", "immutable=1"}) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(FileUri(file, query).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::unique_ptr<Database> db(new Database(raw, file));
    if (rc != SQLITE_OK) {
      attempt = db->Fail(rc);
      continue;
    }
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    attempt = db->Verify();
    Rows rows;
    std::vector<std::string> dropped;
    bool fresh = false;
    if (attempt.fault == Fault::None) attempt = db->ReadRows(rows, fresh, dropped);
    if (attempt.fault == Fault::None) {
      attempt.rows = std::move(rows);
      attempt.dropped = std::move(dropped);
      return attempt;
    }
  }
  attempt.rows.clear();
  return attempt;
}

// Rows that are not a text key with a 32-bit integer value are dropped, one by one: the
// other rows of the save are still the player's progress.
SqliteStore::Database::Attempt SqliteStore::Database::ReadRows(Rows& rows, bool& fresh, std::vector<std::string>& dropped) {
  sqlite3_stmt* count = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &count, nullptr);
  if (rc != SQLITE_OK) return Fail(rc);
  rc = sqlite3_step(count);
  const int64_t objects = rc == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
  sqlite3_finalize(count);
  if (rc != SQLITE_ROW) return Fail(rc);
  fresh = objects == 0;
  if (fresh) return {};

  sqlite3_stmt* select = nullptr;
  rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &select, nullptr);
  if (rc == SQLITE_ERROR) return WrongSchema();
  if (rc != SQLITE_OK) return Fail(rc);
  Attempt attempt;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const int64_t value = sqlite3_column_int64(select, 1);
    const bool textKey = sqlite3_column_type(select, 0) == SQLITE_TEXT;
    const auto* key = textKey ? reinterpret_cast<const char*>(sqlite3_column_text(select, 0)) : nullptr;
    const auto length = textKey ? static_cast<std::size_t>(sqlite3_column_bytes(select, 0)) : 0;
    if (!textKey) {
      dropped.emplace_back("a key that is not text");
    } else if (sqlite3_column_type(select, 1) != SQLITE_INTEGER ||
               value < std::numeric_limits<int32_t>::min() ||
               value > std::numeric_limits<int32_t>::max()) {
      dropped.emplace_back(key, length);
    } else {
      rows.emplace_back(std::string(key, length), static_cast<int32_t>(value));
    }
  }
  if (attempt.fault == Fault::None && rc != SQLITE_DONE) attempt = Fail(rc);
  sqlite3_finalize(select);
  if (attempt.fault != Fault::None) rows.clear();
  return attempt;
}

SqliteStore::Database::Attempt SqliteStore::Database::Configure(bool fresh) {
  // NORMAL under WAL syncs at checkpoints only; a killed process still loses nothing
  // committed, as the WAL is in the OS's hands at once. Only a power cut can take the
  // last commits.
  int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr,
                        nullptr, nullptr);
  if (rc == SQLITE_OK && fresh) {
    rc = sqlite3_exec(db_,
                      "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL,"
                      " value INTEGER NOT NULL) WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
  }
  return rc == SQLITE_OK ? Attempt{} : Fail(rc);
}

SqliteStore::Database::Attempt SqliteStore::Database::PrepareWrites() {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      // IMMEDIATE takes the write lock up front, so a busy file fails at BEGIN, not midway.
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_,
       "INSERT INTO settings(key, value) VALUES(?1, ?2)"
       " ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
  };
  for (const auto& [statement, sql] : statements) {
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    // The upsert needs our table's primary key; a look-alike table without it is not ours.
    if (rc == SQLITE_ERROR) return WrongSchema();
    if (rc != SQLITE_OK) return Fail(rc);
  }
  return {};
}

SqliteStore::SqliteStore() {
  // A frame rarely changes more keys than this; keeps a changed write from allocating.
  pending_.reserve(32);
}

SqliteStore::~SqliteStore() {
  // A last chance to save what a save that could not be written holds in memory.
  nextAttach_ = std::chrono::steady_clock::time_point{};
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
  const std::vector<std::string> before = CompanionsPresent(file);
  const bool existed = Present(file);
  Database::Attempt first = Database::Attach(file.string());
  if (first.fault == Fault::Unwritable && first.rows.empty() && Present(file)) {
    Database::Attempt read = Database::ReadOnly(file.string());
    if (read.fault == Fault::None) {
      first.rows = std::move(read.rows);
      first.dropped = std::move(read.dropped);
    }
  }
  store->Load(first.rows);
  if (first.fault == Fault::None) {
    store->db_ = std::move(first.db);
    if (!existed) SyncFolder(dataDir);
    store->DropBadRows(file, first.dropped, first.rows.size());
    return store;
  }
  if (first.fault == Fault::Unwritable) {
    // Played in memory; every commit until writing works again tries to open it once more.
    store->file_ = file;
    store->saveFailing_ = true;
    store->nextAttach_ = std::chrono::steady_clock::now() + kReattachEvery;
    std::string line = file.string() + ": cannot write the save file (" + first.reason + "); playing on with the " +
                       std::to_string(first.rows.size()) + " values it holds, kept in memory and saved as soon as writing works again";
    if (!first.dropped.empty()) line += " (ignored rows that are not a text key with a 32-bit integer value: " + Join(first.dropped) + ")";
    Warn(line);
    return store;
  }

  RemoveNewCompanions(file, before);
  const std::string fault = file.string() + ": save file is unreadable (" + first.reason + ")";
  std::string error;
  const std::optional<fs::path> aside = MoveAside(file, error);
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
    found = values_.emplace(std::string(key), Entry{value, 0, false, false}).first;
  } else if (found->second.value == value) {
    return;
  }
  Entry& entry = found->second;
  entry.value = value;
  Changed();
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
  if (!unsyncedSince_ || db_ == nullptr || (!atOnce && now - *unsyncedSince_ < kSyncEvery)) return;
  std::string error;
  if (!db_->Sync(error)) {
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
    pending_[kept++] = row;
  }
  pending_.resize(kept);
  const auto now = unsyncedSince_ || !pending_.empty() ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  if (pending_.empty()) return SyncIfDue(now, false);
  // A save that could not be opened for writing: kept pending until it can.
  if (db_ == nullptr && !file_.empty() && !Reattach()) return;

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
    if (!unsyncedSince_) unsyncedSince_ = now;
    unfolded_ = true;
    SyncIfDue(now, earned);
  }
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
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace td
