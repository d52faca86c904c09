/*
 * Runs SqliteStore against real files in a fresh temporary folder per test. Write changes the
 * values in memory and marks them pending, Commit puts the pending ones into save.db, and closing
 * the store saves what is left; tests therefore close a store before they read its file or open it
 * again. Files that cannot be read must be moved or copied aside, never lost, and a store that
 * cannot write must play on in memory. Each such problem is expected to give a single line on
 * stderr, which the tests capture around Open or Commit.
 */
#include "platform/sqlite/SqliteStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

namespace td {
namespace {

namespace fs = std::filesystem;

// Owns a new folder for its lifetime and deletes it with its contents. A store opened inside it
// should be closed first, which declaring the store after the folder ensures.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "troopdash-store-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    // The overload taking an error code keeps a failed removal from throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as an empty string, so callers compare the result with known
// contents.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a store opens it.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The moved-aside save files in dir (without their -wal/-shm companions), sorted.
std::vector<fs::path> AsideFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const bool companion = name.ends_with("-wal") || name.ends_with("-shm");
    if (name.starts_with("save.db.unreadable-") && !companion) found.push_back(entry.path());
  }
  // Directory iteration has no fixed order.
  std::sort(found.begin(), found.end());
  return found;
}

using Rows = std::vector<std::pair<std::string, int32_t>>;

// gtest builds a new fixture for each test, so no test sees another's save file. Open can be
// called repeatedly on the same folder, which is how reopening is tested.
class SqliteStoreTest : public testing::Test {
 protected:
  fs::path SaveFile() const { return dir_.path() / "save.db"; }
  std::unique_ptr<SqliteStore> Open() const { return SqliteStore::Open(dir_.path()); }

  TempDir dir_;
};

TEST_F(SqliteStoreTest, EveryValueIsBackAfterReopeningAndTheLaunchCountersAreNotReset) {
  const Rows written = {
      {"TotalCoins", -42},
      {"PlayedSession", 5},
      {"TroopLevel", 7},
      {"TotalPlayCount", 9},
      {"isSound", 0},
      {"WatchedRewardedCount", 2},
      {"Big", std::numeric_limits<int32_t>::max()},
      {"Small", std::numeric_limits<int32_t>::min()},
  };
  {
    auto store = Open();
    ASSERT_TRUE(store->HasDatabase());
    for (const auto& [key, value] : written) store->Write(key, value);
    store->Commit();
    // Written after the last frame's commit: closing the app must still keep it.
    store->Write("PlayerColor", 3);
  }
  Rows expected = written;
  expected.emplace_back("PlayerColor", 3);
  // All() answers in key order, compared byte by byte: capitals come before small letters, so
  // isSound is last.
  std::sort(expected.begin(), expected.end());

  auto reopened = Open();
  EXPECT_EQ(reopened->All(), expected);
  EXPECT_EQ(reopened->PendingCount(), 0u);
}

TEST_F(SqliteStoreTest, AProcessKilledRightAfterCommitLosesNothing) {
  // The child works on the same folder as the parent, which must not have a store open there at
  // the time of the fork.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto store = Open();
    store->Write("TotalCoins", 4321);
    store->Commit();
    // SIGKILL runs no destructors, so the store gets no chance to save or fold anything on the way
    // out. The _exit after it would keep a surviving child from running on into the rest of the
    // test program.
    raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Proves that the child got as far as the kill and did not end earlier with an exit code.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The commit lives only in the WAL: the store was never closed.
  ASSERT_TRUE(fs::exists(dir_.path() / "save.db-wal"));

  EXPECT_EQ(Open()->Read("TotalCoins"), 4321);
}

// A real save file whose table page has been overwritten.
std::string DamagedSave(const fs::path& dir) {
  {
    auto store = SqliteStore::Open(dir);
    store->Write("TotalCoins", 900);
    store->Write("TroopLevel", 4);
  }
  // The store is closed by now, so its rows have been folded from the WAL into save.db and these
  // bytes are the whole save.
  std::string bytes = ReadBytes(dir / "save.db");
  // With SQLite's default page size of 4096 this is the start of the second page. The first page,
  // with the file header, stays intact, so the file still looks like a database until the table is
  // read.
  std::fill_n(bytes.begin() + 4096, 64, '\xff');
  return bytes;
}

TEST_F(SqliteStoreTest, AnUnreadableSaveFileIsMovedAsideWithItsCompanionsAndANewOneStarts) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string wal;  // empty: no -wal file beside it
  };
  // The damaged save is made in a folder of its own, so nothing from making it lies beside the
  // file under test.
  TempDir scratch;
  const Case cases[] = {
      {"garbage", std::string(3000, 'x'), ""},
      {"garbage with a -wal", "not a save file at all, just text\n", std::string(100, 'w')},
      {"damaged page", DamagedSave(scratch.path()), ""},
      // Passes SQLite's quick check; a write into it would add a second row for a key.
      {"rows out of key order", ReadBytes(TROOPDASH_SOURCE_DIR "/fuzz/corpus/save/rows-out-of-key-order.db"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path file = dir.path() / "save.db";
    WriteBytes(file, c.bytes);
    if (!c.wal.empty()) WriteBytes(dir.path() / "save.db-wal", c.wal);

    testing::internal::CaptureStderr();
    auto store = SqliteStore::Open(dir.path());
    const std::string err = testing::internal::GetCapturedStderr();

    const std::vector<fs::path> aside = AsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    // The file must be kept byte for byte, since it may be all that remains of the player's
    // progress.
    EXPECT_EQ(ReadBytes(aside[0]), c.bytes);
    if (!c.wal.empty()) {
      EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), c.wal);
    } else {
      EXPECT_FALSE(fs::exists(aside[0].string() + "-wal")) << "only companions that were there move with it";
    }
    EXPECT_FALSE(fs::exists(aside[0].string() + "-shm"));

    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(err.starts_with(file.string() + ": ")) << err;
    EXPECT_NE(err.find("moved it to " + aside[0].string()), std::string::npos) << err;

    EXPECT_TRUE(store->All().empty());
    store->Write("TotalCoins", 12);
    // Closing and reopening shows that the new store wrote a real file; a memory-only store would
    // also have taken the write.
    store.reset();
    EXPECT_EQ(SqliteStore::Open(dir.path())->Read("TotalCoins"), 12);
  }
}

TEST_F(SqliteStoreTest, ASecondUnreadableFileNeverOverwritesTheFirstOneMovedAside) {
  const std::string first(2000, 'a');
  const std::string second(2000, 'b');
  testing::internal::CaptureStderr();
  WriteBytes(SaveFile(), first);
  Open().reset();
  WriteBytes(SaveFile(), second);
  Open().reset();
  testing::internal::GetCapturedStderr();

  const std::vector<fs::path> aside = AsideFiles(dir_.path());
  ASSERT_EQ(aside.size(), 2u);
  // Which file got which name is left open: the contents are sorted, so only the survival of both
  // counts.
  std::vector<std::string> contents = {ReadBytes(aside[0]), ReadBytes(aside[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{first, second}));
}

TEST_F(SqliteStoreTest, AFolderThatCannotBeCreatedLeavesAWorkingMemoryOnlyStore) {
  // A plain file cannot have a folder below it, so creation fails even for root, whom permissions
  // would not stop.
  const fs::path blocker = dir_.path() / "blocker";
  WriteBytes(blocker, "a file where the folder should go");

  testing::internal::CaptureStderr();
  auto store = SqliteStore::Open(blocker / "troopdash");
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find((blocker / "troopdash").string()), std::string::npos) << err;
  EXPECT_FALSE(store->HasDatabase());
  store->Write("TotalCoins", 7);
  store->Commit();
  EXPECT_EQ(store->Read("TotalCoins"), 7);
  EXPECT_EQ(ReadBytes(blocker), "a file where the folder should go");
}

TEST_F(SqliteStoreTest, APathTooLongForSqliteSaysThatNothingWillBeSaved) {
  // Goes past SQLite's limit of 512 bytes for a path on Unix. Each step adds 101 characters, so a
  // start of 27 reaches 532 after five. Each name stays within the usual 255 bytes, so the file
  // system itself can take the folders.
  fs::path deep = dir_.path();
  while (deep.string().size() < 520) deep /= std::string(100, 'd');
  testing::internal::CaptureStderr();
  auto store = SqliteStore::Open(deep);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("too long"), std::string::npos) << err;
  EXPECT_NE(err.find("nothing will be saved"), std::string::npos) << err;
  EXPECT_FALSE(store->HasDatabase());
  store->Write("TotalCoins", 7);
  store->Commit();
  EXPECT_EQ(store->Read("TotalCoins"), 7);
}

// What the player earns is synced by the commit that holds it; anything else by the first
// commit two seconds on, and a checkpoint folds the journal into the file.
TEST_F(SqliteStoreTest, EarnedKeysAreSyncedAtOnceAndTheRestWithinTwoSeconds) {
  auto store = Open();
  store->SyncAtOnceOn({"TotalCoins"});
  // Opening may sync too, so the counts below are taken relative to this.
  const int64_t atStart = store->Stats().syncs;
  store->Write("TotalCoins", 600);
  store->Commit();
  EXPECT_EQ(store->Stats().syncs, atStart + 1);

  store->Write("IsEnemyZone", 1);
  store->Commit();
  store->Commit();
  EXPECT_EQ(store->Stats().syncs, atStart + 1) << "a run flag waits";
  // The extra 50 ms keeps the next commit clearly past the interval. That commit has nothing new
  // to write, yet must still sync the earlier IsEnemyZone.
  std::this_thread::sleep_for(SqliteStore::kSyncEvery + std::chrono::milliseconds(50));
  store->Commit();
  EXPECT_EQ(store->Stats().syncs, atStart + 2) << "and is synced by the first commit two seconds on";
  store->Commit();
  EXPECT_EQ(store->Stats().syncs, atStart + 2) << "once";

  store->Write("TowerPassed", 0);
  store->Commit();
  store->Checkpoint();
  // TowerPassed is not an earned key and its commit follows soon after the last sync, so the third
  // sync is the checkpoint's.
  EXPECT_EQ(store->Stats().syncs, atStart + 3);
  // Folded: the file alone, without its WAL, holds the last commit.
  TempDir copy;
  // Copied while the store is still open: closing it first would fold the WAL anyway and prove
  // nothing about Checkpoint.
  fs::copy_file(SaveFile(), copy.path() / "save.db");
  EXPECT_EQ(SqliteStore::Open(copy.path())->Read("TowerPassed"), 0);
}

TEST_F(SqliteStoreTest, OnlyChangedValuesReachTheFile) {
  {
    auto store = Open();
    store->Write("TotalCoins", 500);
    store->Write("isSound", 1);
    store->Commit();
    EXPECT_EQ(store->Stats().transactions, 1);
    EXPECT_EQ(store->Stats().rowsWritten, 2);

    // Equal to the stored value, so it is not even pending.
    store->Write("TotalCoins", 500);
    EXPECT_EQ(store->PendingCount(), 0u);
    // Changed and changed back within one frame.
    store->Write("isSound", 0);
    // Back at the stored 1, so the commit has nothing to write and opens no transaction: the count
    // stays at 1.
    store->Write("isSound", 1);
    store->Commit();
    EXPECT_EQ(store->Stats().transactions, 1);

    store->Write("TotalCoins", 650);
    store->Write("TotalCoins", 700);
    store->Commit();
    EXPECT_EQ(store->Stats().transactions, 2);
    // Two rows from the first commit plus one here: 650 was replaced by 700 before it reached the
    // file.
    EXPECT_EQ(store->Stats().rowsWritten, 3);
  }
  // Values loaded from the file count as already stored.
  auto reopened = Open();
  reopened->Write("TotalCoins", 700);
  reopened->Write("isSound", 1);
  EXPECT_EQ(reopened->PendingCount(), 0u);
}


// Rows written by hand into the game's own table.
void AddRawRows(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(SqliteStoreTest, BadRowsAreDroppedOneByOneAfterTheFileIsCopiedAside) {
  {
    auto store = Open();
    for (const auto& [key, value] : Rows{{"Level", 2}, {"LevelC", 2}, {"TroopLevel", 3}, {"TotalCoins", 1}, {"PlayerColor", 4}})
      store->Write(key, value);
  }
  // Four ways for a row to be bad: text as a value, a number beyond int32 (99999999999), a
  // fraction (12.5) and a key that is a blob.
  AddRawRows(SaveFile(),
             "UPDATE settings SET value = 'lots' WHERE key = 'TotalCoins';"
             "INSERT INTO settings VALUES('CurrentEarn', 99999999999), ('IncomePrice', 12.5), (x'0102', 7);");
  const std::string original = ReadBytes(SaveFile());

  testing::internal::CaptureStderr();
  auto store = Open();
  const std::string err = testing::internal::GetCapturedStderr();
  // Level and LevelC are close neighbours of the dropped keys' rows and must come through
  // unchanged.
  EXPECT_EQ(store->All(), (Rows{{"Level", 2}, {"LevelC", 2}, {"PlayerColor", 4}, {"TroopLevel", 3}}));
  EXPECT_TRUE(store->HasDatabase());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("(CurrentEarn, IncomePrice, TotalCoins, a key that is not text;"), std::string::npos) << err;
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    if (entry.path().filename().string().starts_with("save.db.dropped-rows-") && !entry.path().string().ends_with("-wal"))
      copies.push_back(entry.path());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadBytes(copies[0]), original);
  EXPECT_NE(err.find("copied to " + copies[0].string()), std::string::npos) << err;

  // A dropped key can be used again, and the clean reopening below shows that its old row does not
  // come back.
  store->Write("TotalCoins", 50);
  store.reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Open()->All(), (Rows{{"Level", 2}, {"LevelC", 2}, {"PlayerColor", 4}, {"TotalCoins", 50}, {"TroopLevel", 3}}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the bad rows are gone from the file";
}

// A small tmpfs of our own: a folder that can be made read-only or full for real. Needs the
// right to mount (root in most containers); the tests that need it skip without it.
class MountedFolder {
 public:
  explicit MountedFolder(const fs::path& at, const char* size) : at_(at) {
    fs::create_directories(at_);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
  }
  // A lazy unmount works even if a file inside is still open. In the tests this object is a local
  // and the TempDir a fixture member, so the mount is gone before the folder is deleted.
  ~MountedFolder() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool SetReadOnly(bool readOnly) {
    // Linux refuses the switch to read-only while a file on the mount is open for writing, so
    // close the store before calling this with true.
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// Slightly over a second, used before each commit that is expected to try the read-only file
// again.
void WaitToReattach() { std::this_thread::sleep_for(std::chrono::milliseconds(1050)); }

TEST_F(SqliteStoreTest, ASaveInAReadOnlyFolderIsPlayedInMemoryAndSavedOnceWritingWorks) {
  MountedFolder folder(dir_.path() / "mnt", "1m");
  if (!folder.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const fs::path data = dir_.path() / "mnt";
  {
    auto store = SqliteStore::Open(data);
    store->Write("TotalCoins", 133);
    store->Write("Level", 2);
  }
  ASSERT_TRUE(folder.SetReadOnly(true));

  testing::internal::CaptureStderr();
  auto store = SqliteStore::Open(data);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(store->All(), (Rows{{"Level", 2}, {"TotalCoins", 133}})) << "the save is loaded";
  EXPECT_FALSE(store->HasDatabase());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("cannot write the save file"), std::string::npos) << err;
  EXPECT_NE(err.find("saved as soon as writing works again"), std::string::npos) << err;

  store->Write("TotalCoins", 200);
  testing::internal::CaptureStderr();
  WaitToReattach();
  store->Commit();
  // One pending key, TotalCoins: the values loaded at opening do not count as changes.
  EXPECT_EQ(store->PendingCount(), 1u) << "still read-only: kept";
  ASSERT_TRUE(folder.SetReadOnly(false));
  store->Write("Level", 3);
  WaitToReattach();
  store->Commit();
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(store->PendingCount(), 0u);
  EXPECT_TRUE(store->HasDatabase());
  // Comparing the whole capture also shows that the failed retry before it printed nothing more.
  EXPECT_EQ(err, data.string() + "/save.db: writing works again; the progress kept in memory is saved\n");
  store.reset();
  EXPECT_EQ(SqliteStore::Open(data)->All(), (Rows{{"Level", 3}, {"TotalCoins", 200}}));
}

TEST_F(SqliteStoreTest, AFullDiskKeepsProgressInMemoryAndSavesItWhenSpaceReturns) {
  MountedFolder folder(dir_.path() / "mnt", "256k");
  if (!folder.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const fs::path data = dir_.path() / "mnt";
  auto store = SqliteStore::Open(data);
  store->Write("TotalCoins", 133);
  store->Commit();
  {
    std::ofstream filler(data / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    // Flushing each block brings the full disk to light inside the loop, which ends at the first
    // failed write or flush.
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  testing::internal::CaptureStderr();
  for (int i = 0; i < 200; ++i) store->Write("Key" + std::to_string(i), i);  // more pages than are left
  store->Commit();
  // A second failing commit must not repeat the message, hence the single line expected below.
  store->Commit();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_GT(store->PendingCount(), 0u);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("cannot write the save file"), std::string::npos) << err;
  EXPECT_EQ(store->Read("Key199"), 199) << "played on in memory";

  fs::remove(data / "filler");
  testing::internal::CaptureStderr();
  // Saves at once, without WaitToReattach: the next commit after space returns is enough.
  store->Commit();
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(store->PendingCount(), 0u);
  EXPECT_NE(err.find("writing works again"), std::string::npos) << err;
  store.reset();
  auto reopened = SqliteStore::Open(data);
  EXPECT_EQ(reopened->Read("Key199"), 199);
  EXPECT_EQ(reopened->Read("TotalCoins"), 133);
}

}  // namespace
}  // namespace td
