// The store's per-frame cost: several keys are written every frame with the value they
// already hold, and a few change and are committed at the end of the frame.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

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

}  // namespace
}  // namespace td
