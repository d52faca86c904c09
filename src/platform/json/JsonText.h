#pragma once
// Reading JSON text into our own values (engine/json/JsonValue.h) and writing them back, over
// nlohmann-json.
//
// Implements: reading a string into a tree of values, objects in file order with repeated
// names kept for the reader to judge; writing a tree on one line, members in the order they
// were set, a whole number without a fraction and a floating one always with one (0.0, 0.3).
// Leaves out: comments and trailing commas (rejected as the standard says), and lists and
// objects nested deeper than kMaxJsonDepth (refused: no data file of ours needs more than a
// handful of levels, and a deep tree is costly to take apart).

#include <string>
#include <string_view>

#include "engine/json/JsonValue.h"

namespace td {

JsonParseResult ParseJson(std::string_view text);

// One line, no spaces, characters beyond ASCII as they are.
std::string WriteJson(const JsonValue& value, JsonBadUtf8 bad = JsonBadUtf8::Throw);

}  // namespace td
