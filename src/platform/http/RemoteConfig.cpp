#include "platform/http/RemoteConfig.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/device/Device.h"
#include "engine/files/InputFile.h"

namespace td {

namespace {

using Clock = std::chrono::steady_clock;

std::string Seconds(std::chrono::milliseconds ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(ms.count()) / 1000.0);
  return text;
}

}  // namespace

// Shared by the fetch thread and the RemoteConfig: whichever of them goes last frees it, so an
// abandoned thread may run on after the RemoteConfig is gone.
struct RemoteConfig::Job {
  std::string source;
  RemoteLimits limits;
  Clock::time_point start = Clock::now();
  std::unique_ptr<httplib::Client> client;  // URL sources; stop() may be called from any thread
  std::atomic<bool> abandoned{false};       // the receiving side gave up: stop reading
  std::atomic<bool> exited{false};          // the thread is done with the client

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
    if (client && !exited) client->stop();  // shuts the socket of a request in flight
  }

  bool PastDeadline() const { return Clock::now() - start > limits.deadline; }

  void Run() {
    Outcome o;
    std::string body;
    if (IsUrl(source) ? Download(body, o.fault) : ReadInputFile(source, limits.maxBytes, body, o.fault)) {
      if (auto values = Parse(body, o.fault)) {
        o.ok = true;
        o.values = std::move(*values);
      }
    }
    Finish(std::move(o));
    exited = true;
  }

  bool Download(std::string& body, std::string& fault) {
    const size_t hostStart = source.find("://") + 3;
    const size_t pathStart = source.find('/', hostStart);
    const std::string path = pathStart == std::string::npos ? "/" : source.substr(pathStart);
    int status = 0;
    bool tooLarge = false;
    auto result = client->Get(
        path, httplib::Headers{},
        [&](const httplib::Response& response) {
          status = response.status;
          // A redirect is followed; only the final answer's body counts.
          body.clear();
          const std::string announced = response.get_header_value("Content-Length");
          if (status == 200 && !announced.empty() && std::strtoull(announced.c_str(), nullptr, 10) > limits.maxBytes)
            return !(tooLarge = true);
          return (status == 200 || (status > 300 && status < 400)) && !abandoned;
        },
        [&](const char* data, size_t length) {
          if (body.size() + length > limits.maxBytes) return !(tooLarge = true);
          body.append(data, length);
          // A server that drips its answer never trips a read timeout: the deadline does.
          return !abandoned && !PastDeadline();
        });
    if (result) return true;
    if (status != 0 && status != 200) fault = "HTTP status " + std::to_string(status);
    else if (tooLarge) fault = "the answer is larger than the limit of " + DescribeBytes(limits.maxBytes);
    else if (PastDeadline()) fault = "no whole answer within " + Seconds(limits.deadline);
    else if (status == 200) fault = "the answer was cut short after " + std::to_string(body.size()) + " bytes";
    else fault = "unreachable (" + httplib::to_string(result.error()) + ")";
    return false;
  }
};

RemoteConfig::RemoteConfig(std::string source, const Device* device, RemoteLimits limits)
    : source_(std::move(source)), device_(device), limits_(limits) {}

RemoteConfig::~RemoteConfig() {
  // Quitting never waits for the network: each thread is told to stop and finishes alone.
  for (const auto& job : fetches_) job->Abandon("the game closed");
  for (const auto& job : abandoned_) job->Stop();
}

void RemoteConfig::StopAbandoned() {
  // A stop that came before the request had a socket stopped nothing: ask again until the
  // thread has let go of its client.
  std::erase_if(abandoned_, [](const std::shared_ptr<Job>& job) { return job->exited.load(); });
  for (const auto& job : abandoned_) job->Stop();
}

int RemoteConfig::inFlight() const { return static_cast<int>(fetches_.size()); }

void RemoteConfig::FetchAsync(const RemoteUserAttributes&, const RemoteAppAttributes&) {
  auto job = std::make_shared<Job>();
  job->source = source_;
  job->limits = limits_;
  if (replaying_) {
    // Answered by ReplayOutcomes with what the recorded session got; it never times out and
    // has no thread to wait for.
    job->limits.deadline = std::chrono::hours(24 * 365);
    job->exited = true;
  } else if (device_ && !device_->isReachable()) {
    job->Finish({false, {}, "the network is unreachable"});
  } else if (scripted_) {
    job->Finish({true, *scripted_, ""});
  } else {
    if (IsUrl(source_)) {
      const size_t hostStart = source_.find("://") + 3;
      job->client = std::make_unique<httplib::Client>(source_.substr(0, source_.find('/', hostStart)));
      const auto connect = std::chrono::duration_cast<std::chrono::microseconds>(limits_.connect);
      const auto deadline = std::chrono::duration_cast<std::chrono::microseconds>(limits_.deadline);
      job->client->set_connection_timeout(connect.count() / 1000000, connect.count() % 1000000);
      job->client->set_read_timeout(deadline.count() / 1000000, deadline.count() % 1000000);
      job->client->set_write_timeout(deadline.count() / 1000000, deadline.count() % 1000000);
      job->client->set_follow_location(true);
    }
    std::thread([job] { job->Run(); }).detach();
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
    job.Abandon("no answer within " + Seconds(std::min(limits_.headlessHold, limits_.deadline)));
    return true;
  }
  if (job.done) return true;
  if (!job.PastDeadline()) return false;
  lock.unlock();
  job.Abandon("no whole answer within " + Seconds(limits_.deadline));
  return true;
}

std::optional<RemoteValues> RemoteConfig::Parse(const std::string& text, std::string& fault) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    fault = "bad JSON";
    return std::nullopt;
  }
  if (!json.is_object()) {
    fault = "not a JSON object";
    return std::nullopt;
  }
  RemoteValues values;
  for (const auto& [key, value] : json.items()) {
    if (value.is_boolean()) values[key] = value.get<bool>();
    else if (value.is_number()) values[key] = value.get<double>();
    else if (value.is_string()) values[key] = value.get<std::string>();
    // Nested objects, arrays and nulls are no settings: the getters answer their defaults.
  }
  return values;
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
    if (!job->exited) abandoned_.push_back(job);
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
