#include "platform/json/JsonText.h"

#include <nlohmann/json.hpp>

namespace td {

namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at line 3,
// column 7: ..."; the bracketed id means nothing to an author.
std::string Tidy(std::string message) {
  if (const auto close = message.find("] "); message.rfind("[json.exception", 0) == 0 && close != std::string::npos)
    message.erase(0, close + 2);
  return message;
}

// Builds our tree straight from the parser's events. Neither the parser's event loop nor this
// builder recurses, so the depth of a document costs heap, not stack; the depth is still capped
// because a tree of JsonValue is destroyed recursively. Going without nlohmann's own tree also
// keeps every member of an object, repeated names included, for the reader to judge.
class TreeBuilder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return Put(JsonValue{}); }
  bool boolean(bool b) override {
    JsonValue v;
    v.kind = JsonValue::Kind::Bool;
    v.boolean = b;
    return Put(std::move(v));
  }
  bool number_integer(number_integer_t i) override {
    JsonValue v;
    v.kind = JsonValue::Kind::Number;
    v.isInteger = true;
    v.integer = i;
    v.number = static_cast<double>(i);
    return Put(std::move(v));
  }
  bool number_unsigned(number_unsigned_t u) override {
    JsonValue v;
    v.kind = JsonValue::Kind::Number;
    v.number = static_cast<double>(u);
    v.isInteger = u <= static_cast<uint64_t>(INT64_MAX);
    v.integer = v.isInteger ? static_cast<int64_t>(u) : 0;
    return Put(std::move(v));
  }
  bool number_float(number_float_t d, const string_t&) override {
    JsonValue v;
    v.kind = JsonValue::Kind::Number;
    v.number = d;
    return Put(std::move(v));
  }
  bool string(string_t& s) override {
    JsonValue v;
    v.kind = JsonValue::Kind::String;
    v.string = std::move(s);
    return Put(std::move(v));
  }
  bool binary(binary_t&) override { return Put(JsonValue{}); }  // JSON text has no binary values
  bool start_object(std::size_t) override { return Open(JsonValue::Kind::Object); }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(JsonValue::Kind::Array); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    if (error_.empty()) error_ = Tidy(e.what());
    return false;
  }

  JsonParseResult Result(bool parsed) {
    if (parsed && root_) return {std::move(root_), ""};
    return {std::nullopt, error_.empty() ? "cannot be parsed" : error_};
  }

 private:
  struct Level {
    JsonValue value;
    std::string key;  // its name in the enclosing object
  };

  bool Open(JsonValue::Kind kind) {
    if (open_.size() >= static_cast<size_t>(kMaxJsonDepth)) {
      error_ = "lists and objects nested more than " + std::to_string(kMaxJsonDepth) + " deep";
      return false;
    }
    Level level;
    level.value.kind = kind;
    level.key = std::move(key_);
    open_.push_back(std::move(level));
    return true;
  }
  bool Close() {
    Level done = std::move(open_.back());
    open_.pop_back();
    key_ = std::move(done.key);
    return Put(std::move(done.value));
  }
  bool Put(JsonValue v) {
    if (open_.empty()) {
      root_ = std::move(v);
    } else if (JsonValue& parent = open_.back().value; parent.kind == JsonValue::Kind::Array) {
      parent.items.push_back(std::move(v));
    } else {
      parent.members.emplace_back(std::move(key_), std::move(v));
    }
    key_.clear();
    return true;
  }

  std::vector<Level> open_;  // lists and objects still open, innermost last
  std::string key_;          // name of the member whose value comes next
  std::optional<JsonValue> root_;
  std::string error_;
};

}  // namespace

namespace {

// Recursive like the destructor; both trees are ones we built or parsed within kMaxJsonDepth.
nlohmann::ordered_json ToNlohmann(const JsonValue& v) {
  switch (v.kind) {
    case JsonValue::Kind::Null: return nullptr;
    case JsonValue::Kind::Bool: return v.boolean;
    case JsonValue::Kind::Number: return v.isInteger ? nlohmann::ordered_json(v.integer) : nlohmann::ordered_json(v.number);
    case JsonValue::Kind::String: return v.string;
    case JsonValue::Kind::Array: {
      nlohmann::ordered_json a = nlohmann::ordered_json::array();
      for (const JsonValue& item : v.items) a.push_back(ToNlohmann(item));
      return a;
    }
    case JsonValue::Kind::Object: {
      nlohmann::ordered_json o = nlohmann::ordered_json::object();
      if (v.RepeatedName()) {
        // The first of a repeated name holds the last value, as Set would leave it.
        for (const auto& [key, value] : v.members) o[key] = ToNlohmann(value);
        return o;
      }
      // Every name its own: appended as they stand, without the ordered map's linear lookup
      // per name (a store of 100 000 keys).
      auto& members = static_cast<std::vector<nlohmann::ordered_json::object_t::value_type>&>(
          o.get_ref<nlohmann::ordered_json::object_t&>());
      members.reserve(v.members.size());
      for (const auto& [key, value] : v.members) members.emplace_back(key, ToNlohmann(value));
      return o;
    }
  }
  return nullptr;
}

}  // namespace

std::string WriteJson(const JsonValue& value, JsonBadUtf8 bad) {
  const auto handler = bad == JsonBadUtf8::Replace ? nlohmann::ordered_json::error_handler_t::replace
                                                   : nlohmann::ordered_json::error_handler_t::strict;
  return ToNlohmann(value).dump(-1, ' ', false, handler);
}

JsonParseResult ParseJson(std::string_view text) {
  TreeBuilder builder;
  bool parsed = false;
  try {
    parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const nlohmann::json::exception& e) {
    return {std::nullopt, Tidy(e.what())};
  }
  return builder.Result(parsed);
}

}  // namespace td
