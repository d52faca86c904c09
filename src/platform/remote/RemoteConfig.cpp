/*
 * Keeps a flat table of settings fetched from a URL or a local file and answers typed lookups,
 * with the caller's default for a missing key or a wrong type. FetchAsync queues a fetch, whose
 * worker thread reads and parses the source and then publishes its result under mutex_.
 * InputSnapshot delivers finished fetches by replacing values_ and raising FetchCompleted. The
 * getters read values_ without a lock, so they belong on the thread that runs InputSnapshot.
 */
#include "platform/remote/RemoteConfig.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/device/Device.h"

namespace td {

namespace {

bool IsUrl(std::string_view source) { return source.starts_with("http://") || source.starts_with("https://"); }

}  // namespace

RemoteConfig::RemoteConfig(std::string source, const Device* device) : source_(std::move(source)), device_(device) {}

// The workers use source_ and mutex_ through `this`, so they must end before the members go.
// Undelivered results are dropped without an event.
RemoteConfig::~RemoteConfig() {
  for (Fetch& f : fetches_)
    if (f.thread.joinable()) f.thread.join();
}

int RemoteConfig::inFlight() const { return static_cast<int>(fetches_.size()); }

void RemoteConfig::FetchAsync(const RemoteUserAttributes&, const RemoteAppAttributes&) {
  Fetch fetch;
  fetch.result = std::make_shared<Result>();
  fetch.done = std::make_shared<bool>(false);
  // Checked before the scripted values, so an unreachable device fails a scripted fetch too.
  // Without a device the network counts as reachable.
  if (device_ && !device_->isReachable()) {
    fetch.result->fault = "the network is unreachable";
    *fetch.done = true;
  } else if (scripted_) {
    fetch.result->ok = true;
    fetch.result->values = *scripted_;
    *fetch.done = true;
  } else {
    // The thread holds its own shared pointers because fetches_ may move its elements while it
    // runs. Reading happens outside the lock, so Deliver never waits on the network for it.
    fetch.thread = std::thread([this, result = fetch.result, done = fetch.done] {
      Result r = Read();  // only reads source_, which never changes after construction
      std::lock_guard lock(mutex_);
      *result = std::move(r);
      *done = true;
    });
  }
  fetches_.push_back(std::move(fetch));
}

RemoteConfig::Result RemoteConfig::Read() const {
  Result result;
  std::string body;
  if (IsUrl(source_)) {
    const size_t hostStart = source_.find("://") + 3;
    // With "https" the host starts at 8; after a four-letter host the slash is at 12, so the
    // origin is the first 12 characters and the path keeps its slash.
    const size_t pathStart = source_.find('/', hostStart);
    const std::string origin = source_.substr(0, pathStart);
    const std::string path = pathStart == std::string::npos ? "/" : source_.substr(pathStart);
    httplib::Client client(origin);
    client.set_connection_timeout(3);
    client.set_read_timeout(5);
    client.set_follow_location(true);
    auto response = client.Get(path);
    if (!response) {
      result.fault = "unreachable (" + httplib::to_string(response.error()) + ")";
      return result;
    }
    if (response->status != 200) {
      result.fault = "HTTP status " + std::to_string(response->status);
      return result;
    }
    body = response->body;
  } else {
    std::ifstream in(source_, std::ios::binary);
    if (!in) {
      result.fault = "cannot read the file";
      return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    body = text.str();
  }
  if (auto values = Parse(body, result.fault)) {
    result.ok = true;
    result.values = std::move(*values);
  }
  return result;
}

std::optional<RemoteValues> RemoteConfig::Parse(const std::string& text, std::string& fault) {
  // The `false` turns parse exceptions off: one escaping the worker thread would end the program.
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

void RemoteConfig::Deliver(bool wait) {
  // In start order: a later fetch never overtakes an earlier one.
  size_t delivered = 0;
  // Stops at the first unfinished fetch: if the first and third of three are done, only the first
  // is delivered now. When waiting, the join alone guarantees a finished result.
  for (; delivered < fetches_.size(); ++delivered) {
    Fetch& f = fetches_[delivered];
    if (!wait) {
      std::lock_guard lock(mutex_);
      if (!*f.done) break;
    }
    if (f.thread.joinable()) f.thread.join();
  }
  // Moved out before any event is raised, so a handler may call FetchAsync without disturbing the
  // loop below.
  std::vector<Fetch> finished(std::make_move_iterator(fetches_.begin()),
                              std::make_move_iterator(fetches_.begin() + static_cast<long>(delivered)));
  fetches_.erase(fetches_.begin(), fetches_.begin() + static_cast<long>(delivered));
  for (Fetch& f : finished) {
    if (!f.result->ok) {
      std::fprintf(stderr, "troopdash: remote config from '%s': %s\n", source_.c_str(), f.result->fault.c_str());
      continue;
    }
    // Replaces the whole table: keys absent from the new values fall back to defaults. A failed
    // fetch keeps the old table.
    values_ = std::move(f.result->values);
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
  // Casting an out-of-range double to int is undefined, hence the check first. The cast drops the
  // fraction: 2.9 gives 2, -2.9 gives -2.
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
