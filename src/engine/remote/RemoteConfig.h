#pragma once
// RemoteConfig: the remote configuration service.
//
// Implements:
//  - a fetch through the adapter given at creation (RemoteFetcher: on the desktop an HTTP or
//    HTTPS URL, or a file); the configuration is one JSON object from key to value (booleans,
//    numbers, texts);
//  - the fetch runs off the main thread; its completion is delivered on the main thread at the
//    input step of a frame, and only then do the getters answer the fetched values;
//  - limits on every fetch (RemoteLimits): a connect timeout, a total deadline for the whole
//    fetch and a body limit; a settings document is a few hundred bytes;
//  - a failed fetch (network unreachable, no answer in time, cut short, too large, bad status,
//    bad JSON, not an object) reports no completion, logs one line naming the source and the
//    fault, and keeps the values of the last completed fetch;
//  - getters that answer the caller's default for a key the configuration lacks (or holds
//    with another type);
//  - scripted answers (the scenario runner's remote command) in place of the source;
//  - replays: every delivered fetch is reported to a listener, and a replay hands the recorded
//    outcomes back, so a replayed run never reaches the source and gets each answer in the
//    frame it came in.
// Leaves out:
//  - caching across launches (the game keeps its own copy in the store), throttling, retries;
//  - targeting: the user and app attribute records are accepted and ignored.
//
// The frame thread never waits for the network. A fetch past its deadline is abandoned: its
// request is told to stop and left to finish on its own, so neither a frame nor quitting waits
// for it. Deterministic mode (headless runs): a fetch started during a frame completes at the
// next input step, waiting for the fetch if it must, so a scripted run repeats exactly; that
// wait ends at the headless hold, after which the fetch counts as failed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/Event.h"
#include "engine/remote/RemoteFetcher.h"
#include "engine/scene/World.h"

namespace td {

class Device;

struct RemoteUserAttributes {};
struct RemoteAppAttributes {};

struct RemoteFetchResponse {
  std::string source;
};

class RemoteConfig final : public FrameSystem {
 public:
  // `source`: an http:// or https:// URL, else a file path, read through `fetcher`. `device`
  // (may be null) answers whether the network is reachable; an unreachable network fails every
  // fetch.
  RemoteConfig(std::string source, const Device* device, std::unique_ptr<RemoteFetcher> fetcher,
               RemoteLimits limits = {});
  ~RemoteConfig() override;  // abandons fetches still running, never waits for them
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

  // What one fetch came to when it was delivered.
  using Outcome = RemoteOutcome;
  // Every delivered fetch, in delivery order (a recording listens here).
  void SetDeliveryListener(std::function<void(const Outcome&)> listener) { listener_ = std::move(listener); }
  // Replays: from now on no fetch reaches the source or waits; the fetches started are completed,
  // oldest first, by the outcomes handed to ReplayOutcomes, at the next delivery.
  void SetReplaying(bool replaying) { replaying_ = replaying; }
  void ReplayOutcomes(std::vector<Outcome> outcomes);

  // Delivers finished fetches (step 4).
  void InputSnapshot(World& world) override;
  // The same without a world (tests, tools); `wait`: block for fetches still running, up to
  // the headless hold.
  void Deliver(bool wait);
  const RemoteLimits& limits() const { return limits_; }

  // An http:// or https:// source; anything else is a file.
  static bool IsUrl(std::string_view source) { return source.starts_with("http://") || source.starts_with("https://"); }

 private:
  struct Job;  // one fetch, shared by its request and this object (RemoteConfig.cpp)

  // The fetch's outcome once it has one; abandons it past its deadline (or, with `wait`, past
  // the headless hold) and answers the failure.
  bool Settle(Job& job, bool wait);
  // Repeats the stop of abandoned fetches whose requests still hold their connection.
  void StopAbandoned();
  const RemoteValue* Find(std::string_view key) const;

  std::string source_;
  const Device* device_;
  std::unique_ptr<RemoteFetcher> fetcher_;
  RemoteLimits limits_;
  RemoteValues values_;
  std::optional<RemoteValues> scripted_;
  bool deterministic_ = false;
  bool replaying_ = false;
  std::vector<Outcome> replayed_;  // for the next delivery
  std::function<void(const Outcome&)> listener_;
  std::vector<std::shared_ptr<Job>> fetches_;    // in start order
  std::vector<std::shared_ptr<Job>> abandoned_;  // settled, their requests still running
};

}  // namespace td
