// Scenario scripts: parsed, then run against a headless game over an in-memory store. Frames
// are what cost, so each script gets a budget of frames and its counts are cut to fit: the
// commands themselves, not the length of the run, are what is under test.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Engine.h"
#include "app/ScenarioRunner.h"
#include "content/Scenes.h"
#include "app/LevelTableFile.h"
#include "platform/sqlite/SqliteStore.h"

namespace {

constexpr long kFrameBudget = 240;

std::shared_ptr<const td::Data> Table() {
  static const td::LevelTableLoad load = td::LoadLevelTable(td::DefaultLevelTablePath());
  if (!load) {
    std::fprintf(stderr, "%s\n", load.error.c_str());
    __builtin_trap();
  }
  return load.table;
}

void FitBudget(std::vector<td::ScenarioCommand>& commands) {
  long left = kFrameBudget;
  std::vector<td::ScenarioCommand> kept;
  for (td::ScenarioCommand& c : commands) {
    long cost = 0;
    switch (c.op) {
      case td::ScenarioOp::Frames:
      case td::ScenarioOp::Seconds: cost = c.frames = std::min(c.frames, left); break;
      case td::ScenarioOp::Drag:
        c.frames = std::min(c.frames, std::max(0L, left - 2));
        cost = c.frames + 2;
        break;
      case td::ScenarioOp::Tap: cost = 1; break;
      default: break;
    }
    if (cost > left) break;
    left -= cost;
    kept.push_back(std::move(c));
  }
  commands = std::move(kept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<td::ScenarioCommand> commands;
  td::ScenarioError error;
  if (!td::ParseScenario(in, commands, error)) return 0;
  FitBudget(commands);

  td::EngineSettings settings;
  settings.store = td::SqliteStore::InMemory();
  settings.levelTable = Table();
  settings.seed = 1;
  std::string fault;
  auto engine = td::Engine::Create(std::move(settings), fault);
  if (!engine) __builtin_trap();
  std::ostringstream out;
  td::ScenarioRunner runner(*engine, out, td::kBootScene);
  runner.Run(commands, error);
  return 0;
}
