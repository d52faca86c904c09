#pragma once
// HttpFetcher: the desktop's way to the remote configuration (RemoteFetcher).
//
// Implements:
//  - a GET of an http:// or https:// URL (cpp-httplib), redirects followed, with the connect
//    timeout, the whole-fetch deadline and the body limit of RemoteLimits; a server that drips
//    its answer is cut at the deadline;
//  - reading a file source, within the same body limit;
//  - parsing the document (RemoteDocument.h);
//  - each fetch on a thread of its own, which a stop ends by shutting its socket.
// Leaves out: proxies, authentication, caching.

#include <memory>
#include <optional>
#include <string>

#include "engine/remote/RemoteFetcher.h"
#include "platform/http/RemoteDocument.h"

namespace td {

class HttpFetcher final : public RemoteFetcher {
 public:
  std::shared_ptr<RemoteRequest> Start(const std::string& source, const RemoteLimits& limits,
                                       std::function<void(RemoteOutcome)> done,
                                       std::function<bool()> abandoned) override;

  // Parses one configuration; on a fault, returns nothing and says why in `fault`.
  static std::optional<RemoteValues> Parse(const std::string& json, std::string& fault) {
    return ParseRemoteDocument(json, fault);
  }
};

}  // namespace td
