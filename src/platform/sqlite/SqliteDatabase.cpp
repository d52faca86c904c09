#include "platform/sqlite/SqliteDatabase.h"

#include <sqlite3.h>

#include <cstdio>
#include <limits>
#include <system_error>

namespace td {

namespace fs = std::filesystem;
using sqlite::Fault;

namespace {

// Only these codes say something about the file's content. Anything else (locked by
// another process, no permission, disk full) leaves the file where it is.
Fault Classify(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Fault::Unreadable
                                                               : Fault::Unwritable;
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

}  // namespace

namespace sqlite {

std::optional<std::size_t> TooLongForSqlite(const fs::path& file) {
  const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  std::error_code ec;
  const std::size_t length = fs::absolute(file, ec).string().size() + std::char_traits<char>::length("-journal");
  if (vfs == nullptr || length < static_cast<std::size_t>(vfs->mxPathname)) return std::nullopt;
  return static_cast<std::size_t>(vfs->mxPathname);
}

}  // namespace sqlite

SqliteStore::Database::~Database() {
  for (sqlite3_stmt* statement : {begin_, commit_, rollback_, upsert_}) {
    sqlite3_finalize(statement);
  }
  sqlite3_close(db_);
}

namespace {

constexpr const char* kDeleteBadRows =
    "DELETE FROM settings WHERE NOT (typeof(key) = 'text' AND typeof(value) = 'integer'"
    " AND value BETWEEN -2147483648 AND 2147483647)";

}  // namespace

bool SqliteStore::Database::DeleteBadRows(std::string& error) {
  return sqlite3_exec(db_, kDeleteBadRows, nullptr, nullptr, nullptr) == SQLITE_OK ||
         (error = sqlite3_errmsg(db_), false);
}

bool SqliteStore::Database::Sync(std::string& error) {
  if (file_ == ":memory:") return true;
  sqlite3_file* journal = nullptr;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK || journal == nullptr ||
      journal->pMethods == nullptr)
    return Fold(error);
  const int rc = journal->pMethods->xSync(journal, SQLITE_SYNC_NORMAL);
  if (rc != SQLITE_OK) error = sqlite3_errstr(rc);
  return rc == SQLITE_OK;
}

bool SqliteStore::Database::Fold(std::string& error) {
  if (file_ == ":memory:") return true;
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK) error = sqlite3_errmsg(db_);
  return rc == SQLITE_OK;
}

bool SqliteStore::Database::Save(const std::vector<Map::value_type*>& rows, std::string& error) {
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

bool SqliteStore::Database::Step(sqlite3_stmt* statement, std::string& error) {
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
  sqlite3_reset(statement);
  return rc == SQLITE_DONE;
}

bool SqliteStore::Database::Abandon() {
  std::string ignored;
  if (sqlite3_get_autocommit(db_) == 0) Step(rollback_, ignored);
  return false;
}

SqliteStore::Database::Attempt SqliteStore::Database::Fail(Fault fault, std::string reason) {
  Attempt attempt;
  attempt.fault = fault;
  attempt.reason = std::move(reason);
  return attempt;
}

SqliteStore::Database::Attempt SqliteStore::Database::Fail(int rc) { return Fail(Classify(rc), sqlite3_errmsg(db_)); }

SqliteStore::Database::Attempt SqliteStore::Database::WrongSchema() {
  return Fail(Fault::Unreadable, std::string("wrong schema: ") + sqlite3_errmsg(db_));
}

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
// fresh: the file holds no tables at all (new, or empty), so it is ours to shape. A file
// with tables but not ours is some other program's database: the SELECT reports it.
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

}  // namespace td
