/*
 * Turns a configuration text into typed settings, or returns nothing and leaves the reason in the
 * fault.
 */
#include "platform/http/RemoteDocument.h"

#include <nlohmann/json.hpp>

namespace td {

std::optional<RemoteValues> ParseRemoteDocument(const std::string& text, std::string& fault) {
  // With exceptions turned off, a syntax error comes back as a discarded value instead of being
  // thrown.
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
    // Whole numbers become doubles as well, so 3 is kept as 3.0.
    if (value.is_boolean())
      values[key] = value.get<bool>();
    else if (value.is_number())
      values[key] = value.get<double>();
    else if (value.is_string())
      values[key] = value.get<std::string>();
    // Nested objects, arrays and nulls are no settings: the getters answer their defaults.
  }
  return values;
}

}  // namespace td
