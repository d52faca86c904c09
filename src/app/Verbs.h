#pragma once
// Verbs: the one table of the lines that scenario scripts and replay files are made of and of
// the command line's options, and the reader that all three use. A verb is one or two words ("frames", "ad fill") and its arguments;
// each row says in which kind of file it may stand, how its arguments read, and what --help
// says of it. Scripts and replays share rows where they mean the same (network, ad answers,
// touches, store writes); where the two spell a thing differently (a script's "launch" starts
// the boot scene, a replay's names the scene) each has its own row. An option is a row whose
// words are its name ("--seed") and whose one argument, if any, is its value; where it says
// what a replay's line says (the seed, the level, the level table, the remote source, no
// network, no ad fill) it carries the same verb.
//
// Words read as text between blanks. A KEY (and a PATH or TEXT in a replay) that holds
// blanks, control bytes or nothing at all is written in double quotes with C escapes
// (\" \\ \t \n \r \xHH), so that every key the store can hold and every path read back to the
// same bytes; bytes from 0x80 up stand as they are (a UTF-8 name stays readable).

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace td {

enum class Dialect : uint8_t { Script = 1,
                               Replay = 2,
                               Option = 4 };

enum class Verb : uint8_t {
  // scripts and replays
  Network,
  AdAnswer,
  TouchDown,
  TouchMove,
  TouchUp,
  Launch,
  Frames,
  // scripts
  StoreSet,
  StoreGet,
  Seconds,
  Drag,
  Tap,
  AdFill,
  Remote,
  Inspect,
  Dump,
  Stats,
  Quit,
  WindowFocus,
  WindowMinimize,
  WindowRestore,
  WindowSize,
  KeyDown,
  KeyUp,
  // replays: what happened
  Store,
  AdFillSwitch,
  AdAutoClose,
  TouchCancel,
  Key,
  Window,
  Frame,
  Fetched,
  FetchFailed,
  End,
  KeyRelease,
  Focus,
  Minimize,
  PadTilt,
  // replays: the header
  Format,
  Version,
  Args,
  Levels,
  Seed,
  Level,
  RemoteSource,
  Saved,
  // options only
  Help,
  ShowVersion,
  Headless,
  RunFrames,
  Script,
  DataDir,
  Scene,
  Autoplay,
  Screenshot,
  At,
  CheckLevels,
  TroopLevel,
  Careless,
  Player,
  Chart,
  Record,
  Replay,
  InWindow,
  OpenSize,
};

enum class ArgKind : uint8_t {
  Key,    // one word, quoted when it must be
  Int32,  // a signed 32-bit integer
  Int,    // an int from `min` to `max`
  Count,  // a long of at least `min` (and at most `max`)
  Uint64,
  Hex64,
  Float,     // a finite float
  Seconds,   // a finite float of 0 or more
  Duration,  // a finite double from 0 to `max`
  OnOff,
  Choice,   // one of the words in `choices`, separated by '|' (letters in either case)
  Pairs,    // one or more KEY=VALUE words, to the end of the line
  Rest,     // the rest of the line as written (spaces kept), at least one character
  AnyRest,  // the rest of the line as written, maybe nothing
  Text,     // the rest of the line, or one quoted word that ends it
  Path,     // an option's value: one argument as it stands, not empty
};

struct VerbArg {
  ArgKind kind;
  const char* what;                                      // in a fault: "'x' is not <what>"
  long min = std::numeric_limits<long>::min();           // Int, Count
  const char* choices = nullptr;                         // Choice: "earn|close|fail"
  double max = std::numeric_limits<double>::infinity();  // Int, Count, Duration
};

struct VerbSpec {
  uint8_t dialects;  // Dialect bits
  Verb verb;
  const char* words;  // "ad fill"
  std::vector<VerbArg> args;
  const char* usage;  // "ad fill on|off", as a fault quotes it; an option's "--seed N"
  const char* help;   // scripts, options: what --help says (scripts: continuation lines after '\n'); null: unlisted
};

// Every row, in the order --help lists the script commands and the options.
const std::vector<VerbSpec>& VerbTable();
// The row of `dialect` whose words are `words` exactly ("ad fill", "--seed"); null when none.
const VerbSpec* FindVerb(Dialect dialect, std::string_view words);

struct VerbValue {
  std::string_view word;                                   // as written (a quoted KEY or TEXT: its bytes unescaped in `text`)
  std::string text;                                        // KEY, TEXT: the bytes; Rest: the line's rest
  int64_t integer = 0;                                     // Int32, Int, Count, Uint64 (as its bits), Hex64 (as its bits), Choice (index)
  uint64_t bits = 0;                                       // Uint64, Hex64
  double number = 0;                                       // Duration
  float real = 0;                                          // Float, Seconds
  bool on = false;                                         // OnOff
  std::vector<std::pair<std::string, std::string>> pairs;  // Pairs
};

struct VerbLine {
  const VerbSpec* spec = nullptr;  // nullptr: a blank line
  std::array<VerbValue, 3> args;
};

// One line of a file of `dialect`, comments already cut off. False with `fault` when it is no
// line of the table; true with a null spec for a blank line. `line` keeps its buffers between
// calls, so a reader of millions of lines allocates once.
bool ParseVerbLine(Dialect dialect, std::string_view text, VerbLine& line, std::string& fault);

// One argument of kind `arg.kind` (not one that takes the rest of a line), as a line's reader
// takes it: false when `word` is not one.
bool ReadVerbArg(const VerbArg& arg, std::string_view word, VerbValue& value);

// A line of `dialect` for `verb` with its arguments already written as words, ending in a
// newline: the verb's words come from the table, so that what a writer spells is what the
// reader takes. Every verb has one row in a dialect.
std::string VerbLineText(Dialect dialect, Verb verb, std::initializer_list<std::string_view> args = {});
// The word that argument `arg` of `verb`'s row (a Choice) reads as `index` ("close" for 1 of
// "earn|close|fail").
std::string_view ChoiceWord(Dialect dialect, Verb verb, size_t arg, size_t index);

// KEY words as a reader of the table takes them back: quoted only when they must be.
std::string QuoteWord(std::string_view word);
// A TEXT argument: as it is, or quoted when blanks at its ends, control bytes, a leading quote
// or nothing at all would not read back.
std::string QuoteText(std::string_view text);

// The script commands for --help, one a line (a command's further lines indented under it).
std::string ScriptHelp();

}  // namespace td
