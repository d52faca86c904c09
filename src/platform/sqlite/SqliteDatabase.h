#pragma once

// SqliteStore::Database: the SQLite connection behind a SqliteStore and its prepared statements.
// Opening a save proves it is ours (integrity check, schema) before anything is written to it,
// reads its rows, and says whether a fault is the file's content (move it aside) or only the
// moment's (read-only, locked, full: play on in memory). Only SqliteStore uses it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sqlite/SqliteStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace td {

namespace sqlite {

enum class Fault { None,
                   Unreadable,
                   Unwritable };

// The longest path SQLite's file system layer takes, with room for its "-journal" beside it;
// nothing when `file` is within it.
std::optional<std::size_t> TooLongForSqlite(const std::filesystem::path& file);

}  // namespace sqlite

class SqliteStore::Database {
 public:
  using Rows = std::vector<std::pair<std::string, int32_t>>;
  struct Attempt {
    std::unique_ptr<Database> db;  // set only when fault is None
    sqlite::Fault fault = sqlite::Fault::None;
    std::string reason;
    Rows rows;                         // also filled for a file that can be read but not written
    std::vector<std::string> dropped;  // rows that were no text key with a 32-bit value
  };

  static Attempt Attach(const std::string& file);
  // The rows of a file that cannot be opened for writing (a read-only folder or file, a
  // full disk): read-only, or, when even that needs to write SQLite's -shm, as an immutable
  // file (without the frames of a -wal that was never checkpointed).
  static Attempt ReadOnly(const std::string& file);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& File() const { return file_; }

  // Removes the rows that ReadRows dropped; false when the file refuses.
  bool DeleteBadRows(std::string& error);
  // The WAL's committed frames onto the disk (what synchronous=FULL would do at every commit).
  bool Sync(std::string& error);
  // The WAL copied into the file, both synced on the way.
  bool Fold(std::string& error);
  // All rows in one transaction; on failure nothing of it reaches the file.
  bool Save(const std::vector<Map::value_type*>& rows, std::string& error);

 private:
  Database(sqlite3* db, std::string file) : db_(db), file_(std::move(file)) {}

  bool Step(sqlite3_stmt* statement, std::string& error);
  bool Abandon();

  Attempt Fail(sqlite::Fault fault, std::string reason);
  Attempt Fail(int rc);
  Attempt WrongSchema();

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

}  // namespace td
