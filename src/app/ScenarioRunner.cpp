/*
 * Turns a text script into calls on the engine and prints what the script asks to see as lines of
 * JSON. RunScenarioFile parses the whole script into ScenarioCommands first, then
 * ScenarioRunner::Run hands them one by one to Execute. Input, ad, network and store commands only
 * change state; the game advances in Frames, which the frame commands, Drag and Tap all go
 * through, so a plain touch needs a frame command after it to have its effect. Frames also gathers
 * the timings that Stats reports and clears, and sets quit_ when the app asks to close, which ends
 * the script early.
 */
#include "app/ScenarioRunner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "app/Engine.h"
#include "app/Verbs.h"
#include "platform/json/JsonText.h"
#include "platform/sdl/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace td {

namespace {

// The game is advanced by this fixed step however long a frame really took. ParseScenarioLine
// turns seconds into frames with its own factor of 60, so the two have to change together.
constexpr float kFrame = 1.0f / 60.0f;
// A drag starts in the band where the screens hold no button, so it always reaches the game.
constexpr float kDragStartX = 360, kDragStartY = 400;  // reference units of the layout

// True only when the whole of `text` is one finite number: "12" passes, while "12px", "inf" and an
// empty text do not. `out` may already be overwritten when the answer is false (12 for "12px"), so
// callers must look at the result first.
template <class T>
bool Number(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(out)) return false;
  return !text.empty() && ec == std::errc() && ptr == end;
}

// Floats printed as their shortest decimal form (0.3, not 0.30000001192092896).
double Short(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  *result.ptr = '\0';
  // to_chars writes no terminator and strtod needs one, hence the zero byte set just before.
  // Reading the short text back as a double is what makes the report print 0.3: widening the float
  // directly would carry its binary error into the digits.
  return std::strtod(buffer, nullptr);
}

// A report is one line of valid JSON even when a script names a key or a path in bytes that
// are not UTF-8: those print as U+FFFD instead of ending the run.
std::string Line(const JsonValue& j) { return WriteJson(j, JsonBadUtf8::Replace); }

JsonValue Vec(Vector3 v) {
  return JsonValue::Array({JsonValue::Float(Short(v.x)), JsonValue::Float(Short(v.y)), JsonValue::Float(Short(v.z))});
}

// One member named `name` holding `value`: the shape of every report line.
JsonValue Report1(std::string_view name, JsonValue value) { return JsonValue::Object().Set(name, std::move(value)); }

// A scripted remote answer: true and false are flags, numbers numbers, anything else text.
RemoteValues RemoteAnswer(const std::vector<std::pair<std::string, std::string>>& pairs) {
  RemoteValues values;
  for (const auto& [key, text] : pairs) {
    double number = 0;
    // The flags are matched exactly and before the numbers: "true" becomes a flag, "1" the number
    // 1, and "True" or "1.2.3" stay text. A key given twice keeps its last value.
    if (text == "true" || text == "false")
      values[key] = text == "true";
    else if (Number(std::string_view(text), number))
      values[key] = number;
    else
      values[key] = text;
  }
  return values;
}

}  // namespace

// An empty result has two meanings, a line with nothing to run and a faulty one; the caller tells
// them apart by `fault`, which therefore has to be empty on entry. Only the members that the
// command's op uses are filled, the rest keep their defaults.
std::optional<ScenarioCommand> ParseScenarioLine(std::string_view text, int lineNumber, std::string& fault) {
  // The cut is made before the line is split into words, so a # starts a comment wherever it
  // stands, even between quotes.
  if (const size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
  VerbLine line;
  if (!ParseVerbLine(Dialect::Script, text, line, fault) || !line.spec) return std::nullopt;
  ScenarioCommand c;
  c.line = lineNumber;
  const auto& a = line.args;
  switch (line.spec->verb) {
    case Verb::StoreSet:
      c.op = ScenarioOp::StoreSet;
      c.text = a[0].text;
      c.value = static_cast<int>(a[1].integer);
      break;
    case Verb::StoreGet:
      c.op = ScenarioOp::StoreGet;
      c.text = a[0].text;
      break;
    case Verb::Launch: c.op = ScenarioOp::Launch; break;
    case Verb::Dump: c.op = ScenarioOp::Dump; break;
    case Verb::Stats: c.op = ScenarioOp::Stats; break;
    case Verb::Quit: c.op = ScenarioOp::Quit; break;
    case Verb::Frames:
      c.op = ScenarioOp::Frames;
      c.frames = a[0].integer;
      break;
    case Verb::Seconds:
      c.op = ScenarioOp::Seconds;
      // Rounds to the nearest whole frame: 0.5 seconds is 30 frames, 0.01 is 0.6 and so one frame,
      // and 0.008 is 0.48 and so none.
      c.frames = std::llround(a[0].number * 60);
      break;
    case Verb::TouchDown:
    case Verb::TouchMove:
      c.op = line.spec->verb == Verb::TouchDown ? ScenarioOp::TouchDown : ScenarioOp::TouchMove;
      c.x = a[0].real, c.y = a[1].real;
      break;
    case Verb::TouchUp: c.op = ScenarioOp::TouchUp; break;
    case Verb::Drag:
      c.op = ScenarioOp::Drag;
      c.x = a[0].real, c.y = a[1].real;
      c.frames = a[2].integer;
      break;
    case Verb::Tap:
    case Verb::Inspect:
      c.op = line.spec->verb == Verb::Tap ? ScenarioOp::Tap : ScenarioOp::Inspect;
      c.text = a[0].text;
      break;
    case Verb::Network: c.op = a[0].on ? ScenarioOp::NetworkOn : ScenarioOp::NetworkOff; break;
    case Verb::AdFill: c.op = a[0].on ? ScenarioOp::AdFillOn : ScenarioOp::AdFillOff; break;
    case Verb::AdAnswer: {
      // The verb's integer argument is an index into this list, so the order here must follow the
      // numbering that the verb parser gives the answers: 0 earn, 1 close, 2 fail.
      constexpr ScenarioOp kAnswers[] = {ScenarioOp::AdEarn, ScenarioOp::AdClose, ScenarioOp::AdFail};
      c.op = kAnswers[a[0].integer];
      break;
    }
    case Verb::Remote:
      c.op = ScenarioOp::Remote;
      c.pairs = a[0].pairs;
      break;
    case Verb::WindowFocus: c.op = a[0].on ? ScenarioOp::WindowFocusOn : ScenarioOp::WindowFocusOff; break;
    case Verb::WindowMinimize: c.op = ScenarioOp::WindowMinimize; break;
    case Verb::WindowRestore: c.op = ScenarioOp::WindowRestore; break;
    case Verb::WindowSize:
      c.op = ScenarioOp::WindowSize;
      // The size shares the float members with the touch positions; Execute casts it back to int.
      // Floats hold whole numbers exactly up to 16777216, far above a window's size.
      c.x = static_cast<float>(a[0].integer), c.y = static_cast<float>(a[1].integer);
      break;
    case Verb::KeyDown:
    case Verb::KeyUp:
      c.op = line.spec->verb == Verb::KeyDown ? ScenarioOp::KeyDown : ScenarioOp::KeyUp;
      // The key travels as a plain int, which spares the header the input types, and Execute casts
      // it back to Key.
      c.key = static_cast<int>(a[0].integer);
      break;
    // Reached by a verb that the line parser accepts but that has no ScenarioOp here. A new script
    // verb needs a case above, an op in the enum and a case in Execute.
    default: fault = "unknown command '" + std::string(line.spec->words) + "'"; return std::nullopt;
  }
  return c;
}

// Lines count from 1, blank and comment lines included, so the number in `error` is the one an
// editor shows. Commands are appended to `commands`; after a failure it still holds those before
// the bad line, and the caller must not run them.
bool ParseScenario(std::istream& in, std::vector<ScenarioCommand>& commands, ScenarioError& error) {
  std::string line, fault;
  for (int number = 1; std::getline(in, line); ++number) {
    auto command = ParseScenarioLine(line, number, fault);
    // `fault` is never cleared between lines and needs no clearing, because the first text in it
    // ends the parse.
    if (!fault.empty()) {
      error = {number, fault};
      return false;
    }
    if (command) commands.push_back(std::move(*command));
  }
  return true;
}

ScenarioRunner::ScenarioRunner(Engine& engine, std::ostream& out, int launchScene)
    : engine_(engine), out_(out), launchScene_(launchScene) {
  // Scripts decide reachability themselves, whatever the machine's network is doing: online
  // unless --offline said otherwise, until a network command.
  if (!engine_.device().forcedReachability()) engine_.device().SetReachable(true);
}

bool ScenarioRunner::Run(const std::vector<ScenarioCommand>& commands, ScenarioError& error) {
  std::string fault;
  for (const ScenarioCommand& c : commands) {
    if (!Execute(c, fault)) {
      error = {c.line, fault};
      return false;
    }
    // Checked after each command, so a quit raised inside a long frames or drag command also drops
    // the commands that follow. Leaving this way still reaches the commit below and counts as
    // success; a command that fails returns before the commit.
    if (quit_) break;
  }
  engine_.store().Commit();
  return true;
}

// Stops before `count` when something sets quit_, and a count of zero or less runs nothing. The
// frame in which the quit came up is still timed and drawn.
void ScenarioRunner::Frames(int64_t count) {
  for (int64_t i = 0; i < count && !quit_; ++i) {
    const auto start = std::chrono::steady_clock::now();
    engine_.Frame(kFrame);
    // The clock is read right after the engine's frame, so presenting the window and waiting for
    // the GL in ShowFrame stay out of this figure. Exactly one entry is added for each frame,
    // which lets Stats use the list's size as the divisor for the sums too.
    frameMs_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    updateMs_ += engine_.world().lastUpdateMs();
    if (Renderer* renderer = engine_.renderer()) ShowFrame(*renderer);
    // Escape on the start screen closes the app, as it does in the window.
    if (engine_.quitRequested()) quit_ = true;
  }
}

// A window's frame: our submit and the GL's share apart, then shown when the window is on the
// screen. The script decides the input, so the window's own events are read only for a close.
void ScenarioRunner::ShowFrame(Renderer& renderer) {
  const RenderStats& drawn = renderer.lastFrameStats();
  renderMs_ += drawn.submitMs;
  gpuMs_ += drawn.drawMs + renderer.Finish();
  // A window that is not shown still has its drawing timed above, but nothing is presented and its
  // events are not read.
  if (!engine_.showsWindow()) return;
  engine_.window()->Present();
  for (const WindowEvent& ev : engine_.window()->PollEvents())
    if (ev.type == WindowEvent::Type::Quit) quit_ = true;
}

void ScenarioRunner::Report(const std::string& json) {
  out_ << json << '\n';
  // Flushed line by line, so a program reading the output sees each report when it is made, and
  // the lines so far survive if the run dies later.
  out_.flush();
}

// False is kept for a command that makes no sense at this point, which here is only a second
// launch. A tap that misses or an ad answer that finds no ad is a normal result: it goes into the
// report and the script carries on.
bool ScenarioRunner::Execute(const ScenarioCommand& c, std::string& fault) {
  Input& input = engine_.input();
  switch (c.op) {
    case ScenarioOp::StoreSet: engine_.WriteStore(c.text, c.value); break;
    case ScenarioOp::StoreGet: ReportStore(c.text); break;
    case ScenarioOp::Launch:
      if (engine_.launched()) {
        fault = "launch: the app is already running (a second launch is a second run of the program)";
        return false;
      }
      engine_.Launch(launchScene_);
      break;
    case ScenarioOp::Frames:
    case ScenarioOp::Seconds: Frames(c.frames); break;
    case ScenarioOp::TouchDown:
      // The position is remembered because touch up has no coordinates of its own. After touch
      // down 100 200 and touch move 150 200, touch up releases at 150, 200.
      touchX_ = c.x, touchY_ = c.y;
      input.PointerDown({c.x, c.y});
      break;
    case ScenarioOp::TouchMove:
      touchX_ = c.x, touchY_ = c.y;
      input.PointerMove({c.x, c.y});
      break;
    case ScenarioOp::TouchUp: input.PointerUp({touchX_, touchY_}); break;
    case ScenarioOp::Drag: Drag(c.x, c.y, c.frames); break;
    case ScenarioOp::WindowFocusOn: input.SetFocus(true); break;
    case ScenarioOp::WindowFocusOff: input.SetFocus(false); break;
    case ScenarioOp::WindowMinimize: input.SetMinimized(true); break;
    case ScenarioOp::WindowRestore: input.SetMinimized(false); break;
    case ScenarioOp::WindowSize: engine_.SetWindowSize(static_cast<int>(c.x), static_cast<int>(c.y)); break;
    case ScenarioOp::KeyDown: input.KeyDown(static_cast<Key>(c.key)); break;
    case ScenarioOp::KeyUp: input.KeyUp(static_cast<Key>(c.key)); break;
    case ScenarioOp::Tap: ReportTap(c.text); break;
    case ScenarioOp::NetworkOn: engine_.device().SetReachable(true); break;
    case ScenarioOp::NetworkOff: engine_.device().SetReachable(false); break;
    case ScenarioOp::AdFillOn: engine_.ads().SetFill(true); break;
    case ScenarioOp::AdFillOff: engine_.ads().SetFill(false); break;
    case ScenarioOp::AdEarn:
    case ScenarioOp::AdClose:
    case ScenarioOp::AdFail: AnswerAd(c.op); break;
    case ScenarioOp::Remote: engine_.remote().SetScriptedAnswer(RemoteAnswer(c.pairs)); break;
    case ScenarioOp::Inspect: Report(Inspect(c.text)); break;
    case ScenarioOp::Dump: Report(Dump()); break;
    case ScenarioOp::Stats: Report(Stats()); break;
    case ScenarioOp::Quit: quit_ = true; break;
  }
  return true;
}

void ScenarioRunner::ReportStore(const std::string& key) {
  // A key the store does not hold reports null, which keeps it apart from a stored 0.
  const auto value = engine_.store().Read(key);
  JsonValue store = JsonValue::Object().Set(key, value ? JsonValue::Integer(*value) : JsonValue::Null());
  Report(Line(Report1("store", std::move(store))));
}

// It starts at the same place of the layout at every window size; the movement is the
// finger's, in window pixels.
void ScenarioRunner::Drag(float dx, float dy, int64_t frames) {
  Input& input = engine_.input();
  const Vector2 by{dx, dy};
  // Only the start is converted from layout units to window pixels; dx and dy are added as they
  // are, so the same drag covers a larger part of a smaller window.
  const Vector2 start = input.ToWindow({kDragStartX, kDragStartY});
  input.PointerDown(start);
  Frames(1);
  for (int64_t i = 1; i <= frames; ++i) {
    // Each position is worked out from the start instead of the previous one, so rounding does not
    // build up. A drag of 60 over 3 frames moves to 20, 40 and 60; the last t is exactly 1, so the
    // release below happens where the last move ended.
    const float t = float(i) / float(frames);
    input.PointerMove({start.x + by.x * t, start.y + by.y * t});
    Frames(1);
  }
  input.PointerUp({start.x + by.x, start.y + by.y});
  Frames(1);
  // Leaves the finger's last place where a later touch up will look for it.
  touchX_ = start.x + by.x, touchY_ = start.y + by.y;
}

void ScenarioRunner::ReportTap(const std::string& path) {
  JsonValue tap = JsonValue::Object().Set("path", JsonValue::String(path));
  // Tap runs a frame of the game, so the report line is printed after the press has been handled.
  tap.Set("pressed", JsonValue::Bool(Tap(path)));
  Report(Line(Report1("tap", std::move(tap))));
}

void ScenarioRunner::AnswerAd(ScenarioOp op) {
  const AdAnswer answer = op == ScenarioOp::AdEarn    ? AdAnswer::Earn
                          : op == ScenarioOp::AdClose ? AdAnswer::Close
                                                      : AdAnswer::Fail;
  // When the engine names no kind of ad, nothing took the answer: the line then says answered
  // false with a null kind.
  const auto kind = engine_.AnswerAd(answer);
  JsonValue ad = JsonValue::Object().Set("answered", JsonValue::Bool(kind.has_value()));
  ad.Set("kind", kind ? JsonValue::String(AdKindName(*kind)) : JsonValue::Null());
  Report(Line(Report1("ad", std::move(ad))));
}

// Presses a button the way a finger would, through the input and not by calling the button. It
// returns false without touching anything or running a frame when the object, its Button or a free
// view of its middle is missing.
bool ScenarioRunner::Tap(const std::string& path) {
  World& world = engine_.world();
  GameObject* object = world.Find(path);
  Button* button = object ? object->GetComponent<Button>() : nullptr;
  if (!button || !button->clickable()) return false;
  const Vector2 size = engine_.input().windowSize();
  const Vector2 center = ui::RectOf(world, *object, size).center();
  // Another button drawn over the middle of this one would take the finger instead.
  if (ui::HitTest(world, center, size) != button) return false;
  // The press is detected by a rise in the input's counter, so it has to be read before the finger
  // goes down. Down and up are both given before the single frame. That frame may change the
  // world, so nothing found above, such as `button`, is used after it.
  const int before = engine_.input().buttonPresses();
  engine_.input().PointerDown(center);
  engine_.input().PointerUp(center);
  Frames(1);
  return engine_.input().buttonPresses() > before;
}

// The report has the same members whether or not the object exists. For an unknown path, found and
// active are false, position and euler null, children 0 and components empty, so a reader need not
// test for missing names.
std::string ScenarioRunner::Inspect(const std::string& path) {
  JsonValue i = JsonValue::Object().Set("path", JsonValue::String(path));
  GameObject* object = engine_.world().Find(path);
  i.Set("found", JsonValue::Bool(object != nullptr));
  i.Set("active", JsonValue::Bool(object && object->activeInHierarchy()));
  i.Set("position", object ? Vec(object->transform().position()) : JsonValue::Null());
  i.Set("euler", object ? Vec(object->transform().eulerAngles()) : JsonValue::Null());
  i.Set("children", JsonValue::Integer(object ? object->transform().childCount() : 0));
  JsonValue components = JsonValue::Array();
  JsonValue text;
  if (object) {
    for (int k = 0; k < object->componentCount(); ++k) {
      const Component& c = object->componentAt(k);
      JsonValue entry = JsonValue::Object().Set("type", JsonValue::String(std::string(c.typeName())));
      components.Push(std::move(entry.Set("enabled", JsonValue::Bool(c.enabled()))));
    }
    // An object with both kinds of label reports the Text; the TextMesh is looked at only when
    // there is no Text.
    if (const Text* label = object->GetComponent<Text>())
      text = JsonValue::String(label->text);
    else if (const TextMesh* mesh = object->GetComponent<TextMesh>())
      text = JsonValue::String(mesh->text);
  }
  i.Set("components", std::move(components));
  i.Set("text", std::move(text));
  return Line(Report1("inspect", std::move(i)));
}

std::string ScenarioRunner::Dump() { return DumpReport(engine_); }

// Stands outside the runner and needs only the engine, so a dump can be made without a script. It
// only gathers values and runs no frame.
std::string DumpReport(Engine& engine) {
  World& world = engine.world();
  JsonValue d = JsonValue::Object();
  // Frames of the app, as the script counts them; "time" is the game's, which an ad holds still.
  d.Set("frame", JsonValue::Integer(static_cast<int64_t>(world.appFrameCount())));
  // Rounded to the microsecond, which hides the small error that adding up frame times leaves:
  // 0.9999999 prints as 1.
  d.Set("time", JsonValue::Float(std::round(world.time().time() * 1e6) / 1e6));
  d.Set("timeScale", JsonValue::Float(Short(world.time().timeScale())));
  d.Set("scene", JsonValue::Integer(world.sceneIndex()));
  JsonValue store = JsonValue::Object();
  // All() holds every key once.
  for (auto& [key, value] : engine.store().All()) store.Append(std::move(key), JsonValue::Integer(value));
  d.Set("store", std::move(store));
  GameObject* origin = world.Find("/PlayerOrigin");
  // Two of the origin's children are not counted as troops, so 12 children report 10. Adding or
  // removing a fixed child of that object means changing this number. Without the object, troops
  // and origin are null, which differs from having no troops left.
  d.Set("troops", origin ? JsonValue::Integer(origin->transform().childCount() - 2) : JsonValue::Null());
  d.Set("origin", origin ? Vec(origin->transform().position()) : JsonValue::Null());
  const AdCounters& ads = engine.ads().counters();
  JsonValue requested = JsonValue::Object().Set("interstitial", JsonValue::Integer(ads.requestedInterstitial));
  requested.Set("rewarded", JsonValue::Integer(ads.requestedRewarded));
  requested.Set("banner", JsonValue::Integer(ads.requestedBanner));
  JsonValue adsJson = JsonValue::Object().Set("interstitialShown", JsonValue::Integer(ads.interstitialShown));
  adsJson.Set("rewardedShown", JsonValue::Integer(ads.rewardedShown));
  adsJson.Set("bannerShown", JsonValue::Bool(engine.ads().bannerShown()));
  adsJson.Set("requested", std::move(requested));
  d.Set("ads", std::move(adsJson));
  JsonValue vibrations = JsonValue::Array();
  for (int ms : engine.device().vibrations()) vibrations.Push(JsonValue::Integer(ms));
  d.Set("vibrations", std::move(vibrations));
  return Line(Report1("dump", std::move(d)));
}

// The frames since the previous `stats`: their count and the mean, 95th percentile (nearest
// rank) and largest wall time of one frame's work, and the mean of its game update (the frame
// but for drawing), in milliseconds; with a window, the means of our renderer's submit and of
// the GL's share (its draw calls, where a software GL does its vertex work, and the wait for it
// to finish the frame, which comes after the frame's own time).
std::string ScenarioRunner::Stats() {
  std::vector<double> ms;
  // Takes the list and leaves an empty one behind, so the next report starts from here. The summed
  // times are zeroed in this same call; if one were left, its next mean would include frames that
  // are no longer counted.
  ms.swap(frameMs_);
  const double update = std::exchange(updateMs_, 0.0);
  double sum = 0;
  for (double m : ms) sum += m;
  std::sort(ms.begin(), ms.end());
  auto rounded = [](double m) { return std::round(m * 1000) / 1000; };
  JsonValue s = JsonValue::Object().Set("frames", JsonValue::Integer(static_cast<int64_t>(ms.size())));
  s.Set("meanMs", JsonValue::Float(ms.empty() ? 0.0 : rounded(sum / static_cast<double>(ms.size()))));
  // The rank is rounded up and then made an index from 0: for 100 frames it is 95, so index 94 of
  // the sorted list. With fewer than 20 frames it falls on the last entry and equals maxMs. The
  // empty check matters here, as no index is valid then.
  s.Set("p95Ms", JsonValue::Float(ms.empty() ? 0.0 : rounded(ms[static_cast<size_t>(std::ceil(0.95 * static_cast<double>(ms.size()))) - 1])));
  s.Set("maxMs", JsonValue::Float(ms.empty() ? 0.0 : rounded(ms.back())));
  s.Set("updateMs", JsonValue::Float(ms.empty() ? 0.0 : rounded(update / static_cast<double>(ms.size()))));
  const double render = std::exchange(renderMs_, 0.0), gpu = std::exchange(gpuMs_, 0.0);
  // The two drawing figures are left out altogether without a renderer, instead of being reported
  // as 0.
  if (engine_.renderer()) {
    s.Set("renderMs", JsonValue::Float(ms.empty() ? 0.0 : rounded(render / static_cast<double>(ms.size()))));
    s.Set("gpuMs", JsonValue::Float(ms.empty() ? 0.0 : rounded(gpu / static_cast<double>(ms.size()))));
  }
  // Skips the replacement of bad UTF-8 that Line does, as this report holds only fixed names and
  // numbers.
  return WriteJson(JsonValue::Object().Set("stats", std::move(s)));
}

// Returns the program's exit code. Faults go to stderr and reports to `out`, so the JSON lines
// stay unmixed.
int RunScenarioFile(Engine& engine, const std::string& path, int launchScene, std::ostream& out) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "troopdash: cannot read the scenario '%s'\n", path.c_str());
    return 2;
  }
  std::vector<ScenarioCommand> commands;
  ScenarioError error;
  if (!ParseScenario(in, commands, error)) {
    std::fprintf(stderr, "troopdash: %s:%d: %s\n", path.c_str(), error.line, error.fault.c_str());
    return 2;
  }
  // Made only after the script has parsed, because the constructor may already change the device's
  // reachability. A command that fails while running also gives 2, but the reports of the commands
  // before it have been printed by then.
  ScenarioRunner runner(engine, out, launchScene);
  if (!runner.Run(commands, error)) {
    std::fprintf(stderr, "troopdash: %s:%d: %s\n", path.c_str(), error.line, error.fault.c_str());
    return 2;
  }
  return 0;
}

}  // namespace td
