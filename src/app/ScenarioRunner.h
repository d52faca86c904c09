#pragma once
// The scenario runner: scripts that drive the game headless, one command a line, and print a
// JSON object a line for the commands that report (design.md has the command table; --help
// lists it). Parsing is separate from running so that a bad line stops the run before anything
// happened.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace td {

class Engine;
class Renderer;

enum class ScenarioOp {
  StoreSet,
  StoreGet,
  Launch,
  Frames,
  Seconds,
  TouchDown,
  TouchMove,
  TouchUp,
  Drag,
  Tap,
  NetworkOn,
  NetworkOff,
  AdFillOn,
  AdFillOff,
  AdEarn,
  AdClose,
  AdFail,
  Remote,
  Inspect,
  Dump,
  Stats,
  Quit,
  WindowFocusOn,
  WindowFocusOff,
  WindowMinimize,
  WindowRestore,
  WindowSize,
  KeyDown,
  KeyUp,
};

struct ScenarioCommand {
  ScenarioOp op = ScenarioOp::Dump;
  int line = 0;
  std::string text;                                        // store KEY, tap / inspect PATH
  int value = 0;                                           // store set VALUE
  int64_t frames = 0;                                      // frames N, seconds S (as frames), drag FRAMES; 64 bits in every build
  float x = 0, y = 0;                                      // touch X Y, drag DX DY, window size W H
  int key = 0;                                             // key down|up NAME (a Key)
  std::vector<std::pair<std::string, std::string>> pairs;  // remote KEY=VALUE
};

struct ScenarioError {
  int line = 0;
  std::string fault;
};

// One line (comments already allowed in it). Nothing for a blank or comment-only line; on a
// fault, nothing and `fault` says what is wrong.
std::optional<ScenarioCommand> ParseScenarioLine(std::string_view line, int lineNumber, std::string& fault);

// The whole script; false with `error` at the first bad line.
bool ParseScenario(std::istream& in, std::vector<ScenarioCommand>& commands, ScenarioError& error);

class ScenarioRunner {
 public:
  // Reports go to `out`; `launchScene` is the scene `launch` starts.
  ScenarioRunner(Engine& engine, std::ostream& out, int launchScene);

  // Runs to the end or to quit: 0. A command that cannot run: false with `error`.
  bool Run(const std::vector<ScenarioCommand>& commands, ScenarioError& error);

 private:
  bool Execute(const ScenarioCommand& command, std::string& fault);
  void Frames(int64_t count);
  void ShowFrame(Renderer& renderer);
  void Report(const std::string& json);
  std::string Inspect(const std::string& path);
  std::string Dump();
  std::string Stats();
  bool Tap(const std::string& path);
  // The commands that take more than a call: what they do, and the line they report.
  void ReportStore(const std::string& key);
  void Drag(float dx, float dy, int64_t frames);
  void ReportTap(const std::string& path);
  void AnswerAd(ScenarioOp op);  // AdEarn, AdClose or AdFail

  Engine& engine_;
  std::ostream& out_;
  int launchScene_;
  float touchX_ = 360, touchY_ = 400;
  bool quit_ = false;
  // Wall time of every frame since the last `stats`, milliseconds.
  std::vector<double> frameMs_;
  double updateMs_ = 0;  // summed over the frames in frameMs_
  // With a window, our renderer's submit and the GL's share of the frame (its draw calls and
  // the wait for it to finish), summed likewise.
  double renderMs_ = 0, gpuMs_ = 0;
};

// The dump command's report, one JSON object on one line.
std::string DumpReport(Engine& engine);

// Runs a script file headless: 0 at its end or at quit, 2 with one line on stderr for a file
// that cannot be read or a bad line.
int RunScenarioFile(Engine& engine, const std::string& path, int launchScene, std::ostream& out);

}  // namespace td
