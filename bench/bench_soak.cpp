// The soak: the bot plays every shipped level in order as a new player would (a fresh save,
// coins spent on upgrades, a failed level tried again), in one run of the game. Resident
// memory is read after the first level and after the last: a run that keeps what it no
// longer needs grows with every level. Built with the sanitizers (build-asan, `make soak`) it
// is also a long run of the whole game under AddressSanitizer and UndefinedBehaviorSanitizer.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/LevelCheck.h"
#include "level/LevelTable.h"

namespace {

using namespace td;

// [Limit: growth of the resident set from the first level to the last, in per cent]
constexpr double kAllowedGrowthPercent = 10;

double ResidentMegabytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) break;
  std::fclose(status);
  return kb / 1024;
}

void BM_SoakEveryShippedLevel(benchmark::State& state) {
  const LevelTableLoad load = LoadLevelTable(DefaultLevelTablePath());
  if (!load) {
    state.SkipWithError(load.error.c_str());
    return;
  }
  for (auto _ : state) {
    LevelCheckSettings settings;
    settings.table = load.table;
    settings.seed = 1;
    double first = 0, last = 0;
    int won = 0, levels = 0;
    CheckLevels(settings, [&](const LevelCheckResult& result, int total) {
      ++levels;
      if (result.outcome == LevelCheckResult::Outcome::Won) ++won;
      if (levels == 1) first = ResidentMegabytes();
      if (levels == total) last = ResidentMegabytes();
    });
    const double growth = first > 0 ? (last - first) / first * 100 : 0;
    state.counters["levels"] = levels;
    state.counters["won"] = won;
    state.counters["rss_first_MB"] = first;
    state.counters["rss_last_MB"] = last;
    state.counters["growth_pct"] = growth;
    if (levels != static_cast<int>(load.table->levels.size())) state.SkipWithError("the bot did not reach the last level");
    else if (growth > kAllowedGrowthPercent)
      state.SkipWithError(("resident memory grew " + std::to_string(growth) + " % from the first level to the last").c_str());
  }
}
BENCHMARK(BM_SoakEveryShippedLevel)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
