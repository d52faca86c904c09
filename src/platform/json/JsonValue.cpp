/*
 * Reads JSON text or a file into a tree of JsonValue. Text goes through nlohmann's ordered tree,
 * which keeps members in file order, and is then copied node by node into our own values. Parser
 * exceptions end here: callers get either a value or an error text.
 */
#include "platform/json/JsonValue.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace td {

namespace {

JsonValue Convert(const nlohmann::ordered_json& j) {
  JsonValue v;
  switch (j.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded: v.kind = JsonValue::Kind::Null; break;
    case nlohmann::json::value_t::boolean:
      v.kind = JsonValue::Kind::Bool;
      v.boolean = j.get<bool>();
      break;
    case nlohmann::json::value_t::number_integer:
      v.kind = JsonValue::Kind::Number;
      v.isInteger = true;
      v.integer = j.get<int64_t>();
      v.number = static_cast<double>(v.integer);
      break;
    // The parser gives whole numbers without a minus sign this type, so 5 lands here and -5 in the
    // case above. 9223372036854775808 is one too large for int64_t: it keeps only its floating
    // value, with isInteger false and integer 0.
    case nlohmann::json::value_t::number_unsigned: {
      v.kind = JsonValue::Kind::Number;
      const uint64_t u = j.get<uint64_t>();
      v.number = static_cast<double>(u);
      v.isInteger = u <= static_cast<uint64_t>(INT64_MAX);
      v.integer = v.isInteger ? static_cast<int64_t>(u) : 0;
      break;
    }
    case nlohmann::json::value_t::number_float:
      v.kind = JsonValue::Kind::Number;
      v.number = j.get<double>();
      break;
    case nlohmann::json::value_t::string:
      v.kind = JsonValue::Kind::String;
      v.string = j.get<std::string>();
      break;
    case nlohmann::json::value_t::array:
      v.kind = JsonValue::Kind::Array;
      v.items.reserve(j.size());
      for (const auto& item : j) v.items.push_back(Convert(item));
      break;
    case nlohmann::json::value_t::object:
      v.kind = JsonValue::Kind::Object;
      for (const auto& [key, item] : j.items()) v.members.emplace_back(key, Convert(item));
      break;
    case nlohmann::json::value_t::binary: v.kind = JsonValue::Kind::Null; break;
  }
  return v;
}

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at line 3,
// column 7: ..."; the bracketed id means nothing to an author.
std::string Tidy(std::string message) {
  // Only a message that begins with the bracketed id is cut; the 2 covers the bracket and the
  // space after it.
  if (const auto close = message.find("] "); message.rfind("[json.exception", 0) == 0 && close != std::string::npos)
    message.erase(0, close + 2);
  return message;
}

}  // namespace

// Walks the members in order, so a repeated name answers with its first value. The pointer leads
// into this object and holds only while its members stay unchanged.
const JsonValue* JsonValue::Find(std::string_view name) const {
  if (kind != Kind::Object) return nullptr;
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

const char* JsonValue::KindName(Kind kind) {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return "a boolean";
    case Kind::Number: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "a list";
    case Kind::Object: return "an object";
  }
  return "?";
}

JsonParseResult ParseJson(std::string_view text) {
  JsonParseResult result;
  try {
    // If parsing throws, the assignment never happens and the value stays empty beside the error.
    result.value = Convert(nlohmann::ordered_json::parse(text.begin(), text.end()));
  } catch (const nlohmann::json::exception& e) {
    result.error = Tidy(e.what());
  }
  return result;
}

JsonParseResult ParseJsonFile(const std::string& path) {
  // Binary mode keeps line endings as they are in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file is no read error: its empty text goes on to ParseJson, which reports it as a
  // parse error.
  if (in.bad()) return {std::nullopt, "cannot be read"};
  return ParseJson(text.str());
}

}  // namespace td
