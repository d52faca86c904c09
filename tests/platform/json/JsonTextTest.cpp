/*
 * Pins the exact text WriteJson gives for numbers, nested objects and malformed strings, comparing
 * whole outputs, and finally feeds it a ParseJson result that must come back as the same text.
 */
#include "platform/json/JsonText.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace td {
namespace {

// Reports and replay files are compared byte for byte, so a whole floating number must keep
// its fraction and a whole number must never gain one.
TEST(WriteJson, NumbersKeepWhetherTheyAreWhole) {
  const struct {
    JsonValue value;
    const char* text;
  } cases[] = {
      {JsonValue::Integer(0), "0"},
      {JsonValue::Integer(-42), "-42"},
      {JsonValue::Float(0.0), "0.0"},
      {JsonValue::Float(3.0), "3.0"},
      {JsonValue::Float(0.3), "0.3"},
      {JsonValue::Float(static_cast<double>(0.3f)), "0.30000001192092896"},
      {JsonValue::Float(1e21), "1e+21"},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteJson(c.value), c.text);
}

TEST(WriteJson, ObjectsKeepTheOrderMembersWereFirstSet) {
  JsonValue o = JsonValue::Object().Set("b", JsonValue::Bool(true)).Set("a", JsonValue::Null());
  // Setting b again replaces true with the array but leaves b in first place; Member("c") adds the
  // absent c at the end.
  o.Set("b", JsonValue::Array({JsonValue::String("é"), JsonValue::Integer(1)}));
  o.Member("c").Set("d", JsonValue::Integer(2));
  EXPECT_EQ(WriteJson(o), R"({"b":["é",1],"a":null,"c":{"d":2}})");
}

TEST(WriteJson, BytesThatAreNotUtf8) {
  // Split in two because b is a hex digit and would be taken into the \xff escape.
  const JsonValue bad = JsonValue::String(
      "a\xff"
      "b");
  EXPECT_EQ(WriteJson(bad, JsonBadUtf8::Replace),
            "\"a\xEF\xBF\xBD"
            "b\"");
  EXPECT_THROW(WriteJson(bad), std::exception);
}

TEST(WriteJson, WritesBackWhatWasParsed) {
  // 9007199254740993 is 2^53 + 1, which no double holds, so it survives only if whole numbers stay
  // integers.
  const char* text = R"({"x":[1,2.5,-0.0,"q\"\n"],"y":{"z":false},"n":9007199254740993})";
  const auto parsed = ParseJson(text);
  ASSERT_TRUE(parsed.value) << parsed.error;
  EXPECT_EQ(WriteJson(*parsed.value), text);
}

}  // namespace
}  // namespace td
