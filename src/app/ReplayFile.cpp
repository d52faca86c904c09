/*
 * Translates between a recorded session and the lines of a replay file, in both directions. The
 * Format functions build text through the verb table, and ReadReplay takes the same lines apart:
 * it splits the text, lets ParseVerbLine read the words, and ParseLine sorts the result into the
 * header, a step, a fetch or the end dump. Steps reach the caller's sink one at a time and one
 * step late, because the fetch lines below a frame still belong to it. What a Format function
 * writes and what its Parse counterpart expects must change together.
 */
#include "app/ReplayFile.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <fstream>
#include <istream>

#include "app/Verbs.h"
#include "platform/json/JsonText.h"
#include "platform/http/HttpFetcher.h"

namespace td {

namespace {

// Shortest text that reads back to the same float.
std::string Exact(float value) {
  // Without a precision, to_chars picks the shortest form that round-trips and ignores the locale:
  // 1/60 as a float becomes 0.016666668. The buffer has room for any float in this form, so the
  // error code is not looked at.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

const char* OnOff(bool on) { return on ? "on" : "off"; }

// In the order of the ad row's choices.
constexpr AdAnswer kAnswers[] = {AdAnswer::Earn, AdAnswer::Close, AdAnswer::Fail};

// Each line as the verb table spells it.
std::string Line(Verb verb, std::initializer_list<std::string_view> args = {}) {
  // Both the writing and the reading side name the Replay dialect, so a word changed in its table
  // changes for both.
  return VerbLineText(Dialect::Replay, verb, args);
}

std::string FormatInput(const InputEvent& e) {
  const std::string x = Exact(e.value.x), y = Exact(e.value.y);
  switch (e.type) {
    case InputEvent::Type::Down: return Line(Verb::TouchDown, {x, y});
    case InputEvent::Type::Move: return Line(Verb::TouchMove, {x, y});
    case InputEvent::Type::Up: return Line(Verb::TouchUp, {x, y});
    case InputEvent::Type::Cancel: return Line(Verb::TouchCancel);
    case InputEvent::Type::Key: return Line(Verb::Key, {KeyName(e.key)});
    case InputEvent::Type::KeyUp: return Line(Verb::KeyRelease, {KeyName(e.key)});
    // Focus and Minimize carry their state in value.x: zero is off, anything else on.
    // ParseInputLine gives back exactly 0 or 1.
    case InputEvent::Type::Focus: return Line(Verb::Focus, {OnOff(e.value.x != 0)});
    case InputEvent::Type::Minimize: return Line(Verb::Minimize, {OnOff(e.value.x != 0)});
    case InputEvent::Type::PadAxis: return Line(Verb::PadTilt, {x});
    case InputEvent::Type::WindowSize: return Line(Verb::Window, {x, y});
  }
  return {};
}

std::string FormatFetch(const RemoteConfig::Outcome& fetch) {
  // A failed fetch keeps only its reason, quoted so that the text stays one argument.
  if (!fetch.ok) return Line(Verb::FetchFailed, {QuoteText(fetch.fault)});
  JsonValue values = JsonValue::Object();
  for (const auto& [key, value] : fetch.values) {
    // A value that is neither a bool nor a double has to be a string, since std::get throws on any
    // other type. A new kind of setting needs its own branch here.
    if (const bool* b = std::get_if<bool>(&value))
      values.Set(key, JsonValue::Bool(*b));
    else if (const double* d = std::get_if<double>(&value))
      values.Set(key, JsonValue::Float(*d));
    else
      values.Set(key, JsonValue::String(std::get<std::string>(value)));
  }
  return Line(Verb::Fetched, {WriteJson(values)});
}

// One line of the file: a header line into `h`, a step into `step` (true in `isStep`), or a fetch
// for the frame above into `fetch` (true in `isFetch`).
struct LineOut {
  bool isStep = false;
  bool isFetch = false;
  RemoteConfig::Outcome fetch;
};

// The lines before the first step; false with a fault for a format this game does not read.
bool ParseHeaderLine(const VerbLine& l, ReplayHeader& h, std::string& fault) {
  const auto& a = l.args;
  switch (l.spec->verb) {
    case Verb::Format:
      // The comma operator sets the fault and then yields false, so one statement both explains
      // and refuses. The other parsers here do the same.
      if (a[0].integer != kReplayFormat) return fault = "format " + std::string(a[0].word) + " is not one this game reads", false;
      return true;
    case Verb::Version: h.version = a[0].text; return true;
    case Verb::Args: h.args = a[0].text; return true;
    case Verb::RemoteSource: h.remoteSource = a[0].text; return true;
    case Verb::Levels:
      // The hash comes first and the path second, as FormatReplayHeader writes them.
      h.levelsHash = a[0].bits;
      h.levelsPath = a[1].text;
      return true;
    case Verb::Seed: h.seed = a[0].bits; return true;
    case Verb::Level: h.level = static_cast<int>(a[0].integer); return true;
    // Saved values are appended in file order and nothing clears the list, so the header passed in
    // should start out empty.
    case Verb::Saved: h.saved.emplace_back(a[0].text, static_cast<int32_t>(a[1].integer)); return true;
    default: return false;  // ParseLine sends only the header's verbs here
  }
}

// A touch, key, window or pad line as the input event it recorded.
bool ParseInputLine(const VerbLine& l, InputEvent& input, std::string& fault) {
  const auto& a = l.args;
  switch (l.spec->verb) {
    case Verb::TouchDown:
    case Verb::TouchMove:
    case Verb::TouchUp:
    case Verb::Window:
      // The four verbs share one branch because their lines have the same shape, two numbers; only
      // the event type differs.
      input.type = l.spec->verb == Verb::TouchDown   ? InputEvent::Type::Down
                   : l.spec->verb == Verb::TouchMove ? InputEvent::Type::Move
                   : l.spec->verb == Verb::TouchUp   ? InputEvent::Type::Up
                                                     : InputEvent::Type::WindowSize;
      input.value = {a[0].real, a[1].real};
      return true;
    case Verb::TouchCancel: input.type = InputEvent::Type::Cancel; return true;
    case Verb::Key:
    case Verb::KeyRelease:
      input.type = l.spec->verb == Verb::Key ? InputEvent::Type::Key : InputEvent::Type::KeyUp;
      input.key = static_cast<Key>(a[0].integer);
      return true;
    case Verb::Focus:
    case Verb::Minimize:
      input.type = l.spec->verb == Verb::Focus ? InputEvent::Type::Focus : InputEvent::Type::Minimize;
      input.value = {a[0].on ? 1.0f : 0.0f, 0};
      return true;
    case Verb::PadTilt:
      // Both ends are allowed: 1 passes, while 1.01 is refused and quoted as it was written.
      if (a[0].real < -1 || a[0].real > 1) return fault = "pad-x: '" + std::string(a[0].word) + "' is not a tilt from -1 to 1", false;
      input.type = InputEvent::Type::PadAxis;
      input.value = {a[0].real, 0};
      return true;
    default: return false;  // ParseLine sends only the input verbs here
  }
}

// A step that is not an input: what the device, the store or the ad network did, a launch, frames.
// The step's type, or nothing for a verb that is not one of these.
std::optional<ReplayStep::Type> ParseWorldLine(const VerbLine& l, ReplayStep& step) {
  const auto& a = l.args;
  switch (l.spec->verb) {
    case Verb::Store:
      step.key = a[0].text;
      step.value = static_cast<int32_t>(a[1].integer);
      return ReplayStep::Type::Store;
    case Verb::Network: step.on = a[0].on; return ReplayStep::Type::Network;
    case Verb::AdFillSwitch: step.on = a[0].on; return ReplayStep::Type::AdFill;
    case Verb::AdAutoClose: step.on = a[0].on; return ReplayStep::Type::AdAutoClose;
    // The number is the place of the word among the ad row's choices, so 0 gives Earn and 2 gives
    // Fail. It is used as an index unchecked, so the row may not have more choices than kAnswers
    // has entries.
    case Verb::AdAnswer: step.answer = kAnswers[a[0].integer]; return ReplayStep::Type::AdAnswer;
    case Verb::Launch: step.scene = static_cast<int>(a[0].integer); return ReplayStep::Type::Launch;
    case Verb::Frame:
    case Verb::Frames:
      // A single frame has only its length, while a run has the count first and the length second,
      // so the length moves from argument 0 to argument 1.
      step.count = l.spec->verb == Verb::Frame ? 1 : static_cast<long>(a[0].integer);
      step.dt = a[l.spec->verb == Verb::Frame ? 0 : 1].real;
      return ReplayStep::Type::Frames;
    default: return std::nullopt;
  }
}

// The remote settings' answer to the frame above: the values it fetched, or why it failed.
bool ParseFetchLine(const VerbLine& l, RemoteConfig::Outcome& fetch, std::string& fault) {
  const auto& a = l.args;
  if (l.spec->verb == Verb::FetchFailed) {
    fetch.fault = a[0].text;
    return true;
  }
  auto values = HttpFetcher::Parse(a[0].text, fault);
  // The prefix tells the reader which kind of line the parser's message is about.
  if (!values) return fault = "fetched: " + fault, false;
  fetch.ok = true;
  fetch.values = std::move(*values);
  return true;
}

// Sorts one line by its verb. Header lines and the end dump leave both flags of `out` false, which
// tells ReadReplay that there is nothing to queue. The step's type is set only after its arguments
// were accepted.
bool ParseLine(const VerbLine& l, ReplayHeader& h, ReplayStep& step, std::optional<std::string>& endDump, LineOut& out,
               std::string& fault) {
  switch (l.spec->verb) {
    case Verb::Format:
    case Verb::Version:
    case Verb::Args:
    case Verb::RemoteSource:
    case Verb::Levels:
    case Verb::Seed:
    case Verb::Level:
    case Verb::Saved:
      return ParseHeaderLine(l, h, fault);
    case Verb::TouchDown:
    case Verb::TouchMove:
    case Verb::TouchUp:
    case Verb::Window:
    case Verb::TouchCancel:
    case Verb::Key:
    case Verb::KeyRelease:
    case Verb::Focus:
    case Verb::Minimize:
    case Verb::PadTilt:
      if (!ParseInputLine(l, step.input, fault)) return false;
      step.type = ReplayStep::Type::Input;
      out.isStep = true;
      return true;
    case Verb::Fetched:
    case Verb::FetchFailed:
      out.isFetch = true;
      return ParseFetchLine(l, out.fetch, fault);
    case Verb::End: {
      // Checked here because EndedAsRecorded later parses this text again and uses the result
      // without a test. The text is kept as it stands, not the parsed value.
      const auto dump = ParseJson(l.args[0].text);
      if (!dump.value || !dump.value->Find("dump")) return fault = "expected 'end {\"dump\":...}'", false;
      endDump = l.args[0].text;
      return true;
    }
    default:
      // The remaining steps are tried last. No type back means that the table knows the verb but
      // nothing here gives it a meaning.
      if (const auto type = ParseWorldLine(l, step)) {
        step.type = *type;
        out.isStep = true;
        return true;
      }
      fault = "unknown line '" + std::string(l.spec->words) + "'";
      return false;
  }
}

// Only the first character that is not a space or tab decides. A blank line has none, so it does
// not count as a comment and goes on to the checks in ReadReplay.
bool IsComment(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == '#';
}

}  // namespace

std::string FormatReplayHeader(const ReplayHeader& h) {
  // Sixteen hex digits and the closing zero. The padding keeps the width fixed, so a hash of 255
  // becomes 00000000000000ff.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(h.levelsHash));
  std::string args = h.args;
  // Only for the reader's eyes, and a line of its own whatever a caller put in it.
  std::replace_if(
      args.begin(), args.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  // Has to be the first line: ReadReplay refuses a file whose first word is another one.
  std::string text = Line(Verb::Format, {std::to_string(kReplayFormat)});
  text += Line(Verb::Version, {QuoteWord(h.version)});
  text += Line(Verb::Args, {args});
  text += Line(Verb::Levels, {hash, QuoteText(h.levelsPath)});
  text += Line(Verb::Seed, {std::to_string(h.seed)});
  // Level and remote source are written only when there is one, and a missing line leaves the
  // reader's field as it was.
  if (h.level) text += Line(Verb::Level, {std::to_string(*h.level)});
  if (!h.remoteSource.empty()) text += Line(Verb::RemoteSource, {QuoteText(h.remoteSource)});
  for (const auto& [key, value] : h.saved) text += Line(Verb::Saved, {QuoteWord(key), std::to_string(value)});
  return text;
}

std::string FormatReplayStep(const ReplayStep& s) {
  switch (s.type) {
    case ReplayStep::Type::Network: return Line(Verb::Network, {OnOff(s.on)});
    case ReplayStep::Type::AdFill: return Line(Verb::AdFillSwitch, {OnOff(s.on)});
    case ReplayStep::Type::AdAutoClose: return Line(Verb::AdAutoClose, {OnOff(s.on)});
    case ReplayStep::Type::Store: return Line(Verb::Store, {QuoteWord(s.key), std::to_string(s.value)});
    case ReplayStep::Type::AdAnswer: {
      // The place in kAnswers picks the word, the reverse of the lookup in ParseWorldLine. An
      // answer missing from the array would give an index one past its last entry, so a new
      // AdAnswer has to be added there too.
      const size_t index = static_cast<size_t>(std::find(std::begin(kAnswers), std::end(kAnswers), s.answer) - std::begin(kAnswers));
      return Line(Verb::AdAnswer, {ChoiceWord(Dialect::Replay, Verb::AdAnswer, 0, index)});
    }
    case ReplayStep::Type::Launch: return Line(Verb::Launch, {std::to_string(s.scene)});
    case ReplayStep::Type::Input: return FormatInput(s.input);
    case ReplayStep::Type::Frames: {
      // A lone frame has its own verb because a fetch line may only follow that form. Its fetches
      // come right below it, in the order of delivery.
      std::string text = s.count == 1 ? Line(Verb::Frame, {Exact(s.dt)}) : Line(Verb::Frames, {std::to_string(s.count), Exact(s.dt)});
      for (const RemoteConfig::Outcome& fetch : s.fetches) text += FormatFetch(fetch);
      return text;
    }
  }
  return {};
}

// The sink may already have had the earlier steps when a bad line turns up, so a caller that must
// not act on half a file reads it once with an idle sink first, as CheckReplay does. False comes
// back with the line in `badLine` and the reason in `fault`.
bool ReadReplay(std::string_view text, ReplayHeader& header, std::optional<std::string>& endDump, const ReplayStepSink& onStep,
                int& badLine, std::string& fault) {
  VerbLine verbs;
  ReplayStep last;  // the latest step, handed on once the next line shows its fetches are all there
  bool hasLast = false;
  bool sawFormat = false;
  long frames = 0;
  double seconds = 0;
  auto handOn = [&]() {
    if (!hasLast) return true;
    // Cleared before the call, because the sink may move the step's contents away.
    hasLast = false;
    if (onStep(last, fault)) return true;
    // The reader is already past this step when the sink refuses it, so the line number is set
    // back to the step's own.
    badLine = last.line;
    return false;
  };
  size_t at = 0;
  int number = 0;
  while (at < text.size()) {
    ++number;
    const size_t newline = text.find('\n', at);
    // The last line may lack its newline, and npos then takes the rest. For 'a', newline, 'b', the
    // first pass reads 'a' and moves to offset 2, the second reads 'b' and moves to the end, 3.
    const std::string_view line = text.substr(at, newline == std::string_view::npos ? std::string_view::npos : newline - at);
    at = newline == std::string_view::npos ? text.size() : newline + 1;
    if (IsComment(line)) continue;  // a '#' inside a value, as in a fault text, is kept
    badLine = number;
    if (!sawFormat) {
      const size_t first = line.find_first_not_of(" \t\r\v\f");
      if (first == std::string_view::npos) continue;
      // Compares the whole first word, so a longer word that merely starts this way is refused. It
      // runs before the verb table so that a foreign file is called that and not blamed for an
      // unknown verb.
      if (line.substr(first, line.find_first_of(" \t\r\v\f", first) - first) != "troopdash-replay")
        return fault = "not a replay file (it starts with 'troopdash-replay')", false;
      sawFormat = true;
    }
    if (!ParseVerbLine(Dialect::Replay, line, verbs, fault)) return false;
    if (!verbs.spec) continue;
    ReplayStep step;
    step.line = number;
    LineOut out;
    if (!ParseLine(verbs, header, step, endDump, out, fault)) return false;
    if (out.isFetch) {
      // A fetch joins the step still held back, which must be a single frame: StepPlayer hands a
      // step's fetches over before each of its frames, so a run of three would deliver them three
      // times.
      if (!hasLast || last.type != ReplayStep::Type::Frames || last.count != 1)
        return fault = std::string(verbs.spec->words) + " must follow the 'frame' it was delivered in", false;
      last.fetches.push_back(std::move(out.fetch));
    }
    if (!out.isStep) continue;
    // Both totals are needed: frames of zero length never add seconds, and a few very long ones
    // hardly add to the count. 60 frames of 0.5 s add 60 to the first and 30 to the second.
    if (step.type == ReplayStep::Type::Frames) {
      frames += step.count;
      seconds += static_cast<double>(step.count) * step.dt;
      if (frames > kMaxReplayFrames || seconds > kMaxReplaySeconds)
        return fault = "the session runs past a day of play (" + std::to_string(kMaxReplayFrames) + " frames or " +
                       std::to_string(static_cast<long>(kMaxReplaySeconds)) + " seconds): it cannot be replayed",
               false;
    }
    // A new step proves that the previous one has all its fetches, so that one goes out and this
    // one waits in its place.
    if (!handOn()) return false;
    last = std::move(step);
    hasLast = true;
  }
  // Text with nothing but comments and blank lines ends up here too.
  if (!sawFormat) {
    badLine = 1;
    fault = "not a replay file (it is empty)";
    return false;
  }
  // No further line releases the last step, so without this call it would be lost.
  return handOn();
}

// Keeps the whole session in memory, unlike a caller that plays the steps as they come. The sink
// accepts everything, so false can only mean a line that was refused.
bool ParseReplayFile(std::istream& in, ReplayFile& file, int& badLine, std::string& fault) {
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ReadReplay(
      text, file.header, file.endDump,
      [&file](ReplayStep& step, std::string&) {
        file.steps.push_back(std::move(step));
        return true;
      },
      badLine, fault);
}

std::optional<uint64_t> HashFile(const std::filesystem::path& path) {
  // Binary mode keeps line endings untranslated, so the same bytes give the same hash on every
  // platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The starting value of 64-bit FNV-1a, and also the result for an empty file.
  uint64_t hash = 14695981039346656037ull;
  char buffer[65536];
  // A block shorter than the buffer makes read fail but still leaves its bytes, so gcount is asked
  // as well.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      // The cast keeps bytes above 127 from being sign-extended into the upper bits. FNV-1a needs
      // the xor before the multiplication, which wraps at 64 bits; another order would no longer
      // match the hashes in existing recordings.
      hash ^= static_cast<unsigned char>(buffer[i]);
      hash *= 1099511628211ull;
    }
    if (!in) break;
  }
  return hash;
}

}  // namespace td
