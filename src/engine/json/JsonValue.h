#pragma once
// A JSON document in our own plain types, so game code reads data files and builds its reports
// without seeing the parser. Reading text into a tree and writing a tree on one line are the
// adapter's (platform/json/JsonText.h): objects keep the order of their members (an error
// message can then point at "the 3rd record" the way an author counts), and numbers remember
// whether they were written as whole numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace td {

inline constexpr int kMaxJsonDepth = 64;

class JsonValue {
 public:
  enum class Kind { Null,
                    Bool,
                    Number,
                    String,
                    Array,
                    Object };

  // Out of line: `members` holds pairs of this very type, which clang will not complete
  // inside the class for the implicit members.
  JsonValue();
  ~JsonValue();
  JsonValue(const JsonValue&);
  JsonValue(JsonValue&&) noexcept;
  JsonValue& operator=(const JsonValue&);
  JsonValue& operator=(JsonValue&&) noexcept;

  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  bool isInteger = false;  // written without fraction or exponent, and fits 64 bits
  int64_t integer = 0;
  std::string string;
  std::vector<JsonValue> items;                            // Array
  std::vector<std::pair<std::string, JsonValue>> members;  // Object, in file order, repeats kept

  static JsonValue Null();
  static JsonValue Bool(bool value);
  static JsonValue Integer(int64_t value);
  static JsonValue Float(double value);  // written as a floating number even when whole
  static JsonValue String(std::string value);
  static JsonValue Array(std::vector<JsonValue> values = {});
  static JsonValue Object();

  // Gives an object the member `name`: the first of that name is replaced, a new one goes last.
  JsonValue& Set(std::string_view name, JsonValue value);
  // A member whose name the object does not hold yet, added without looking (the caller knows:
  // a store's keys), so that an object of many members is built in linear time.
  JsonValue& Append(std::string name, JsonValue value);
  // The member `name` of an object, added as an empty object when absent.
  JsonValue& Member(std::string_view name);
  JsonValue& Push(JsonValue value);  // to an array

  // The member of an object by name; nullptr when absent or when this is not an object.
  const JsonValue* Find(std::string_view name) const;
  // The first member name that an object repeats; nullptr when every name is its own.
  const std::string* RepeatedName() const;
  // "an object", "a number", ... for error lines.
  static const char* KindName(Kind kind);
};

struct JsonParseResult {
  std::optional<JsonValue> value;
  std::string error;  // without the file name: "parse error at line 3, column 7: ..."
};

// What writing does with a string that is not UTF-8.
enum class JsonBadUtf8 {
  Throw,    // a std::exception: only text we read as JSON, or wrote ourselves, is written
  Replace,  // each bad byte becomes U+FFFD, so a report stays one line of valid JSON
};

}  // namespace td
