#include "app/ReplayFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>

#include "engine/json/JsonValue.h"

namespace td {

namespace {

// Shortest text that reads back to the same float.
std::string Exact(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

template <class T>
bool Read(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  if constexpr (std::is_floating_point_v<T>)
    if (ec == std::errc() && !std::isfinite(out)) return false;
  return !text.empty() && ec == std::errc() && ptr == end;
}

bool ReadHex(std::string_view text, uint64_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out, 16);
  return !text.empty() && ec == std::errc() && ptr == end;
}

const char* OnOff(bool on) { return on ? "on" : "off"; }

const char* AnswerWord(AdAnswer answer) {
  switch (answer) {
    case AdAnswer::Earn: return "earn";
    case AdAnswer::Close: return "close";
    case AdAnswer::Fail: return "fail";
  }
  return "close";
}

std::string FormatInput(const InputEvent& e) {
  const std::string at = " " + Exact(e.value.x) + " " + Exact(e.value.y);
  switch (e.type) {
    case InputEvent::Type::Down: return "touch down" + at;
    case InputEvent::Type::Move: return "touch move" + at;
    case InputEvent::Type::Up: return "touch up" + at;
    case InputEvent::Type::Cancel: return "touch cancel";
    case InputEvent::Type::Key: return std::string("key ") + (e.key == Key::Escape ? "escape" : "f");
    case InputEvent::Type::WindowSize: return "window" + at;
  }
  return {};
}

std::string FormatFetch(const RemoteConfig::Outcome& fetch) {
  if (!fetch.ok) return "fetch-failed " + fetch.fault;
  JsonValue values = JsonValue::Object();
  for (const auto& [key, value] : fetch.values) {
    if (const bool* b = std::get_if<bool>(&value)) values.Set(key, JsonValue::Bool(*b));
    else if (const double* d = std::get_if<double>(&value)) values.Set(key, JsonValue::Float(*d));
    else values.Set(key, JsonValue::String(std::get<std::string>(value)));
  }
  return "fetched " + WriteJson(values);
}

struct Words {
  std::vector<std::string_view> words;
  std::string_view line;
  // The line after its first `n` words, as it was written.
  std::string_view After(size_t n) const {
    if (n >= words.size()) return {};
    return line.substr(static_cast<size_t>(words[n].data() - line.data()));
  }
};

Words Split(std::string_view line) {
  Words w{{}, line};
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) w.words.push_back(line.substr(i, j - i));
    i = j;
  }
  while (!w.line.empty() && (w.line.back() == '\r' || w.line.back() == ' ')) w.line.remove_suffix(1);
  return w;
}

bool OnOffWord(std::string_view word, bool& on) {
  if (word != "on" && word != "off") return false;
  on = word == "on";
  return true;
}

// One line into the file; false with `fault` when it is not a line of the format.
bool ParseLine(const Words& l, int number, ReplayFile& file, std::string& fault) {
  const auto& w = l.words;
  const std::string_view verb = w[0];
  ReplayHeader& h = file.header;
  auto need = [&](size_t count, const char* usage) {
    if (w.size() == count) return true;
    fault = std::string("expected '") + usage + "'";
    return false;
  };
  ReplayStep step;
  step.line = number;
  auto push = [&](ReplayStep::Type type) {
    step.type = type;
    file.steps.push_back(std::move(step));
    return true;
  };

  if (verb == "troopdash-replay") {
    int format = 0;
    if (!need(2, "troopdash-replay FORMAT") || !Read(w[1], format)) return fault.empty() ? (fault = "bad format number", false) : false;
    if (format != kReplayFormat) return fault = "format " + std::string(w[1]) + " is not one this game reads", false;
    return true;
  }
  if (verb == "version") return need(2, "version VERSION") && (h.version = w[1], true);
  if (verb == "args") return h.args = l.After(1), true;
  if (verb == "remote-source") return h.remoteSource = l.After(1), true;
  if (verb == "levels") {
    if (w.size() < 3 || !ReadHex(w[1], h.levelsHash)) return fault = "expected 'levels HASH PATH'", false;
    h.levelsPath = l.After(2);
    return true;
  }
  if (verb == "seed") return (need(2, "seed N") && Read(w[1], h.seed)) || (fault = "expected 'seed N'", false);
  if (verb == "level") {
    int level = 0;
    if (!need(2, "level N") || !Read(w[1], level)) return fault = "expected 'level N'", false;
    h.level = level;
    return true;
  }
  if (verb == "saved" || verb == "store") {
    int32_t value = 0;
    if (w.size() != 3 || !Read(w[2], value)) return fault = "expected '" + std::string(verb) + " KEY VALUE'", false;
    if (verb == "saved") return h.saved.emplace_back(std::string(w[1]), value), true;
    step.key = w[1];
    step.value = value;
    return push(ReplayStep::Type::Store);
  }
  if (verb == "network" || verb == "ad-fill" || verb == "ad-autoclose") {
    if (w.size() != 2 || !OnOffWord(w[1], step.on)) return fault = "expected '" + std::string(verb) + " on|off'", false;
    return push(verb == "network" ? ReplayStep::Type::Network
                : verb == "ad-fill" ? ReplayStep::Type::AdFill
                                    : ReplayStep::Type::AdAutoClose);
  }
  if (verb == "ad") {
    if (w.size() != 2 || (w[1] != "earn" && w[1] != "close" && w[1] != "fail")) return fault = "expected 'ad earn|close|fail'", false;
    step.answer = w[1] == "earn" ? AdAnswer::Earn : w[1] == "close" ? AdAnswer::Close : AdAnswer::Fail;
    return push(ReplayStep::Type::AdAnswer);
  }
  if (verb == "launch") {
    if (!need(2, "launch SCENE") || !Read(w[1], step.scene) || step.scene < 0) return fault = "expected 'launch SCENE'", false;
    return push(ReplayStep::Type::Launch);
  }
  if (verb == "touch" || verb == "window") {
    InputEvent& e = step.input;
    const size_t at = verb == "touch" ? 2 : 1;
    const std::string_view what = verb == "touch" && w.size() > 1 ? w[1] : "";
    if (verb == "touch" && what == "cancel" && w.size() == 2) {
      e.type = InputEvent::Type::Cancel;
      return push(ReplayStep::Type::Input);
    }
    if (verb == "window") e.type = InputEvent::Type::WindowSize;
    else if (what == "down") e.type = InputEvent::Type::Down;
    else if (what == "move") e.type = InputEvent::Type::Move;
    else if (what == "up") e.type = InputEvent::Type::Up;
    else return fault = "expected 'touch down|move|up X Y' or 'touch cancel'", false;
    if (w.size() != at + 2 || !Read(w[at], e.value.x) || !Read(w[at + 1], e.value.y))
      return fault = verb == "window" ? "expected 'window W H'" : "expected 'touch " + std::string(what) + " X Y'", false;
    return push(ReplayStep::Type::Input);
  }
  if (verb == "key") {
    if (w.size() != 2 || (w[1] != "f" && w[1] != "escape")) return fault = "expected 'key f|escape'", false;
    step.input.type = InputEvent::Type::Key;
    step.input.key = w[1] == "f" ? Key::F : Key::Escape;
    return push(ReplayStep::Type::Input);
  }
  if (verb == "frame" || verb == "frames") {
    const bool many = verb == "frames";
    if (w.size() != (many ? 3u : 2u) || (many && (!Read(w[1], step.count) || step.count < 1)) || !Read(w.back(), step.dt) || step.dt < 0)
      return fault = many ? "expected 'frames N SECONDS'" : "expected 'frame SECONDS'", false;
    return push(ReplayStep::Type::Frames);
  }
  if (verb == "fetched" || verb == "fetch-failed") {
    if (file.steps.empty() || file.steps.back().type != ReplayStep::Type::Frames || file.steps.back().count != 1)
      return fault = std::string(verb) + " must follow the 'frame' it was delivered in", false;
    RemoteConfig::Outcome fetch;
    if (verb == "fetched") {
      auto values = RemoteConfig::Parse(std::string(l.After(1)), fault);
      if (!values) return fault = "fetched: " + fault, false;
      fetch.ok = true;
      fetch.values = std::move(*values);
    } else {
      fetch.fault = l.After(1);
    }
    file.steps.back().fetches.push_back(std::move(fetch));
    return true;
  }
  if (verb == "end") {
    const auto dump = ParseJson(l.After(1));
    if (!dump.value || !dump.value->Find("dump")) return fault = "expected 'end {\"dump\":...}'", false;
    file.endDump = std::string(l.After(1));
    return true;
  }
  fault = "unknown line '" + std::string(verb) + "'";
  return false;
}

}  // namespace

std::string FormatReplayHeader(const ReplayHeader& h) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(h.levelsHash));
  std::string text = "troopdash-replay " + std::to_string(kReplayFormat) + "\n";
  text += "version " + h.version + "\n";
  text += "args " + h.args + "\n";
  text += "levels " + std::string(hash) + " " + h.levelsPath + "\n";
  text += "seed " + std::to_string(h.seed) + "\n";
  if (h.level) text += "level " + std::to_string(*h.level) + "\n";
  if (!h.remoteSource.empty()) text += "remote-source " + h.remoteSource + "\n";
  for (const auto& [key, value] : h.saved) text += "saved " + key + " " + std::to_string(value) + "\n";
  return text;
}

std::string FormatReplayStep(const ReplayStep& s) {
  switch (s.type) {
    case ReplayStep::Type::Network: return std::string("network ") + OnOff(s.on) + "\n";
    case ReplayStep::Type::AdFill: return std::string("ad-fill ") + OnOff(s.on) + "\n";
    case ReplayStep::Type::AdAutoClose: return std::string("ad-autoclose ") + OnOff(s.on) + "\n";
    case ReplayStep::Type::Store: return "store " + s.key + " " + std::to_string(s.value) + "\n";
    case ReplayStep::Type::AdAnswer: return std::string("ad ") + AnswerWord(s.answer) + "\n";
    case ReplayStep::Type::Launch: return "launch " + std::to_string(s.scene) + "\n";
    case ReplayStep::Type::Input: return FormatInput(s.input) + "\n";
    case ReplayStep::Type::Frames: {
      std::string text = s.count == 1 ? "frame " + Exact(s.dt) + "\n"
                                      : "frames " + std::to_string(s.count) + " " + Exact(s.dt) + "\n";
      for (const RemoteConfig::Outcome& fetch : s.fetches) text += FormatFetch(fetch) + "\n";
      return text;
    }
  }
  return {};
}

bool ParseReplayFile(std::istream& in, ReplayFile& file, int& badLine, std::string& fault) {
  std::string text;
  bool sawFormat = false;
  for (int number = 1; std::getline(in, text); ++number) {
    std::string_view line = text;
    if (const size_t hash = line.find('#'); hash != std::string_view::npos && (line.substr(0, hash).find_first_not_of(" \t") == std::string_view::npos))
      continue;  // a comment line (a '#' inside a value, as in a fault text, is kept)
    const Words words = Split(line);
    if (words.words.empty()) continue;
    if (!sawFormat && words.words[0] != "troopdash-replay") {
      badLine = number;
      fault = "not a replay file (it starts with 'troopdash-replay')";
      return false;
    }
    sawFormat = true;
    if (!ParseLine(words, number, file, fault)) {
      badLine = number;
      return false;
    }
  }
  if (!sawFormat) {
    badLine = 1;
    fault = "not a replay file (it is empty)";
    return false;
  }
  return true;
}

std::optional<uint64_t> HashFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  uint64_t hash = 14695981039346656037ull;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      hash ^= static_cast<unsigned char>(buffer[i]);
      hash *= 1099511628211ull;
    }
    if (!in) break;
  }
  return hash;
}

}  // namespace td
