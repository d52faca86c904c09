/*
 * Turns a line of text into a checked verb with typed arguments, and writes verbs back as text the
 * same reader accepts. One table of rows drives it: lookups built from that table pick the row by
 * dialect and leading words, a cursor cuts the line into words, and each word is then converted by
 * the kind its row states. The writing side takes a row's words from the same table and quotes
 * arguments just where the cursor would otherwise misread them. The table and lookups are built on
 * first use and stay constant afterwards, and the lookups point into the table. Parsed words are
 * views into the caller's line, so that text must outlive them.
 */
#include "app/Verbs.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

namespace td {

namespace {

constexpr uint8_t kScript = static_cast<uint8_t>(Dialect::Script);
constexpr uint8_t kReplay = static_cast<uint8_t>(Dialect::Replay);
// Dialects are bits, so one row can stand in two of them: 1 | 2 gives 3, and a row with this mask
// enters both the script and the replay lookup.
constexpr uint8_t kBoth = kScript | kReplay;
constexpr uint8_t kOption = static_cast<uint8_t>(Dialect::Option);
// Inclusive upper bound; it applies just to rows that pass it as their max.
constexpr double kMaxDuration = 1e9;

// The second string of an argument completes a fault message, so it has to read on after "is not",
// as in "'x' is not a 32-bit integer".
const VerbArg kKey{ArgKind::Key, "a key"};
const VerbArg kStoredValue{ArgKind::Int32, "a 32-bit integer"};
const VerbArg kPixels{ArgKind::Float, "a position in pixels"};
const VerbArg kOnOff{ArgKind::OnOff, "on or off"};
const VerbArg kFrameLength{ArgKind::Seconds, "a number of seconds (0 or more)"};
// Takes the rest of the line, so a path with spaces inside needs no quotes here.
const VerbArg kPath{ArgKind::Rest, "the PATH of an object"};
const VerbArg kFile{ArgKind::Path, "a file"};
// In the order of the game's keys (Input.h): a key's index is the Key.
const VerbArg kKeyName{ArgKind::Choice, "a key (escape, left, right, a, d, space, enter, f11, f, pad-left, pad-right, pad-a or pad-start)",
                       0, "f|escape|left|right|a|d|space|enter|f11|pad-left|pad-right|pad-a|pad-start"};
// The nullptr fills the choices field, which a number does not use, to reach max behind it. Both
// ends are inclusive: 1 and 16384 pass, 0 and 16385 are refused.
const VerbArg kWindowSide{ArgKind::Int, "a size in pixels (1 to 16384)", 1, nullptr, 16384};
// A crowd this large still runs, and no designer needs more to try a record.
constexpr double kMaxCheckTroopLevel = 1000;

}  // namespace

// Row order matters beyond help output: rows that share a first word are listed in this order when
// a fault names the possible forms. A new row needs at most three arguments, because VerbLine has
// three slots, and a kind that takes the rest of the line may stand only as the last argument.
const std::vector<VerbSpec>& VerbTable() {
  // A function-local static, so its rows keep their addresses and the lookups can hold plain
  // pointers to them.
  static const std::vector<VerbSpec> table = {
      {kScript, Verb::StoreSet, "store set", {kKey, kStoredValue}, "store set KEY VALUE", "write a stored integer"},
      {kScript, Verb::StoreGet, "store get", {kKey}, "store get KEY", "{\"store\":{\"KEY\":VALUE}}, null when never written"},
      {kScript, Verb::Launch, "launch", {}, "launch", "start the app: the boot scene, which loads the level scene"},
      {kScript, Verb::Frames, "frames", {{ArgKind::Count, "a whole number of frames", 0}}, "frames N", "advance N frames"},
      {kScript, Verb::Seconds, "seconds", {{ArgKind::Duration, "a number of seconds (0 to 1e9)", 0, nullptr, kMaxDuration}}, "seconds S", "advance S seconds of 60 frames"},
      {kBoth, Verb::TouchDown, "touch down", {kPixels, kPixels}, "touch down X Y", "touch 0 in window pixels (the window is 720 x 1280 unless resized)"},
      {kBoth, Verb::TouchMove, "touch move", {kPixels, kPixels}, "touch move X Y", "touch 0 moves"},
      {kScript, Verb::TouchUp, "touch up", {}, "touch up", "touch 0 lifts where it is"},
      {kScript, Verb::Drag, "drag", {{ArgKind::Float, "a movement in pixels"}, {ArgKind::Float, "a movement in pixels"}, {ArgKind::Count, "a whole number of frames (at least 1)", 1}}, "drag DX DY FRAMES", "down at 360,400 of the layout, DX,DY window pixels in equal moves over\nFRAMES frames, then up"},
      {kScript, Verb::Tap, "tap", {kPath}, "tap PATH", "press the button at PATH as a finger would\n{\"tap\":{\"path\":P,\"pressed\":bool}}"},
      {kBoth, Verb::Network, "network", {kOnOff}, "network on|off", "reachability"},
      {kScript, Verb::AdFill, "ad fill", {kOnOff}, "ad fill on|off", "whether the simulated ad network fills requests"},
      {kBoth, Verb::AdAnswer, "ad", {{ArgKind::Choice, "earn, close or fail", 0, "earn|close|fail"}}, "ad earn|close|fail",
       "answer the ad on screen (in a script an ad stays up until answered;\n"
       "it holds the game: frames go on, the game's time stands still)\n"
       "{\"ad\":{\"answered\":bool,\"kind\":\"interstitial\"|\"rewarded\"|null}}"},
      {kScript, Verb::Remote, "remote", {{ArgKind::Pairs, "KEY=VALUE"}}, "remote KEY=VALUE ...", "what remote fetches return from now on"},
      {kScript, Verb::Inspect, "inspect", {kPath}, "inspect PATH", "{\"inspect\":{\"path\",\"found\",\"active\",\"position\",\"euler\",\n\"children\",\"components\":[{\"type\",\"enabled\"}],\"text\"}}"},
      {kScript, Verb::Dump, "dump", {}, "dump",
       "frame: the app's frames; time: the game's seconds\n"
       "{\"dump\":{\"frame\",\"time\",\"timeScale\",\"scene\",\"store\",\"troops\",\n\"origin\",\"ads\":{...},\"vibrations\"}}"},
      {kScript, Verb::Stats, "stats", {}, "stats",
       "wall time of each frame's work since the last stats (or the start)\n"
       "{\"stats\":{\"frames\":N,\"meanMs\",\"p95Ms\",\"maxMs\",\"updateMs\"}}\n"
       "in a window also \"renderMs\" (our renderer's submit) and \"gpuMs\"\n"
       "(the GL's draw calls and the wait for it)"},
      {kScript, Verb::Quit, "quit", {}, "quit", "close the app (the store is committed)"},
      {kScript, Verb::WindowFocus, "window focus", {kOnOff}, "window focus on|off", "the window gains or loses the focus (losing it pauses a run)"},
      {kScript, Verb::WindowMinimize, "window minimize", {}, "window minimize", "the window is minimised (a run pauses)"},
      {kScript, Verb::WindowRestore, "window restore", {}, "window restore", "the minimised window comes back"},
      {kScript, Verb::WindowSize, "window size", {kWindowSide, kWindowSide}, "window size W H", "the window's size in pixels; the layout stays a 9:16 column"},
      {kScript, Verb::KeyDown, "key down", {kKeyName}, "key down NAME", "a key goes down: escape, left, right, a, d, space, enter, f11, f,\npad-left, pad-right, pad-a, pad-start (a controller's)"},
      {kScript, Verb::KeyUp, "key up", {kKeyName}, "key up NAME", "the key goes up"},

      {kReplay, Verb::Format, "troopdash-replay", {{ArgKind::Int, "a format number"}}, "troopdash-replay FORMAT", nullptr},
      {kReplay, Verb::Version, "version", {{ArgKind::Key, "a version"}}, "version VERSION", nullptr},
      {kReplay, Verb::Args, "args", {{ArgKind::AnyRest, "the command line"}}, "args ARGUMENTS", nullptr},
      {kReplay, Verb::Levels, "levels", {{ArgKind::Hex64, "a hash"}, {ArgKind::Text, "a path"}}, "levels HASH PATH", nullptr},
      {kReplay, Verb::Seed, "seed", {{ArgKind::Uint64, "a seed"}}, "seed N", nullptr},
      {kReplay, Verb::Level, "level", {{ArgKind::Int, "a level record"}}, "level N", nullptr},
      {kReplay, Verb::RemoteSource, "remote-source", {{ArgKind::Text, "a source"}}, "remote-source URL|FILE", nullptr},
      {kReplay, Verb::Saved, "saved", {kKey, kStoredValue}, "saved KEY VALUE", nullptr},
      {kReplay, Verb::Store, "store", {kKey, kStoredValue}, "store KEY VALUE", nullptr},
      {kReplay, Verb::AdFillSwitch, "ad-fill", {kOnOff}, "ad-fill on|off", nullptr},
      {kReplay, Verb::AdAutoClose, "ad-autoclose", {kOnOff}, "ad-autoclose on|off", nullptr},
      {kReplay, Verb::Launch, "launch", {{ArgKind::Int, "a scene index", 0}}, "launch SCENE", nullptr},
      {kReplay, Verb::TouchUp, "touch up", {kPixels, kPixels}, "touch up X Y", nullptr},
      {kReplay, Verb::TouchCancel, "touch cancel", {}, "touch cancel", nullptr},
      {kReplay, Verb::Key, "key", {kKeyName}, "key NAME", nullptr},
      {kReplay, Verb::KeyRelease, "key-up", {kKeyName}, "key-up NAME", nullptr},
      {kReplay, Verb::Focus, "focus", {kOnOff}, "focus on|off", nullptr},
      {kReplay, Verb::Minimize, "minimize", {kOnOff}, "minimize on|off", nullptr},
      {kReplay, Verb::PadTilt, "pad-x", {{ArgKind::Float, "a tilt from -1 to 1"}}, "pad-x TILT", nullptr},
      {kReplay, Verb::Window, "window", {kPixels, kPixels}, "window W H", nullptr},
      {kReplay, Verb::Frame, "frame", {kFrameLength}, "frame SECONDS", nullptr},
      {kReplay, Verb::Frames, "frames", {{ArgKind::Count, "a whole number of frames (at least 1)", 1}, kFrameLength}, "frames N SECONDS", nullptr},
      {kReplay, Verb::Fetched, "fetched", {{ArgKind::Rest, "the fetched values"}}, "fetched {JSON}", nullptr},
      {kReplay, Verb::FetchFailed, "fetch-failed", {{ArgKind::Text, "a fault"}}, "fetch-failed FAULT", nullptr},
      {kReplay, Verb::End, "end", {{ArgKind::Rest, "the final dump"}}, "end {\"dump\":...}", nullptr},

      {kOption, Verb::Help, "--help", {}, "--help", "show this help and exit (also -h)"},
      {kOption, Verb::ShowVersion, "--version", {}, "--version", "print the game's version and exit"},
      {kOption, Verb::Headless, "--headless", {}, "--headless", "no window and no audio: exactly 60 frames per second of game time, as fast as possible"},
      {kOption, Verb::RunFrames, "--frames", {{ArgKind::Count, "a whole number of frames", 0}}, "--frames N", "run N frames, then exit (headless: default 60 without --script)"},
      {kOption, Verb::Script, "--script", {kFile}, "--script FILE", "run a scenario script headless and print its reports as JSON lines (see below)"},
      {kOption, Verb::DataDir, "--data-dir", {kFile}, "--data-dir DIR", "folder of the save file (default: $XDG_DATA_HOME/troopdash or ~/.local/share/troopdash)"},
      {kOption, Verb::RemoteSource, "--remote-config", {kFile}, "--remote-config URL|FILE", "where the remote settings come from (default: data/remote-config.json)"},
      {kOption, Verb::Network, "--offline", {}, "--offline", "behave as if the device had no network"},
      {kOption, Verb::Seed, "--seed", {{ArgKind::Uint64, "a whole number"}}, "--seed N", "seed of the random source, to repeat a run exactly"},
      {kOption, Verb::Scene, "--scene", {kFile}, "--scene NAME", "start the named content scene (e.g. sandbox) instead of the boot scene"},
      {kOption, Verb::AdFill, "--no-ad-fill", {}, "--no-ad-fill", "the simulated ad network fills no request (no ad is ever ready)"},
      {kOption, Verb::Levels, "--levels", {kFile}, "--levels FILE", "the level table to play (default: data/levels.json)"},
      {kOption, Verb::Level, "--level", {{ArgKind::Int, "a level index (0 or more)", 0, nullptr, 1000000}}, "--level N", "open level record N, for designers (also forces the stored troop colour)"},
      {kOption, Verb::Autoplay, "--autoplay", {}, "--autoplay",
       "a bot plays the whole loop (start, steer, finish or fail, next level), headless; with --frames N it stops after N "
       "frames, else after 3 runs; with --screenshot, in the picture"},
      {kOption, Verb::Screenshot, "--screenshot", {kFile}, "--screenshot FILE.png",
       "window mode: save a picture of the screen and exit (without a display, renders offscreen); with --script, the "
       "picture is taken while the script plays"},
      {kOption, Verb::At, "--at", {{ArgKind::Duration, "a number of seconds"}}, "--at SECONDS", "when to take the screenshot, in seconds of 60 frames each (default 2, at most 86400)"},
      {kOption, Verb::CheckLevels, "--check-levels", {}, "--check-levels",
       "the bot plays every record of the level table headless, as a new player (fresh save, coins spent on upgrades, "
       "three tries a record); one JSON line a record on stdout, progress on stderr; exit 0 when every record is won, 1 "
       "otherwise"},
      {kOption, Verb::TroopLevel, "--troop-level", {{ArgKind::Int, "a troop level from 1 to 1000", 1, nullptr, kMaxCheckTroopLevel}}, "--troop-level K", "with --check-levels: every record once at troop level K, without upgrades"},
      {kOption, Verb::Careless, "--careless", {}, "--careless", "with --check-levels: the bot neither steers nor buys upgrades"},
      {kOption, Verb::Player, "--player", {kFile}, "--player P[,P...]",
       "with --check-levels: who plays, expert (the default), average, novice or greedy; several, comma-separated, play "
       "one after the other"},
      {kOption, Verb::Chart, "--chart", {kFile}, "--chart FILE.svg", "with --check-levels: also draw troops at the finish and run length per record, the players side by side"},
      {kOption, Verb::Record, "--record", {kFile}, "--record FILE", "write the session down as a replay file (window sessions always go to last.replay in the data folder too)"},
      {kOption, Verb::Replay, "--replay", {kFile}, "--replay FILE",
       "play a replay file back headless and print the final dump; exit 1 when it ends otherwise than recorded, 2 when "
       "another version of the game or another level table made it"},
      {kOption, Verb::InWindow, "--window", {}, "--window",
       "with --replay or --autoplay: play in a window, on the clock;\n"
       "with --script: the script plays in a window on the screen (720x1280 unless --size)"},
      {kOption, Verb::OpenSize, "--size", {kFile}, "--size WxH",
       "the window's size in pixels when it opens, e.g. 1280x720 (default: 9:16 fitted to the display; "
       "screenshots 720x1280)"},
  };
  return table;
}

namespace {

// A carriage return counts as blank, so a line that ends in CR LF reads like one that ends in LF
// once the newline is cut off. The newline itself is not a blank.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// With no space, find gives npos and substr returns the whole text, so a one-word verb is its own
// first word.
std::string_view First(std::string_view words) { return words.substr(0, words.find(' ')); }
// Empty for a one-word verb; ParseVerbLine uses that to tell "ad" from "ad fill".
std::string_view Second(std::string_view words) {
  const size_t space = words.find(' ');
  return space == std::string_view::npos ? std::string_view{} : words.substr(space + 1);
}

// Rows by dialect and first word, built once.
using Index = std::unordered_map<std::string_view, std::vector<const VerbSpec*>>;
// The keys are views of the rows' string literals and the values point into the static table, so
// nothing is copied. Each list holds its rows in table order.
const Index& IndexOf(Dialect dialect) {
  static const auto build = [](uint8_t bit) {
    Index index;
    for (const VerbSpec& spec : VerbTable())
      if (spec.dialects & bit) index[First(spec.words)].push_back(&spec);
    return index;
  };
  // All three are built together on the first call, whichever dialect is asked for.
  static const Index script = build(kScript), replay = build(kReplay), option = build(kOption);
  return dialect == Dialect::Script ? script : dialect == Dialect::Replay ? replay
                                                                          : option;
}

// A reading position in a line it does not own. Apart from Peek, which puts the position back,
// methods only move forward, and the views they return point into the original text.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (at_ < text_.size() && Blank(text_[at_])) ++at_;
  }
  // Not const: it steps over blanks first, so a line with nothing but trailing blanks left counts
  // as ended.
  bool AtEnd() {
    SkipBlanks();
    return at_ >= text_.size();
  }
  // The next word as it stands, up to a blank.
  std::string_view Word() {
    SkipBlanks();
    // At the end of the text the loop does not run and the word is empty, which ReadRest takes as
    // its sign to stop.
    const size_t start = at_;
    while (at_ < text_.size() && !Blank(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }
  std::string_view Peek() {
    // Saves the position before blanks are skipped, so a following Word or Rest starts exactly
    // where it would have without the look ahead.
    const size_t keep = at_;
    const std::string_view word = Word();
    at_ = keep;
    return word;
  }
  // A word that may be quoted: its bytes in `out`. False with `fault` on a bad quote.
  bool QuotableWord(std::string_view& written, std::string& out, std::string& fault) {
    SkipBlanks();
    out.clear();
    // Only a quote at the very start opens the quoted form; in a word such as a"b it is an
    // ordinary byte.
    if (at_ >= text_.size() || text_[at_] != '"') {
      written = Word();
      out.assign(written);
      return true;
    }
    // `start` stays on the opening quote while the position moves past it, so that `written` later
    // includes both quotes.
    const size_t start = at_++;
    while (true) {
      // The comma expression stores the message and returns false in one statement; the same form
      // is used for faults throughout.
      if (at_ >= text_.size()) return fault = "a quote that is never closed", false;
      const char c = text_[at_++];
      if (c == '"') break;
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last byte has nothing to escape, so the quote cannot have been closed.
      if (at_ >= text_.size()) return fault = "a quote that is never closed", false;
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'x': {
          unsigned value = 0;
          const char* first = text_.data() + at_;
          // The length is tested before from_chars gets its two-byte range, which keeps the read
          // inside the text.
          const auto [ptr, ec] = at_ + 2 <= text_.size() ? std::from_chars(first, first + 2, value, 16)
                                                         : std::from_chars_result{first, std::errc::invalid_argument};
          // Both digits must be used up. For \x1f the value is 31 and ptr is first + 2; for \x1g
          // parsing stops after one digit, so ptr is first + 1 and the word is refused.
          if (ec != std::errc() || ptr != first + 2) return fault = "\\x needs two hex digits", false;
          out += static_cast<char>(value);
          at_ += 2;
          break;
        }
        default: return fault = std::string("unknown escape \\") + e, false;
      }
    }
    written = text_.substr(start, at_ - start);
    // Without this check, "a"b would read as the word a followed by a separate word b.
    if (at_ < text_.size() && !Blank(text_[at_])) return fault = "a quoted word must end where its quote closes", false;
    return true;
  }
  // The rest of the line, its blanks at both ends cut off.
  std::string_view Rest() {
    // Blanks inside the rest are kept. The position ends up at the end of the text, so AtEnd is
    // true afterwards.
    SkipBlanks();
    std::string_view rest = text_.substr(at_);
    while (!rest.empty() && Blank(rest.back())) rest.remove_suffix(1);
    at_ = text_.size();
    return rest;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// Accepts the text only if the number uses all of it: "12x" leaves ptr before the end, and a value
// too large for T sets an error code. from_chars skips no blanks, takes no plus sign or 0x prefix,
// and ignores the locale.
template <class T>
bool Whole(std::string_view text, T& out, int base = 10) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out, base);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// As Whole, for floating point. The isfinite test is needed because from_chars reads "inf" and
// "nan" as valid numbers.
template <class T>
bool Finite(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(out);
}

// Equal but for the case of ASCII letters ("Right" is "right").
bool SameLetters(std::string_view a, std::string_view b) {
  // Comparing sizes first lets the loop index both views, and keeps "f" from matching the start of
  // "f11".
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Kinds that ReadRest handles instead of ReadVerbArg. ParseVerbLine asks this of a row's last
// argument alone.
bool IsRest(ArgKind kind) {
  return kind == ArgKind::Rest || kind == ArgKind::AnyRest || kind == ArgKind::Text || kind == ArgKind::Pairs;
}

std::string Expected(const VerbSpec& spec) { return std::string("expected '") + spec.usage + "'"; }

}  // namespace

// The index narrows the search to rows with the same first word, then the full words must match.
// "ad fill" in a script looks under "ad" and passes over the row that is just "ad"; "touch" alone
// finds a list but no row.
const VerbSpec* FindVerb(Dialect dialect, std::string_view words) {
  const Index& index = IndexOf(dialect);
  const auto found = index.find(First(words));
  if (found == index.end()) return nullptr;
  for (const VerbSpec* row : found->second)
    if (row->words == words) return row;
  return nullptr;
}

namespace {

// Finds a row by verb rather than by words. The dialect matters, since one verb can have different
// rows: TouchUp takes no arguments in a script and two in a replay.
const VerbSpec& RowOf(Dialect dialect, Verb verb) {
  static const auto build = [](uint8_t bit) {
    std::unordered_map<Verb, const VerbSpec*> rows;
    for (const VerbSpec& spec : VerbTable())
      if (spec.dialects & bit) rows.emplace(spec.verb, &spec);
    return rows;
  };
  static const std::unordered_map<Verb, const VerbSpec*> script = build(kScript), replay = build(kReplay), option = build(kOption);
  const auto& rows = dialect == Dialect::Script ? script : dialect == Dialect::Replay ? replay
                                                                                      : option;
  // at() throws std::out_of_range when the dialect has no row for the verb, so callers must pass a
  // verb that belongs to it.
  return *rows.at(verb);
}

}  // namespace

// Neither the number of arguments nor their form is checked, so the caller quotes them beforehand
// with QuoteWord or QuoteText. Seed with "7" in a replay gives "seed 7" and a newline.
std::string VerbLineText(Dialect dialect, Verb verb, std::initializer_list<std::string_view> args) {
  std::string line = RowOf(dialect, verb).words;
  for (const std::string_view arg : args) (line += ' ') += arg;
  return line += '\n';
}

std::string_view ChoiceWord(Dialect dialect, Verb verb, size_t arg, size_t index) {
  // The argument must be a Choice, because other kinds leave choices null and a string_view cannot
  // be made from that. at() throws if the row has no such argument.
  std::string_view choices = RowOf(dialect, verb).args.at(arg).choices;
  // Each step drops one word and its bar: index 1 of "earn|close|fail" leaves "close|fail", whose
  // first word is "close". On the last word find gives npos, npos + 1 wraps to 0 and nothing is
  // removed, so a larger index still returns the last word.
  for (; index > 0; --index) choices.remove_prefix(choices.find('|') + 1);
  return choices.substr(0, choices.find('|'));
}

// Fills `word` and the field that belongs to the kind; the other fields keep whatever an earlier
// line left in them, so read only the one the row's kind calls for.
bool ReadVerbArg(const VerbArg& arg, std::string_view w, VerbValue& v) {
  v.word = w;
  switch (arg.kind) {
    // Any word is a key. Its unescaped bytes are not set here: ParseVerbLine has already put them
    // in `text` through QuotableWord.
    case ArgKind::Key: return true;
    // The type itself sets the range: 2147483648 does not fit, so Whole refuses it.
    case ArgKind::Int32: {
      int32_t value = 0;
      return Whole(w, value) && (v.integer = value, true);
    }
    case ArgKind::Int: {
      int value = 0;
      return Whole(w, value) && value >= arg.min && value <= arg.max && (v.integer = value, true);
    }
    case ArgKind::Count: {
      long value = 0;
      // The value is compared as a double because max is one, with infinity standing for no upper
      // limit.
      return Whole(w, value) && value >= arg.min && static_cast<double>(value) <= arg.max && (v.integer = value, true);
    }
    case ArgKind::Uint64: return Whole(w, v.bits);
    // Digits without a 0x prefix, in either case; a value beyond 64 bits is refused.
    case ArgKind::Hex64: return Whole(w, v.bits, 16);
    case ArgKind::Float: return Finite(w, v.real);
    case ArgKind::Seconds: return Finite(w, v.real) && v.real >= 0;
    case ArgKind::Duration: return Finite(w, v.number) && v.number >= 0 && v.number <= arg.max;
    // The word is taken whole, blanks included, and copied to `text`, so it does not depend on the
    // caller's buffer.
    case ArgKind::Path: return v.text.assign(w), !w.empty();
    // Exact lower case is required here, unlike the words of a Choice.
    case ArgKind::OnOff:
      if (w != "on" && w != "off") return false;
      v.on = w == "on";
      return true;
    case ArgKind::Choice: {
      std::string_view choices = arg.choices;
      // Walks the list one word at a time, counting. "Close" against "earn|close|fail" misses at
      // index 0 and matches at 1. The result is the position in the list, so reordering a choices
      // string changes the numbers its users receive.
      for (int index = 0;; ++index) {
        const size_t bar = choices.find('|');
        if (SameLetters(choices.substr(0, bar), w)) return v.integer = index, true;
        if (bar == std::string_view::npos) return false;
        choices.remove_prefix(bar + 1);
      }
    }
    // These accept anything because ReadRest does the checking for them.
    case ArgKind::Pairs:
    case ArgKind::Rest:
    case ArgKind::AnyRest:
    case ArgKind::Text: return true;
  }
  return false;
}

namespace {

// The last argument of a row that takes the rest of the line.
bool ReadRest(const VerbSpec& spec, const VerbArg& arg, Cursor& cursor, VerbValue& v, std::string& fault) {
  const std::string_view name = spec.words;
  if (arg.kind == ArgKind::Pairs) {
    // The caller reuses the same VerbLine, so pairs from an earlier line have to go first.
    v.pairs.clear();
    for (std::string_view word = cursor.Word(); !word.empty(); word = cursor.Word()) {
      // Splits at the first equals sign, so a=b=c becomes key "a" with value "b=c". An empty key
      // or an empty value is refused; repeated keys are all kept, in order.
      const size_t eq = word.find('=');
      if (eq == std::string_view::npos || eq == 0 || eq + 1 == word.size())
        return fault = std::string(name) + ": '" + std::string(word) + "' is not " + arg.what, false;
      v.pairs.emplace_back(std::string(word.substr(0, eq)), std::string(word.substr(eq + 1)));
    }
    if (v.pairs.empty()) return fault = std::string(name) + " needs at least one " + arg.what, false;
    return true;
  }
  // AtEnd comes first because front() on the empty word that Peek returns at the end would be
  // undefined.
  if (arg.kind == ArgKind::Text && !cursor.AtEnd() && cursor.Peek().front() == '"') {
    std::string why;
    if (!cursor.QuotableWord(v.word, v.text, why)) return fault = std::string(name) + ": " + why, false;
    // A quoted text is the whole argument, so anything but blanks after it is a fault.
    if (!cursor.AtEnd()) return fault = Expected(spec) + " (nothing after the quoted " + arg.what + ")", false;
    return true;
  }
  v.word = cursor.Rest();
  v.text.assign(v.word);
  // Only Rest insists on content; AnyRest and an unquoted Text may be empty.
  if (arg.kind == ArgKind::Rest && v.word.empty()) return fault = std::string(name) + " needs " + arg.what, false;
  return true;
}

}  // namespace

// Works in three steps: choose the row, cut the line into words, convert the words. On failure
// some of line.args may already be overwritten, but line.spec is still null.
bool ParseVerbLine(Dialect dialect, std::string_view text, VerbLine& line, std::string& fault) {
  fault.clear();
  // Set again only at the very end, so neither a blank line nor a failed one can leave the
  // previous line's row behind.
  line.spec = nullptr;
  Cursor cursor(text);
  if (cursor.AtEnd()) return true;
  const std::string_view first = cursor.Word();
  const Index& index = IndexOf(dialect);
  const auto found = index.find(first);
  if (found == index.end()) {
    fault = (dialect == Dialect::Script ? "unknown command '" : "unknown line '") + std::string(first) + "'";
    return false;
  }
  // Only peeked at, since it may be the first argument rather than part of the verb.
  const std::string_view second = cursor.Peek();
  const VerbSpec* spec = nullptr;
  // Two-word rows are tried before one-word ones. In a script "ad fill on" takes the row "ad
  // fill", while "ad earn" matches no second word and falls back to "ad" with "earn" left as its
  // argument.
  for (const VerbSpec* row : found->second)
    if (!Second(row->words).empty() && Second(row->words) == second) spec = row;
  if (spec) {
    cursor.Word();
  } else {
    for (const VerbSpec* row : found->second)
      if (Second(row->words).empty()) spec = row;
  }
  // Reached when the first word exists only in two-word rows. "touch" alone in a script lists the
  // forms: 'touch down X Y' or 'touch move X Y' or 'touch up'.
  if (!spec) {
    fault = "expected ";
    for (size_t i = 0; i < found->second.size(); ++i)
      fault += std::string(i == 0 ? "'" : " or '") + found->second[i]->usage + "'";
    return false;
  }

  const auto& args = spec->args;
  const bool takesRest = !args.empty() && IsRest(args.back().kind);
  // Arguments read as single words. "levels HASH PATH" has two arguments of which the last is
  // Text, so this is 1 and the path goes into slot 1.
  const size_t words = args.size() - (takesRest ? 1 : 0);
  // Splitting comes before converting, so that a missing or surplus argument is reported with the
  // usage line and not as a bad value in some other argument.
  for (size_t i = 0; i < words; ++i) {
    VerbValue& v = line.args[i];
    if (cursor.AtEnd()) return fault = Expected(*spec), false;
    // Only keys may be quoted among the single words; for other kinds a quote is part of the word
    // and the conversion judges it.
    if (args[i].kind == ArgKind::Key) {
      std::string why;
      if (!cursor.QuotableWord(v.word, v.text, why)) return fault = std::string(spec->words) + ": " + why, false;
    } else {
      v.word = cursor.Word();
    }
  }
  if (takesRest) {
    if (!ReadRest(*spec, args.back(), cursor, line.args[words], fault)) return false;
  } else if (!cursor.AtEnd()) {
    // Covers surplus words. With a rest-taking argument there can be none, as ReadRest consumes
    // the line or fails.
    return fault = Expected(*spec), false;
  }
  for (size_t i = 0; i < words; ++i) {
    if (!ReadVerbArg(args[i], line.args[i].word, line.args[i])) {
      fault = std::string(spec->words) + ": '" + std::string(line.args[i].word) + "' is not " + args[i].what + " (" + Expected(*spec) + ")";
      return false;
    }
  }
  line.spec = spec;
  return true;
}

namespace {

// Takes an unsigned char so that bytes from 0x80 up compare as large values and do not count as
// control bytes.
bool Control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The escapes mirror those QuotableWord undoes, so the two must change together or written lines
// no longer read back to the same bytes.
std::string Quoted(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (Control(static_cast<unsigned char>(c))) {
          // Room for the backslash, the x, two digits and the closing null: byte 1 becomes \x01.
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace

std::string QuoteWord(std::string_view word) {
  // An empty word would vanish between blanks, and a leading quote would be taken as the start of
  // a quoted word. A quote further in is harmless.
  bool plain = !word.empty() && word.front() != '"';
  // The space is tested separately because it lies just above the control range; tab and the other
  // blanks are control bytes already.
  for (const char c : word) plain = plain && c != ' ' && !Control(static_cast<unsigned char>(c));
  return plain ? std::string(word) : Quoted(word);
}

std::string QuoteText(std::string_view text) {
  // Spaces inside may stay, since the reader takes the whole rest of the line, but it trims both
  // ends, so blanks there need quotes. The empty test must come first to guard front() and back().
  bool plain = !text.empty() && text.front() != '"' && !Blank(text.front()) && !Blank(text.back());
  for (const char c : text) plain = plain && !Control(static_cast<unsigned char>(c));
  return plain ? std::string(text) : Quoted(text);
}

std::string ScriptHelp() {
  constexpr size_t kColumn = 29;
  std::string text;
  for (const VerbSpec& spec : VerbTable()) {
    // Rows shared with replays pass the mask test and are listed; replay-only and option rows are
    // skipped.
    if (!(spec.dialects & kScript) || !spec.help) continue;
    std::string left = std::string("  ") + spec.usage;
    // Pads to the help column but leaves at least one space. "  quit" grows from 6 characters to
    // 29, while a left part of 29 becomes 30 and pushes its first help line one column to the
    // right.
    left.resize(std::max(left.size() + 1, kColumn), ' ');
    std::string_view help = spec.help;
    for (bool firstLine = true; !help.empty(); firstLine = false) {
      const size_t newline = help.find('\n');
      // Only the first line carries the usage; later ones start with blanks up to the help column.
      text += (firstLine ? left : std::string(kColumn, ' ')) + std::string(help.substr(0, newline)) + "\n";
      help = newline == std::string_view::npos ? std::string_view{} : help.substr(newline + 1);
    }
  }
  return text;
}

}  // namespace td
