/*
 * Builds and queries a JSON tree in which the kind field tells which of the other fields counts.
 * The factories set the kind together with its payload; the editing calls touch only members or
 * items and leave the kind alone, so a tree starts from Object() or Array(). Lookups scan members
 * in order, so the first of a repeated name wins.
 */
#include "engine/json/JsonValue.h"

#include <unordered_set>

namespace td {

JsonValue::JsonValue() = default;
JsonValue::~JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;

const JsonValue* JsonValue::Find(std::string_view name) const {
  if (kind != Kind::Object) return nullptr;
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

const std::string* JsonValue::RepeatedName() const {
  std::unordered_set<std::string_view> seen;
  // The set holds views into the member names, which stay put during the scan; for a, b, a the
  // third member's name is returned.
  for (const auto& [key, value] : members)
    if (!seen.insert(key).second) return &key;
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

JsonValue JsonValue::Null() { return {}; }

JsonValue JsonValue::Bool(bool value) {
  JsonValue v;
  v.kind = Kind::Bool;
  v.boolean = value;
  return v;
}

JsonValue JsonValue::Integer(int64_t value) {
  JsonValue v;
  v.kind = Kind::Number;
  v.isInteger = true;
  v.integer = value;
  // Both forms are filled in, so readers of number need not check isInteger; beyond 2^53 only
  // integer is sure to be exact.
  v.number = static_cast<double>(value);
  return v;
}

JsonValue JsonValue::Float(double value) {
  JsonValue v;
  v.kind = Kind::Number;
  v.number = value;
  return v;
}

JsonValue JsonValue::String(std::string value) {
  JsonValue v;
  v.kind = Kind::String;
  v.string = std::move(value);
  return v;
}

JsonValue JsonValue::Array(std::vector<JsonValue> values) {
  JsonValue v;
  v.kind = Kind::Array;
  v.items = std::move(values);
  return v;
}

JsonValue JsonValue::Object() {
  JsonValue v;
  v.kind = Kind::Object;
  return v;
}

JsonValue& JsonValue::Set(std::string_view name, JsonValue value) {
  // Member adds an empty object for a new name, and the assignment then replaces it whole, kind
  // included.
  Member(name) = std::move(value);
  return *this;
}

JsonValue& JsonValue::Append(std::string name, JsonValue value) {
  members.emplace_back(std::move(name), std::move(value));
  return *this;
}

JsonValue& JsonValue::Member(std::string_view name) {
  for (auto& [key, value] : members)
    if (key == name) return value;
  // Growing the vector may move its elements, so a reference returned earlier must not be used
  // after another member is added.
  return members.emplace_back(std::string(name), Object()).second;
}

JsonValue& JsonValue::Push(JsonValue value) {
  items.push_back(std::move(value));
  return *this;
}

}  // namespace td
