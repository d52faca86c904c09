#pragma once
// The remote configuration's document, as every fetcher reads it (HttpFetcher, BrowserFetcher)
// and as a replay file writes it down: one JSON object; booleans, numbers and texts are
// settings, other values are ignored.

#include <optional>
#include <string>

#include "engine/remote/RemoteFetcher.h"

namespace td {

// Parses one configuration; on a fault, returns nothing and says why in `fault`.
std::optional<RemoteValues> ParseRemoteDocument(const std::string& json, std::string& fault);

// The remote configuration's adapter of this build: HttpFetcher on the desktop, BrowserFetcher
// in the browser (each file defines it for its own build).
std::unique_ptr<RemoteFetcher> MakeRemoteFetcher();

}  // namespace td
