// The save file: each input is written as save.db in a private folder and opened by the store
// as the game opens it at launch; the game's keys are then read, written and committed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sqlite/SqliteStore.h"
#include "state/StoredKeys.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
  static const fs::path folder = [] {
    char name[] = "/tmp/troopdash-fuzz-save-XXXXXX";
    if (!mkdtemp(name)) __builtin_trap();
    const fs::path path = name;
    std::atexit([] { std::error_code ec; fs::remove_all(Folder(), ec); });
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& folder = Folder();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
  {
    std::ofstream file(folder / "save.db", std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto store = td::SqliteStore::Open(folder);
  std::vector<int32_t> written;
  for (const td::StoredKey& key : td::keys::All) {
    const int32_t value = store->Read(key.name).value_or(key.fallback);
    written.push_back(value == INT32_MAX ? value : value + 1);
    store->Write(key.name, written.back());
  }
  store->Commit();
  const bool saved = store->HasDatabase() && store->PendingCount() == 0;
  store.reset();
  // What was committed reads back after the next launch.
  auto again = td::SqliteStore::Open(folder);
  for (size_t i = 0; saved && i < written.size(); ++i)
    if (again->Read(td::keys::All[i].name) != written[i]) __builtin_trap();
  return 0;
}
