#pragma once

// The persistent store of named integers that everything outliving a scene lives in.
// Keys are case-sensitive texts, values signed 32-bit. Reads are answered from memory;
// writes change memory at once and reach the disk at the next Commit, which the frame
// loop calls once per frame. Main thread only.
//
// What is committed survives the process being killed at once; a power cut can take what the
// operating system has not written out yet. A store on a disk keeps that to the last couple of
// seconds, and to nothing for the keys named in SyncAtOnceOn.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace td {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // Empty when the key has never been written.
  virtual std::optional<int32_t> Read(std::string_view key) const = 0;

  // Takes effect for reads at once; persisted at the next Commit. Writing the value a
  // key already holds is free and leaves nothing to commit.
  virtual void Write(std::string_view key, int32_t value) = 0;

  // One transaction with only the keys whose value changed since the last Commit;
  // does nothing when nothing changed.
  virtual void Commit() = 0;

  // Keys whose every change the player earned (coins, upgrades, the level reached): a Commit
  // that holds one returns once it is on the disk, before the game goes on.
  virtual void SyncAtOnceOn(const std::vector<std::string_view>& keys) { (void)keys; }

  // A quiet moment (a scene has loaded): what was committed is made durable and the store's
  // journal folded into its file.
  virtual void Checkpoint() {}

  // Every key held, sorted by key (the scenario runner's dump prints it).
  virtual std::vector<std::pair<std::string, int32_t>> All() const = 0;

  // Grows with every change of a value: a reader that saw the same count saw the same values.
  uint64_t changeCount() const { return changes_; }

 protected:
  void Changed() { ++changes_; }

 private:
  uint64_t changes_ = 0;
};

}  // namespace td
