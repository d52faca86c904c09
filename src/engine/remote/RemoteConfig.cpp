#include "engine/remote/RemoteConfig.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "engine/device/Device.h"

namespace td {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::string DescribeSeconds(std::chrono::milliseconds ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(ms.count()) / 1000.0);
  return text;
}

// Shared by the request's completion and the RemoteConfig: whichever of them goes last frees it,
// so an abandoned request may run on after the RemoteConfig is gone.
struct RemoteConfig::Job {
  RemoteLimits limits;
  Clock::time_point start = Clock::now();
  std::shared_ptr<RemoteRequest> request;  // none: answered without reaching the source
  std::atomic<bool> abandoned{false};      // the receiving side gave up: stop reading

  std::mutex mutex;  // guards done and outcome
  std::condition_variable settled;
  bool done = false;
  Outcome outcome;

  void Finish(Outcome o) {
    {
      std::lock_guard lock(mutex);
      if (done) return;  // abandoned first: the abandoning fault stands
      outcome = std::move(o);
      done = true;
    }
    settled.notify_all();
  }

  void Abandon(std::string fault) {
    Finish(Outcome{false, {}, std::move(fault)});
    abandoned = true;
    Stop();
  }
  void Stop() {
    if (!Exited()) request->Stop();
  }
  bool Exited() const { return !request || request->Exited(); }

  bool PastDeadline() const { return Clock::now() - start > limits.deadline; }
};

RemoteConfig::RemoteConfig(std::string source, const Device* device, std::unique_ptr<RemoteFetcher> fetcher,
                           RemoteLimits limits)
    : source_(std::move(source)), device_(device), fetcher_(std::move(fetcher)), limits_(limits) {}

RemoteConfig::~RemoteConfig() {
  // Quitting never waits for the network: each request is told to stop and finishes alone.
  for (const auto& job : fetches_) job->Abandon("the game closed");
  for (const auto& job : abandoned_) job->Stop();
}

void RemoteConfig::StopAbandoned() {
  // A stop that came before the request had a socket stopped nothing: ask again until the
  // request has let go of its connection.
  std::erase_if(abandoned_, [](const std::shared_ptr<Job>& job) { return job->Exited(); });
  for (const auto& job : abandoned_) job->Stop();
}

int RemoteConfig::inFlight() const { return static_cast<int>(fetches_.size()); }

void RemoteConfig::FetchAsync(const RemoteUserAttributes&, const RemoteAppAttributes&) {
  auto job = std::make_shared<Job>();
  job->limits = limits_;
  if (replaying_) {
    // Answered by ReplayOutcomes with what the recorded session got; it never times out and
    // has no request to wait for.
    job->limits.deadline = std::chrono::hours(24 * 365);
  } else if (device_ && !device_->isReachable()) {
    job->Finish({false, {}, "the network is unreachable"});
  } else if (scripted_) {
    job->Finish({true, *scripted_, ""});
  } else if (!fetcher_) {
    job->Finish({false, {}, "this build has no way to fetch it"});
  } else {
    // The completion holds the job, not this object: it may come after the game has closed.
    job->request = fetcher_->Start(
        source_, limits_, [job](Outcome o) { job->Finish(std::move(o)); },
        [weak = std::weak_ptr<Job>(job)] {
          const auto held = weak.lock();
          return !held || held->abandoned.load();
        });
  }
  fetches_.push_back(std::move(job));
}

bool RemoteConfig::Settle(Job& job, bool wait) {
  std::unique_lock lock(job.mutex);
  if (wait) {
    // Headless: hold this frame for the answer, but never past the hold or the deadline.
    const auto until = job.start + std::min(limits_.headlessHold, limits_.deadline);
    if (job.settled.wait_until(lock, until, [&job] { return job.done; })) return true;
    lock.unlock();
    job.Abandon("no answer within " + DescribeSeconds(std::min(limits_.headlessHold, limits_.deadline)));
    return true;
  }
  if (job.done) return true;
  if (!job.PastDeadline()) return false;
  lock.unlock();
  job.Abandon("no whole answer within " + DescribeSeconds(limits_.deadline));
  return true;
}

void RemoteConfig::InputSnapshot(World&) { Deliver(deterministic_); }

void RemoteConfig::ReplayOutcomes(std::vector<Outcome> outcomes) {
  for (Outcome& outcome : outcomes) replayed_.push_back(std::move(outcome));
}

void RemoteConfig::Deliver(bool wait) {
  if (replaying_) {
    // The recorded session delivered this many of its oldest fetches here.
    size_t next = 0;
    for (const auto& job : fetches_) {
      if (next == replayed_.size()) break;
      job->Finish(std::move(replayed_[next++]));
    }
    if (next < replayed_.size())
      std::fprintf(stderr, "troopdash: replay: %zu recorded remote answers came with no fetch to answer\n", replayed_.size() - next);
    replayed_.clear();
    wait = false;
  }
  // In start order: a later fetch never overtakes an earlier one.
  size_t delivered = 0;
  while (delivered < fetches_.size() && Settle(*fetches_[delivered], wait)) ++delivered;
  std::vector<std::shared_ptr<Job>> finished(fetches_.begin(), fetches_.begin() + static_cast<long>(delivered));
  fetches_.erase(fetches_.begin(), fetches_.begin() + static_cast<long>(delivered));
  StopAbandoned();
  for (const auto& job : finished) {
    if (!job->Exited()) abandoned_.push_back(job);
    std::unique_lock lock(job->mutex);
    Outcome o = std::move(job->outcome);
    lock.unlock();
    if (listener_) listener_(o);
    if (!o.ok) {
      std::fprintf(stderr, "troopdash: remote config from '%s': %s\n", source_.c_str(), o.fault.c_str());
      continue;
    }
    values_ = std::move(o.values);
    FetchCompleted.Invoke(RemoteFetchResponse{source_});
  }
}

const RemoteValue* RemoteConfig::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

bool RemoteConfig::GetBool(std::string_view key, bool defaultValue) const {
  const RemoteValue* v = Find(key);
  return v && std::holds_alternative<bool>(*v) ? std::get<bool>(*v) : defaultValue;
}

int RemoteConfig::GetInt(std::string_view key, int defaultValue) const {
  const RemoteValue* v = Find(key);
  if (!v || !std::holds_alternative<double>(*v)) return defaultValue;
  const double d = std::get<double>(*v);
  if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0) return defaultValue;
  return static_cast<int>(d);
}

double RemoteConfig::GetDouble(std::string_view key, double defaultValue) const {
  const RemoteValue* v = Find(key);
  return v && std::holds_alternative<double>(*v) ? std::get<double>(*v) : defaultValue;
}

std::string RemoteConfig::GetString(std::string_view key, std::string defaultValue) const {
  const RemoteValue* v = Find(key);
  return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : defaultValue;
}

}  // namespace td
