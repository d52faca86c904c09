#pragma once
// BrowserFetcher: the browser build's way to the remote configuration (RemoteFetcher), beside
// the desktop's HttpFetcher.
//
// Implements:
//  - a GET of an http:// or https:// URL through the page's own fetch (emscripten_fetch), with
//    the desktop's limits: the whole-fetch deadline, and the body limit checked against the
//    announced length and again as the answer arrives; redirects are followed by the browser;
//  - reading a file source (the shipped default, preloaded with the page) within the same limit,
//    answered at once;
//  - parsing the document (RemoteDocument.h), as the desktop does;
//  - completions on the main thread, between frames, as the page's events come; nothing waits.
// Leaves out:
//  - a connect timeout of its own: the browser opens connections itself; the deadline covers it;
//  - URLs under node (troopdash-node has no page to fetch through): they fail with one line.
// Browser-only: built by make web in place of HttpFetcher.

#include <memory>
#include <string>

#include "engine/remote/RemoteFetcher.h"

namespace td {

class BrowserFetcher final : public RemoteFetcher {
 public:
  std::shared_ptr<RemoteRequest> Start(const std::string& source, const RemoteLimits& limits,
                                       std::function<void(RemoteOutcome)> done,
                                       std::function<bool()> abandoned) override;
};

}  // namespace td
