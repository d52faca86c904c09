#pragma once
// RemoteConfig: the remote configuration service.
//
// Implements:
//  - a fetch from an HTTP or HTTPS URL (cpp-httplib) or from a file; the configuration is one
//    JSON object from key to value (booleans, numbers, texts);
//  - the fetch runs off the main thread; its completion is delivered on the main thread at the
//    input step of a frame, and only then do the getters answer the fetched values;
//  - a failed fetch (network unreachable, no answer, bad status, bad JSON, not an object)
//    reports no completion, logs one line naming the source and the fault, and keeps the
//    values of the last completed fetch;
//  - getters that answer the caller's default for a key the configuration lacks (or holds
//    with another type);
//  - scripted answers (the scenario runner's remote command) in place of the source.
// Leaves out:
//  - caching across launches (the game keeps its own copy in the store), throttling, retries;
//  - targeting: the user and app attribute records are accepted and ignored.
//
// Deterministic mode (headless runs): a fetch started during a frame completes at the next
// input step, waiting for the fetch thread if it must, so a scripted run repeats exactly.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/ads/Event.h"
#include "platform/scene/World.h"

namespace td {

class Device;

using RemoteValue = std::variant<bool, double, std::string>;
using RemoteValues = std::map<std::string, RemoteValue, std::less<>>;

struct RemoteUserAttributes {};
struct RemoteAppAttributes {};

struct RemoteFetchResponse {
  std::string source;
};

class RemoteConfig final : public FrameSystem {
 public:
  // `source`: an http:// or https:// URL, else a file path. `device` (may be null) answers
  // whether the network is reachable; an unreachable network fails every fetch.
  RemoteConfig(std::string source, const Device* device);
  ~RemoteConfig() override;  // waits for a fetch still running
  RemoteConfig(const RemoteConfig&) = delete;
  RemoteConfig& operator=(const RemoteConfig&) = delete;

  Event<const RemoteFetchResponse&> FetchCompleted;

  void FetchAsync(const RemoteUserAttributes& user, const RemoteAppAttributes& app);

  bool GetBool(std::string_view key, bool defaultValue) const;
  int GetInt(std::string_view key, int defaultValue) const;
  double GetDouble(std::string_view key, double defaultValue) const;
  std::string GetString(std::string_view key, std::string defaultValue) const;
  const RemoteValues& values() const { return values_; }

  // Fetches from now on answer `values` instead of reading the source; nullopt: the source again.
  void SetScriptedAnswer(std::optional<RemoteValues> values) { scripted_ = std::move(values); }
  void SetDeterministic(bool deterministic) { deterministic_ = deterministic; }
  const std::string& source() const { return source_; }
  // Fetches started and not yet delivered or dropped.
  int inFlight() const;

  // Delivers finished fetches (step 4).
  void InputSnapshot(World& world) override;
  // The same without a world (tests, tools); `wait`: block for fetches still running.
  void Deliver(bool wait);

  // Parses one configuration; on a fault, returns nothing and says why in `fault`.
  static std::optional<RemoteValues> Parse(const std::string& json, std::string& fault);

 private:
  struct Result {
    bool ok = false;
    RemoteValues values;
    std::string fault;
  };
  struct Fetch {
    std::thread thread;
    std::shared_ptr<Result> result;
    std::shared_ptr<bool> done;
  };

  Result Read() const;
  const RemoteValue* Find(std::string_view key) const;

  std::string source_;
  const Device* device_;
  RemoteValues values_;
  std::optional<RemoteValues> scripted_;
  bool deterministic_ = false;
  mutable std::mutex mutex_;  // guards the done flags of the fetches
  std::vector<Fetch> fetches_;
};

}  // namespace td
