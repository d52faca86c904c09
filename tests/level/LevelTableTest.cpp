/*
 * Pins down which level tables load and which are refused, then what the shipped table must look
 * like. Most cases put one odd record at index 3 of an otherwise default table of 40, so an error
 * naming record 3 shows that the loader found the right place. Refused texts go through a
 * temporary file, because the error has to begin with its path; accepted ones are parsed straight
 * from the string. The last test runs the shipped table through PlanTrack and judges the obstacles
 * and gates that find a slot.
 */
#include "app/LevelTableFile.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "level/TrackPlan.h"

namespace td::test {
namespace {

// A table of 40 plain records with `broken` at index 3.
std::string TableWith(const std::string& broken, int records = 40) {
  std::string text = "{\"levels\": [";
  for (int i = 0; i < records; ++i) {
    if (i) text += ",\n";
    // An empty object is a whole record made of defaults. With three records or fewer `broken`
    // would never be used.
    text += i == 3 ? broken : "{}";
  }
  return text + "]}";
}

// Holds a file on disk for as long as the object lives. The process id and the counter keep the
// names of parallel processes, and of files within one process, apart. Do not copy it: a copy's
// destructor would remove the same path.
class TempFile {
 public:
  explicit TempFile(const std::string& text)
      : path_((std::filesystem::temp_directory_path() / ("levels-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(counter_++) + ".json"))
                  .string()) {
    // The unnamed stream closes at the end of this statement, so the text is fully written before
    // anyone opens the path.
    std::ofstream(path_) << text;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::string path_;
};

struct Refusal {
  const char* name;
  std::string text;
  const char* message;  // what follows "<file>: "
};

void ExpectRefused(const Refusal& c) {
  SCOPED_TRACE(c.name);
  TempFile file(c.text);
  const LevelTableLoad load = LoadLevelTable(file.path());
  EXPECT_FALSE(load);
  EXPECT_EQ(load.error.find('\n'), std::string::npos) << load.error;
  // With a start position of 0, rfind can match only at the very beginning, so this asks whether
  // the error starts with the path.
  EXPECT_EQ(load.error.rfind(file.path() + ": ", 0), 0u) << load.error;
  EXPECT_NE(load.error.find(c.message), std::string::npos) << load.error;
}

TEST(LevelTable, RefusesABrokenFileWithOneLineNamingRecordFieldAndFault) {
  // Records and list entries are counted from 0 in the messages. The first text is 12 characters
  // long, so the parser gives up at column 13, just past its end. Rows that leave out yolSayisi
  // get the default ten slots, enough to place their obstacles: Enemy, Hammer1, Enemy needs two
  // enemyamounts and is refused with one. The misspelt row shows that an unknown key is an error
  // and is not skipped.
  const Refusal cases[] = {
      {"not JSON", "{\"levels\": [", "parse error at line 1, column 13"},
      {"not an object", "[1, 2]", "must hold one object with \"levels\", not a list"},
      {"no levels", "{\"level\": []}", "\"levels\": is missing"},
      {"too few records", TableWith("{}", 39), "\"levels\": holds 39 records, the game needs at least 40"},
      {"a record that is no object", TableWith("7"), "record 3: must be an object, not 7"},
      {"a misspelt field", TableWith("{\"yolsayisi\": 12}"), "record 3: \"yolsayisi\": is not a field of a level record"},
      {"a count that is no whole number", TableWith("{\"yolSayisi\": 12.5}"), "record 3: \"yolSayisi\": must be a whole number, not 12.5"},
      {"a flag that is no boolean", TableWith("{\"isFallPart\": 1}"), "record 3: \"isFallPart\": must be true or false, not 1"},
      {"a track without an end", TableWith("{\"yolSayisi\": 1}"), "record 3: \"yolSayisi\": is 1, a track needs at least 2 slots (start and end)"},
      {"an unknown operation", TableWith("{\"EventNoL\": [\"Toplama\", \"Carpma\"]}"), "record 3: \"EventNoL\": entry 1 names no operation: \"Carpma\""},
      {"an operation number out of range", TableWith("{\"EventNoR\": [4]}"), "record 3: \"EventNoR\": entry 0 is 4, no operation (0 to 3)"},
      {"an unknown obstacle", TableWith("{\"EngelNo\": [\"Hammer3\"]}"), "record 3: \"EngelNo\": entry 0 names no obstacle: \"Hammer3\""},
      {"a right list shorter than the left", TableWith(R"({"EventNoL": ["Toplama", "Bölme"], "ValueNoL": [3, 2], "EventNoR": ["Toplama", "Toplama"], "ValueNoR": [4]})"),
       "record 3: \"ValueNoR\": has 1 entries, needs 2 (one per entry of EventNoL)"},
      {"an enemy group without its size", TableWith(R"({"EngelNo": ["Enemy", "Hammer1", "Enemy"], "enemyamounts": [5]})"),
       "record 3: \"enemyamounts\": has 1 entries, needs 2 (one per Enemy entry of EngelNo that the track places)"},
      {"a tower without its power", TableWith(R"({"EngelNo": ["Robo"]})"),
       "record 3: \"toweramounts\": has 0 entries, needs 1 (one per Tower, Robo or Pengu entry of EngelNo that the track places)"},
      {"a tower without power", TableWith(R"({"EngelNo": ["Tower"], "toweramounts": [0]})"),
       "record 3: \"toweramounts\": entry 0 is 0, a tower's power must be at least 1"},
      {"a negative enemy group", TableWith(R"({"EngelNo": ["Enemy"], "enemyamounts": [-1]})"),
       "record 3: \"enemyamounts\": entry 0 is -1, an enemy group cannot be smaller than 0"},
      {"a list that is no list", TableWith(R"({"enemyamounts": 5})"), "record 3: \"enemyamounts\": must be a list, not 5"},
  };
  for (const Refusal& c : cases) ExpectRefused(c);
  const LevelTableLoad missing = LoadLevelTable("/nonexistent/levels.json");
  EXPECT_EQ(missing.error, "/nonexistent/levels.json: does not exist");
}

// Absurd values: each refused with its one line before anything is built from it.
TEST(LevelTable, RefusesValuesBeyondItsCeilings) {
  // The brackets balance, so this is well-formed JSON and the depth limit alone can refuse it.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  // Many rows sit one step past a limit: factor 11 against 10, divisor 1001 against 1000,
  // 2147483648 against the largest 32-bit integer. A fall takes two slots, its half piece at the
  // index and the gap at the next. On the default ten slots the end piece is slot 9, so fallpart 8
  // would put the gap there and 7 is the last that fits. Three slots leave only one between start
  // and end. The spaces in the last row are valid JSON, so size alone is at fault.
  const Refusal cases[] = {
      {"a million slots", TableWith(R"({"yolSayisi": 1000000})"), "record 3: \"yolSayisi\": is 1000000, more than the 200 slots a track may have"},
      {"the largest slot count", TableWith(R"({"yolSayisi": 2147483647})"), "record 3: \"yolSayisi\": is 2147483647, more than the 200"},
      {"a slot count past 32 bits", TableWith(R"({"yolSayisi": 2147483648})"), "record 3: \"yolSayisi\": must be a whole number, not 2147483648"},
      {"a huge addition", TableWith(R"({"EventNoL": ["Toplama"], "ValueNoL": [2147483647], "EventNoR": ["Toplama"], "ValueNoR": [1]})"),
       "record 3: \"ValueNoL\": entry 0 is 2147483647, more than the 1000 that an addition, subtraction or division may take"},
      {"a factor of 11", TableWith(R"({"EventNoL": ["Toplama"], "ValueNoL": [1000], "EventNoR": ["Çarpma"], "ValueNoR": [11]})"),
       "record 3: \"ValueNoR\": entry 0 is 11, more than the 10 that a multiplication may take"},
      {"a divisor of 1001", TableWith(R"({"EventNoL": ["Bölme"], "ValueNoL": [1001], "EventNoR": ["Çıkarma"], "ValueNoR": [5]})"),
       "record 3: \"ValueNoL\": entry 0 is 1001, more than the 1000 that an addition, subtraction or division may take"},
      {"a subtraction of 1001", TableWith(R"({"EventNoL": ["Bölme"], "ValueNoL": [2], "EventNoR": ["Çıkarma"], "ValueNoR": [1001]})"),
       "record 3: \"ValueNoR\": entry 0 is 1001, more than the 1000 that an addition, subtraction or division"},
      {"two billion enemies", TableWith(R"({"EngelNo": ["Enemy"], "enemyamounts": [2000000000]})"),
       "record 3: \"enemyamounts\": entry 0 is 2000000000, more than the 1000 members an enemy group may have"},
      {"a tower of 1001", TableWith(R"({"EngelNo": ["Pengu"], "toweramounts": [1001]})"),
       "record 3: \"toweramounts\": entry 0 is 1001, more than the 1000 a tower's power may be"},
      {"a fall past the track", TableWith(R"({"isFallPart": true, "fallpart": 2147483647})"),
       "record 3: \"fallpart\": is 2147483647, outside the track: a fall's half piece and gap must lie in slots 1 to 8"},
      {"a fall gap on the end piece", TableWith(R"({"isFallPart2": true, "fallpart2": 8})"), "record 3: \"fallpart2\": is 8, outside the track"},
      {"a fall gap at the start", TableWith(R"({"isFallPart": true, "fallpart": 0})"), "record 3: \"fallpart\": is 0, outside the track"},
      {"a fall on a track too short", TableWith(R"({"yolSayisi": 3, "isFallPart": true, "fallpart": 1})"),
       "record 3: \"fallpart\": is 1, but a track of 3 slots has no room for a fall"},
      {"falls one slot apart", TableWith(R"({"isFallPart": true, "fallpart": 3, "isFallPart2": true, "fallpart2": 4})"),
       "record 3: \"fallpart2\": is 4, next to the fall at 3: two falls need a plain slot between them"},
      {"a fall landing on the next", TableWith(R"({"isFallPart": true, "fallpart": 5, "isFallPart2": true, "fallpart2": 3})"),
       "record 3: \"fallpart2\": is 3, next to the fall at 5"},
      {"a field written twice", TableWith(R"({"yolSayisi": 12, "EngelNo": [], "yolSayisi": 14})"), "record 3: \"yolSayisi\": is written more than once"},
      {"the table written twice", "{\"levels\": [], \"levels\": []}", "\"levels\": is written more than once"},
      {"20 000 nested lists", "{\"levels\": " + deep + "}", "nested more than 64 deep"},
      {"a file past its size", TableWith("{}") + std::string(kMaxLevelTableBytes, ' '), "is too large"},
  };
  for (const Refusal& c : cases) ExpectRefused(c);
}

TEST(LevelTable, AcceptsEveryValueAtItsCeilingAndFallsThatStillLeaveRoad) {
  // The mirror of the ceilings above: 200 slots, addends and divisors of 1000, a factor of 10. The
  // falls take slots 1 and 2 at one end and 197 and 198 at the other, right beside the end piece
  // at 199.
  const std::string record = R"({"yolSayisi": 200, "isFallPart": true, "fallpart": 1, "isFallPart2": true, "fallpart2": 197,
      "EventNoL": ["Toplama", "Bölme"], "ValueNoL": [1000, 1000], "EventNoR": ["Çarpma", "Çıkarma"], "ValueNoR": [10, 1000],
      "EngelNo": ["Enemy", "Tower"], "enemyamounts": [1000], "toweramounts": [1000]})";
  const LevelTableLoad load = ParseLevelTable(TableWith(record), "inline");
  EXPECT_TRUE(load) << load.error;
  // A gate of 0 or less does nothing, which a designer may write; it loads.
  const std::string nothing = R"({"EventNoL": ["Toplama", "Çarpma", "Bölme", "Çıkarma"], "ValueNoL": [0, 0, 0, 0],
      "EventNoR": ["Toplama", "Çarpma", "Bölme", "Çıkarma"], "ValueNoR": [-3, -3, -3, -2147483648]})";
  // Gate values have a ceiling but no floor: even the smallest 32-bit integer is accepted, unlike
  // enemy sizes and tower powers, which are refused below 0 and below 1.
  const LevelTableLoad none = ParseLevelTable(TableWith(nothing), "inline");
  EXPECT_TRUE(none) << none.error;
  // Three slots apart leaves one plain slot to land on; one slot for both is one fall; a fall
  // flag that is off leaves its index unread.
  for (const char* falls : {R"({"isFallPart": true, "fallpart": 3, "isFallPart2": true, "fallpart2": 6})",
                            R"({"isFallPart": true, "fallpart": 4, "isFallPart2": true, "fallpart2": 4})",
                            R"({"yolSayisi": 4, "fallpart": 2147483647, "isFallPart2": true, "fallpart2": 1})"}) {
    // On ten slots the first text fills 3 and 4, leaves 5 plain and fills 6 and 7. The last has
    // four slots, the shortest track with room for a fall: start, half piece, gap, end.
    const LevelTableLoad fine = ParseLevelTable(TableWith(falls), "inline");
    EXPECT_TRUE(fine) << falls << ": " << fine.error;
  }
}

TEST(LevelTable, ReadsNamesOrNumbersAndGivesLeftOutFieldsTheirDefaults) {
  // Operations and obstacles may mix names and numbers in one list: 3 reads as Çıkarma, 0 as
  // Toplama and 25 as Tower.
  const std::string record = R"({"yolSayisi": 9, "isFallPart2": true, "fallpart2": 4, "isPeak": true,
      "EventNoL": ["Çarpma", 3], "ValueNoL": [2, 5], "EventNoR": [0, "Bölme"], "ValueNoR": [10, 2],
      "EngelNo": ["LCogwheel", 25, "Enemy"], "toweramounts": [12], "enemyamounts": [30]})";
  const LevelTableLoad load = ParseLevelTable(TableWith(record), "inline");
  ASSERT_TRUE(load) << load.error;
  ASSERT_EQ(load.table->levels.size(), 40u);
  const Data::Levels& r = load.table->levels[3];
  EXPECT_EQ(r.yolSayisi, 9);
  EXPECT_FALSE(r.isFallPart);
  EXPECT_EQ(r.fallpart, 6);
  EXPECT_TRUE(r.isFallPart2);
  EXPECT_EQ(r.fallpart2, 4);
  EXPECT_TRUE(r.isPeak);
  EXPECT_EQ(r.EventNoL, (std::vector<Data::Islem>{Data::Çarpma, Data::Çıkarma}));
  EXPECT_EQ(r.EventNoR, (std::vector<Data::Islem>{Data::Toplama, Data::Bölme}));
  EXPECT_EQ(r.EngelNo, (std::vector<Data::Engels>{Data::LCogwheel, Data::Tower, Data::Enemy}));
  const Data::Levels& fresh = load.table->levels[0];
  EXPECT_EQ(fresh.yolSayisi, 10);
  EXPECT_FALSE(fresh.isFallPart || fresh.isFallPart2 || fresh.isPeak);
  EXPECT_EQ(fresh.fallpart, 6);
  EXPECT_EQ(fresh.fallpart2, 6);
  EXPECT_TRUE(fresh.EventNoL.empty() && fresh.ValueNoR.empty() && fresh.EngelNo.empty() && fresh.toweramounts.empty());
}

// The counterpart of the row for a tower without its power: the required length counts just the
// obstacles that get a slot, so the second entry here may lack its number.
TEST(LevelTable, AcceptsListsShortOnlyForEntriesTheTrackCannotPlace) {
  // Six slots: one obstacle slot (3). The tower behind the cog never stands, so it needs no power.
  const LevelTableLoad load = ParseLevelTable(TableWith(R"({"yolSayisi": 6, "EngelNo": ["cogWheel", "Tower"]})"), "inline");
  EXPECT_TRUE(load) << load.error;
}

// Whether the shipped table's records can be won, and by whom, the level checker finds out by
// playing them (LevelCheckTest). What a designer promises about its shape is checked here.
TEST(LevelTable, ShipsAHundredRecordsThatIntroduceEveryKindAFewAtATimeRepeatNoMixAndLeaveNoStretchEmpty) {
  const LevelTableLoad load = LoadLevelTable(DefaultLevelTablePath());
  ASSERT_TRUE(load) << load.error;
  const std::vector<Data::Levels>& levels = load.table->levels;
  EXPECT_GE(levels.size(), 100u);
  // Kept across records, so a kind counts as new only in the first record that places it.
  std::vector<bool> seen(Data::kEngelsCount, false);
  // A mix is a set: order and repeats drop out, so Enemy, Hammer1, Enemy equals Hammer1, Enemy.
  std::set<std::set<Data::Engels>> mixes;
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    // Only the entries of EngelNo that get a slot count below. The code takes the first
    // obstacleSlots.size() of them, which needs a plan with no more obstacle slots than the list
    // has entries.
    const TrackPlan plan = PlanTrack(levels[i]);
    // Past the first forty, which teach, every record brings a mix of obstacles of its own.
    const std::set<Data::Engels> mix(levels[i].EngelNo.begin(), levels[i].EngelNo.begin() + static_cast<long>(plan.obstacleSlots.size()));
    if (i >= 40) {
      EXPECT_FALSE(mixes.count(mix)) << "the obstacles of an earlier record";
    }
    // The mixes of the first forty are stored too, though not checked, so a later record may not
    // repeat one of theirs either.
    mixes.insert(mix);
    int fresh = 0;
    for (size_t k = 0; k < plan.obstacleSlots.size(); ++k) {
      const auto kind = static_cast<size_t>(levels[i].EngelNo[k]);
      // Marking the kind at once keeps a second copy in the same record from counting as new
      // again.
      if (!seen[kind]) ++fresh;
      seen[kind] = true;
    }
    EXPECT_LE(fresh, 2) << "new kinds come one or two at a time";
    // Plain road between the start and the end piece that holds neither gates nor an obstacle
    // (slot 1 is always bare: the crowd's run-up).
    int empty = 0;
    for (int slot = 2; slot + 1 < static_cast<int>(plan.slots.size()); ++slot) {
      const bool used = std::count(plan.gateSlots.begin(), plan.gateSlots.end(), slot) ||
                        std::count(plan.obstacleSlots.begin(), plan.obstacleSlots.end(), slot);
      if (plan.slots[static_cast<size_t>(slot)] == TrackPlan::Slot::Plain && !used) ++empty;
    }
    EXPECT_LE(empty, 2);
  }
  // A kind that is listed only past the last obstacle slot never set its flag, so it fails here.
  for (int kind = 0; kind < Data::kEngelsCount; ++kind) EXPECT_TRUE(seen[static_cast<size_t>(kind)]) << Data::EngelsName(kind) << " never stands on a track";
}

}  // namespace
}  // namespace td::test
