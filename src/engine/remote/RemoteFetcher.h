#pragma once
// How a remote configuration reaches the game: the interface RemoteConfig fetches through. The
// desktop adapter (platform/http/HttpFetcher) reads a URL with an HTTP client, or a file, on a
// thread of its own; a browser adapter can answer from the page's fetch.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace td {

using RemoteValue = std::variant<bool, double, std::string>;
using RemoteValues = std::map<std::string, RemoteValue, std::less<>>;

struct RemoteLimits {
  std::chrono::milliseconds connect{1000};       // to open the connection
  std::chrono::milliseconds deadline{3000};      // for the whole fetch, from its start
  std::chrono::milliseconds headlessHold{1000};  // longest a deterministic frame waits
  std::size_t maxBytes = 64 * 1024;              // of the document
};

// What one fetch came to.
struct RemoteOutcome {
  bool ok = false;
  RemoteValues values;
  std::string fault;  // when not ok: what went wrong, for the log line
};

// One fetch under way, as its adapter runs it.
class RemoteRequest {
 public:
  virtual ~RemoteRequest() = default;
  // Asks the fetch to stop reading (shuts the connection of a request in flight); from any
  // thread, any number of times. A stop that comes before the request has a connection may stop
  // nothing: the caller asks again until Exited.
  virtual void Stop() = 0;
  // The fetch is done with its connection; nothing is left to stop.
  virtual bool Exited() const = 0;
};

class RemoteFetcher {
 public:
  virtual ~RemoteFetcher() = default;
  // Starts reading `source` (an http:// or https:// URL, else a file) within `limits` and
  // parsing it as one configuration. `done` is called once, from any thread, with the outcome;
  // `abandoned` answers true once the receiving side gave up, after which the fetch should end
  // soon. The request may outlive the RemoteConfig that started it.
  virtual std::shared_ptr<RemoteRequest> Start(const std::string& source, const RemoteLimits& limits,
                                               std::function<void(RemoteOutcome)> done,
                                               std::function<bool()> abandoned) = 0;
};

// "1.5 s", for fault lines.
std::string DescribeSeconds(std::chrono::milliseconds ms);

}  // namespace td
