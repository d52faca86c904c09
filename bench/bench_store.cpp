// The store's per-frame cost: several keys are written every frame with the value they
// already hold, and a few change and are committed at the end of the frame; and the cost of
// keeping what the player earned on the disk.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/sqlite/SqliteStore.h"
#include "state/StoredSettings.h"

namespace td {
namespace {

namespace fs = std::filesystem;

constexpr int kWrites = 10000;

// A file store in a fresh temp folder, installed for StoredSettings.
class BenchStore {
 public:
  BenchStore() {
    std::string pattern = (fs::temp_directory_path() / "troopdash-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    store_ = SqliteStore::Open(dir_);
    std::vector<std::string_view> earned;
    for (const StoredKey& key : keys::Earned) earned.push_back(key.name);
    store_->SyncAtOnceOn(earned);
    StoredSettings::Use(store_.get());
  }
  ~BenchStore() {
    StoredSettings::Use(nullptr);
    store_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  SqliteStore& store() { return *store_; }

 private:
  fs::path dir_;
  std::unique_ptr<SqliteStore> store_;
};

void BM_WriteIntUnchanged(benchmark::State& state) {
  BenchStore bench;
  StoredSettings::WriteInt(keys::isSound, 1);
  bench.store().Commit();
  for (auto _ : state) {
    for (int i = 0; i < kWrites; ++i) StoredSettings::WriteInt(keys::isSound, 1);
    bench.store().Commit();
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_WriteIntUnchanged);

void BM_WriteIntChangedWithCommit(benchmark::State& state) {
  BenchStore bench;
  int32_t coins = 0;
  for (auto _ : state) {
    for (int i = 0; i < kWrites; ++i) StoredSettings::WriteInt(keys::TotalCoins, ++coins);
    bench.store().Commit();
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_WriteIntChangedWithCommit);

// The worst frame: every key of the table changes and goes out in one transaction.
void BM_CommitEveryKeyChanged(benchmark::State& state) {
  BenchStore bench;
  int32_t value = 0;
  for (auto _ : state) {
    ++value;
    for (const StoredKey& key : keys::All) StoredSettings::WriteInt(key, value);
    bench.store().Commit();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys::All.size()));
}
BENCHMARK(BM_CommitEveryKeyChanged);

// What durability costs: a frame that changes what the player earned (coins at a finish) is
// synced before the game goes on; a frame that changes anything else is not (a later commit
// syncs it within two seconds). The difference is the price of one WAL sync on this disk; set
// TMPDIR to the disk the game saves on (a tmpfs syncs for free).
void BM_CommitEarnedSynced(benchmark::State& state) {
  BenchStore bench;
  int32_t coins = 0;
  for (auto _ : state) {
    StoredSettings::WriteInt(keys::TotalCoins, ++coins);
    bench.store().Commit();
  }
  state.counters["syncs"] = static_cast<double>(bench.store().Stats().syncs);
}
BENCHMARK(BM_CommitEarnedSynced);

void BM_CommitRunFlagUnsynced(benchmark::State& state) {
  BenchStore bench;
  int32_t flag = 0;
  for (auto _ : state) {
    StoredSettings::WriteInt(keys::IsEnemyZone, flag ^= 1);
    bench.store().Commit();
  }
  state.counters["syncs"] = static_cast<double>(bench.store().Stats().syncs);
}
BENCHMARK(BM_CommitRunFlagUnsynced);

// A level load: the frame's commit and the checkpoint that folds the WAL into the file.
void BM_CheckpointAtLevelLoad(benchmark::State& state) {
  BenchStore bench;
  int32_t value = 0;
  for (auto _ : state) {
    ++value;
    for (const StoredKey& key : keys::All) StoredSettings::WriteInt(key, value);
    bench.store().Checkpoint();
  }
}
BENCHMARK(BM_CheckpointAtLevelLoad);

}  // namespace
}  // namespace td
