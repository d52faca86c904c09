// The remote settings document: parsed as a fetch parses it, then read through every getter as
// the game's handler reads the six settings.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/remote/RemoteConfig.h"
#include "platform/http/HttpFetcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string fault;
  const auto values = td::HttpFetcher::Parse(std::string(reinterpret_cast<const char*>(data), size), fault);
  if (!values) {
    if (fault.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  td::RemoteConfig config("fuzz.json", nullptr, std::make_unique<td::HttpFetcher>());
  config.SetScriptedAnswer(*values);
  config.FetchAsync({}, {});
  config.Deliver(true);
  for (const auto& [key, value] : config.values()) {
    (void)config.GetBool(key, false);
    (void)config.GetInt(key, 0);
    (void)config.GetDouble(key, 0);
    (void)config.GetString(key, "");
  }
  return 0;
}
