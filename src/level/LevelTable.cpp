/*
 * Turns a parsed JSON file into the level table, or into one line of text that says why it was
 * refused. FromJson checks the outer shape, has ReadRecord fill one record per list item through a
 * RecordReader, and hands the table to CheckTable for limits and rules that span several fields
 * only when all records have been read. Both stages describe a problem as a Fault and stop at the
 * first one, which Describe turns into the message. CheckLevelTable applies the second stage alone
 * to a table already in memory.
 */
#include "level/LevelTable.h"

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include "level/TrackPlan.h"
#include "engine/json/JsonValue.h"
#include "engine/store/DataDir.h"

namespace td {

namespace {

// A fault found inside one record: the field and what is wrong with it.
struct Fault {
  int record = -1;  // -1: the file as a whole
  std::string field;
  std::string what;
};

// Parts that do not apply are left out. File levels.json, record 3 and field fallpart give
// levels.json: record 3: "fallpart": before the text; record -1 drops the record part and an empty
// field drops the quoted name. Records count from 0.
std::string Describe(const std::string& file, const Fault& f) {
  std::string line = file + ": ";
  if (f.record >= 0) line += "record " + std::to_string(f.record) + ": ";
  if (!f.field.empty()) line += "\"" + f.field + "\": ";
  return line + f.what;
}

// Empty for anything but a whole number that fits 32 bits. The range is tested before the cast, so
// 3000000000 is refused instead of arriving as some other number.
std::optional<int32_t> AsInt32(const JsonValue& v) {
  if (v.kind != JsonValue::Kind::Number || !v.isInteger) return std::nullopt;
  if (v.integer < std::numeric_limits<int32_t>::min() || v.integer > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(v.integer);
}

std::string Entry(size_t index) { return "entry " + std::to_string(index) + " "; }

// Converts the JSON values of one record. Its readers return true on success and otherwise the
// false that comes from Fail, so ReadRecord can pass the result straight on. The fault itself
// lands in the caller's optional, which is held by reference and must outlive the reader.
class RecordReader {
 public:
  RecordReader(int index, std::optional<Fault>& fault) : index_(index), fault_(fault) {}

  // Keeps the first fault and ignores later ones. The constant false lets a reader report and
  // return in one statement.
  bool Fail(std::string field, std::string what) {
    if (!fault_) fault_ = Fault{index_, std::move(field), std::move(what)};
    return false;
  }

  bool Int(const JsonValue& v, const char* field, int32_t& out) {
    if (auto i = AsInt32(v)) return out = *i, true;
    return Fail(field, "must be a whole number, not " + Show(v));
  }
  bool Bool(const JsonValue& v, const char* field, bool& out) {
    if (v.kind != JsonValue::Kind::Bool) return Fail(field, "must be true or false, not " + Show(v));
    out = v.boolean;
    return true;
  }
  // Appends to out, so it counts on an empty list coming in; the refusal of repeated names keeps
  // each list to one reading. Entries before a bad one stay in out, which does not matter because
  // FromJson drops the whole record.
  bool Ints(const JsonValue& v, const char* field, std::vector<int32_t>& out) {
    if (v.kind != JsonValue::Kind::Array) return Fail(field, "must be a list, not " + Show(v));
    for (size_t i = 0; i < v.items.size(); ++i) {
      auto n = AsInt32(v.items[i]);
      if (!n) return Fail(field, Entry(i) + "must be a whole number, not " + Show(v.items[i]));
      out.push_back(*n);
    }
    return true;
  }
  // Member names or numbers of an enumeration with `count` members.
  template <class E>
  bool Members(const JsonValue& v, const char* field, std::vector<E>& out, int32_t count,
               int32_t (*byName)(std::string_view), const char* kind) {
    if (v.kind != JsonValue::Kind::Array) return Fail(field, "must be a list, not " + Show(v));
    for (size_t i = 0; i < v.items.size(); ++i) {
      const JsonValue& item = v.items[i];
      // Both spellings end as the same value: "Bölme" and 2 are stored alike. An unknown name
      // comes back from byName as -1, while a number needs its own range test, since the cast
      // below would accept it whatever it is.
      int32_t value = -1;
      if (item.kind == JsonValue::Kind::String) {
        value = byName(item.string);
        if (value < 0) return Fail(field, Entry(i) + "names no " + kind + ": \"" + item.string + "\"");
      } else if (auto n = AsInt32(item)) {
        value = *n;
        if (value < 0 || value >= count)
          return Fail(field, Entry(i) + "is " + std::to_string(value) + ", no " + kind + " (0 to " +
                                 std::to_string(count - 1) + ")");
      } else {
        return Fail(field, Entry(i) + "must be a member name, not " + Show(item));
      }
      out.push_back(static_cast<E>(value));
    }
    return true;
  }

  // Shows the offending value in a message. Whole numbers appear in full, others with the stream's
  // default six digits, so 2.3456789 reads 2.34568; lists, objects and the remaining kinds appear
  // by the name of their kind only.
  static std::string Show(const JsonValue& v) {
    if (v.kind == JsonValue::Kind::String) return "\"" + v.string + "\"";
    if (v.kind == JsonValue::Kind::Number) {
      if (v.isInteger) return std::to_string(v.integer);
      std::ostringstream shown;
      shown << v.number;
      return shown.str();
    }
    return JsonValue::KindName(v.kind);
  }

 private:
  int index_;
  std::optional<Fault>& fault_;
};

// Fields that are absent keep the defaults of Data::Levels, so an empty object reads as a track of
// ten slots without gates or obstacles. Only the form of each value is judged here; rules that
// involve other fields wait for CheckRecord, because members may be written in any order.
bool ReadRecord(const JsonValue& json, int index, Data::Levels& r, std::optional<Fault>& fault) {
  RecordReader read(index, fault);
  if (json.kind != JsonValue::Kind::Object) return read.Fail("", "must be an object, not " + RecordReader::Show(json));
  // Which of two values would win is the parser's accident, not the author's choice.
  if (const std::string* twice = json.RepeatedName()) return read.Fail(*twice, "is written more than once");
  for (const auto& [name, v] : json.members) {
    bool ok = true;
    if (name == "yolSayisi")
      ok = read.Int(v, "yolSayisi", r.yolSayisi);
    else if (name == "isFallPart")
      ok = read.Bool(v, "isFallPart", r.isFallPart);
    else if (name == "isFallPart2")
      ok = read.Bool(v, "isFallPart2", r.isFallPart2);
    else if (name == "isPeak")
      ok = read.Bool(v, "isPeak", r.isPeak);
    else if (name == "fallpart")
      ok = read.Int(v, "fallpart", r.fallpart);
    else if (name == "fallpart2")
      ok = read.Int(v, "fallpart2", r.fallpart2);
    else if (name == "ValueNoL")
      ok = read.Ints(v, "ValueNoL", r.ValueNoL);
    else if (name == "ValueNoR")
      ok = read.Ints(v, "ValueNoR", r.ValueNoR);
    else if (name == "EventNoL")
      ok = read.Members(v, "EventNoL", r.EventNoL, Data::kIslemCount, &Data::IslemValue, "operation");
    else if (name == "EventNoR")
      ok = read.Members(v, "EventNoR", r.EventNoR, Data::kIslemCount, &Data::IslemValue, "operation");
    else if (name == "enemyamounts")
      ok = read.Ints(v, "enemyamounts", r.enemyamounts);
    else if (name == "toweramounts")
      ok = read.Ints(v, "toweramounts", r.toweramounts);
    else if (name == "EngelNo")
      ok = read.Members(v, "EngelNo", r.EngelNo, Data::kEngelsCount, &Data::EngelsValue, "obstacle");
    // A misspelt field would silently take its default and build another level than the one
    // the author wrote.
    else
      ok = read.Fail(name, "is not a field of a level record");
    if (!ok) return false;
  }
  return true;
}

// Operands of 0 or less load: such a gate does nothing, which a designer may mean. Only a
// multiplication's factor is kept small, as it alone makes a crowd grow without bound.
std::optional<Fault> CheckOperand(Data::Islem op, int32_t v, const char* field, size_t k, int index) {
  const bool factor = op == Data::Çarpma;
  const int32_t most = factor ? kMaxFactor : kMaxOperand;
  if (v > most)
    return Fault{index, field, Entry(k) + "is " + std::to_string(v) + ", more than the " + std::to_string(most) + " that " + (factor ? "a multiplication" : "an addition, subtraction or division") + " may take"};
  return std::nullopt;
}

// A half piece throws the crowd over the gap after it, so both must lie between the start and
// end pieces (a gap at the end piece leaves nothing to land on, one at slot 1 nothing to jump
// from), and the landing must be plain road, not the next fall's half piece or gap. Both falls
// at one slot are one fall. The range test comes first and keeps the generator's fallpart + 1
// from overflowing.
std::optional<Fault> CheckFalls(const Data::Levels& r, int index) {
  // With 10 slots the end piece is slot 9, so the last half piece may take slot 7 with its gap at
  // 8. The shortest track with room for a fall has 4 slots: start, half piece, gap, end.
  const int32_t last = r.yolSayisi - 3;  // last slot a half piece may take
  auto within = [&](bool on, int32_t slot, const char* field) -> std::optional<Fault> {
    // A fall that is switched off is not examined, so its slot number may be anything.
    if (!on || (slot >= 1 && slot <= last)) return std::nullopt;
    const std::string is = "is " + std::to_string(slot);
    if (last < 1) return Fault{index, field, is + ", but a track of " + std::to_string(r.yolSayisi) + " slots has no room for a fall"};
    return Fault{index, field, is + ", outside the track: a fall's half piece and gap must lie in slots 1 to " + std::to_string(last + 1)};
  };
  if (auto f = within(r.isFallPart, r.fallpart, "fallpart")) return f;
  if (auto f = within(r.isFallPart2, r.fallpart2, "fallpart2")) return f;
  // Falls at 3 and 5 are refused, as the gap at 4 would lead onto the half piece at 5; falls at 3
  // and 6 leave slot 5 to land on. Both slots have passed the range test by now, so the
  // subtraction cannot overflow.
  if (r.isFallPart && r.isFallPart2 && r.fallpart != r.fallpart2 && std::abs(r.fallpart2 - r.fallpart) <= 2)
    return Fault{index, "fallpart2", "is " + std::to_string(r.fallpart2) + ", next to the fall at " + std::to_string(r.fallpart) + ": two falls need a plain slot between them"};
  return std::nullopt;
}

std::optional<Fault> CheckRecord(const Data::Levels& r, int index) {
  auto fault = [index](std::string field, std::string what) { return Fault{index, std::move(field), std::move(what)}; };
  // A track without its end piece has no finish to reach.
  if (r.yolSayisi < 2) return fault("yolSayisi", "is " + std::to_string(r.yolSayisi) + ", a track needs at least 2 slots (start and end)");
  if (r.yolSayisi > kMaxSlots) return fault("yolSayisi", "is " + std::to_string(r.yolSayisi) + ", more than the " + std::to_string(kMaxSlots) + " slots a track may have");
  if (auto f = CheckFalls(r, index)) return f;
  // The plan is made only after the slot count and the falls have passed their tests. It tells how
  // many entries find a slot: if EngelNo names five Enemy entries and the track places two of
  // them, two amounts are enough.
  const TrackPlan plan = PlanTrack(r);
  const size_t asked = r.EventNoL.size();
  // Only a list that is too short is a fault; surplus entries pass, and the message gives both
  // lengths and the reason for the needed one.
  auto listFault = [&](const char* field, size_t have, size_t need, const char* forWhat) -> std::optional<Fault> {
    if (have >= need) return std::nullopt;
    return fault(field, "has " + std::to_string(have) + " entries, needs " + std::to_string(need) + " (" + forWhat + ")");
  };
  // Every gate pair asked for must be whole, placed or not: the left list sets the count.
  if (auto f = listFault("ValueNoL", r.ValueNoL.size(), asked, "one per entry of EventNoL")) return f;
  if (auto f = listFault("EventNoR", r.EventNoR.size(), asked, "one per entry of EventNoL")) return f;
  if (auto f = listFault("ValueNoR", r.ValueNoR.size(), asked, "one per entry of EventNoL")) return f;
  for (size_t k = 0; k < asked; ++k) {
    if (auto f = CheckOperand(r.EventNoL[k], r.ValueNoL[k], "ValueNoL", k, index)) return f;
    if (auto f = CheckOperand(r.EventNoR[k], r.ValueNoR[k], "ValueNoR", k, index)) return f;
  }
  if (auto f = listFault("enemyamounts", r.enemyamounts.size(), static_cast<size_t>(plan.enemiesPlaced),
                         "one per Enemy entry of EngelNo that the track places"))
    return f;
  if (auto f = listFault("toweramounts", r.toweramounts.size(), static_cast<size_t>(plan.towersPlaced),
                         "one per Tower, Robo or Pengu entry of EngelNo that the track places"))
    return f;
  // Goes through the whole list, so amounts beyond those the track places must keep to the limits
  // too. An amount of 0 is allowed here, unlike a tower's power below.
  for (size_t k = 0; k < r.enemyamounts.size(); ++k) {
    const int32_t n = r.enemyamounts[k];
    if (n < 0) return fault("enemyamounts", Entry(k) + "is " + std::to_string(n) + ", an enemy group cannot be smaller than 0");
    if (n > kMaxEnemyAmount) return fault("enemyamounts", Entry(k) + "is " + std::to_string(n) + ", more than the " + std::to_string(kMaxEnemyAmount) + " members an enemy group may have");
  }
  // A tower divides its sinking depth by its power.
  for (size_t k = 0; k < r.toweramounts.size(); ++k) {
    const int32_t p = r.toweramounts[k];
    if (p < 1) return fault("toweramounts", Entry(k) + "is " + std::to_string(p) + ", a tower's power must be at least 1");
    if (p > kMaxTowerPower) return fault("toweramounts", Entry(k) + "is " + std::to_string(p) + ", more than the " + std::to_string(kMaxTowerPower) + " a tower's power may be");
  }
  return std::nullopt;
}

std::optional<Fault> CheckTable(const Data& table) {
  if (table.levels.size() < static_cast<size_t>(kMinLevelRecords))
    return Fault{-1, "levels", "holds " + std::to_string(table.levels.size()) + " records, the game needs at least " + std::to_string(kMinLevelRecords)};
  for (size_t i = 0; i < table.levels.size(); ++i)
    if (auto f = CheckRecord(table.levels[i], static_cast<int>(i))) return f;
  return std::nullopt;
}

// The result holds either a table with an empty message or no table with the reason, so a caller
// can test the pointer alone.
LevelTableLoad FromJson(const JsonParseResult& parsed, const std::string& name) {
  if (!parsed.value) return {nullptr, name + ": " + parsed.error};
  const JsonValue& root = *parsed.value;
  if (root.kind != JsonValue::Kind::Object)
    return {nullptr, Describe(name, {-1, "", "must hold one object with \"levels\", not " + RecordReader::Show(root)})};
  if (const std::string* twice = root.RepeatedName()) return {nullptr, Describe(name, {-1, *twice, "is written more than once"})};
  const JsonValue* list = root.Find("levels");
  if (!list) return {nullptr, Describe(name, {-1, "levels", "is missing"})};
  if (list->kind != JsonValue::Kind::Array)
    return {nullptr, Describe(name, {-1, "levels", "must be a list of records, not " + RecordReader::Show(*list)})};
  auto table = std::make_shared<Data>();
  std::optional<Fault> fault;
  for (size_t i = 0; i < list->items.size(); ++i) {
    // A fresh record for each item, so nothing carries over from the one before.
    Data::Levels record;
    // The fault can be read without a test: each false from ReadRecord has gone through Fail,
    // which leaves it set.
    if (!ReadRecord(list->items[i], static_cast<int>(i), record, fault)) return {nullptr, Describe(name, *fault)};
    table->levels.push_back(std::move(record));
  }
  // Comes after the last record is read, so a wrong type in record 5 is reported ahead of a broken
  // rule in record 0.
  if (auto f = CheckTable(*table)) return {nullptr, Describe(name, *f)};
  return {std::move(table), ""};
}

}  // namespace

LevelTableLoad ReadLevelTable(const JsonParseResult& parsed, const std::string& name) { return FromJson(parsed, name); }

// Gives an empty string for a table that passes. No file is involved, so the message opens with
// fixed words in place of a file name. The form of the values and the enumeration ranges are the
// reader's business and are not tested here.
std::string CheckLevelTable(const Data& table) {
  auto f = CheckTable(table);
  return f ? Describe("level table", *f) : std::string{};
}

std::string DefaultLevelTablePath() { return (ShippedDataDir() / "levels.json").string(); }

}  // namespace td
