// The soak: the bot plays every shipped level in order as a new player would (a fresh save,
// coins spent on upgrades, a failed level tried again), in one run of the game, and then all of
// them once more in a second run of the game in the same process. Built with the sanitizers
// (build-asan, `make soak`) it is a long run of the whole game under AddressSanitizer and
// UndefinedBehaviorSanitizer.
//
// Memory is read after every level. After the first level it is well below what the later,
// bigger levels need (the physics world keeps the capacity its largest crowd asked for, the
// allocator keeps freed pages), so the first level shows where a run starts and the end of the
// first pass where it settles; the check is that the second pass ends within 10 % of the first:
// a run that keeps what it no longer needs grows again. What is compared is the live heap (the
// bytes allocated and not freed), with the resident set shown beside it: the resident set also
// counts what the allocator keeps of freed memory (glibc's fragments grow it a little with every
// pass) and, under AddressSanitizer, the quarantine of freed blocks (up to 256 MB).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "app/LevelCheck.h"
#include "app/LevelTableFile.h"

#if defined(__SANITIZE_ADDRESS__)
#define TROOPDASH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TROOPDASH_ASAN 1
#endif
#endif
#ifdef TROOPDASH_ASAN
// The sanitizer runtime's own count (gcc installs no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace td;

// [Limit: growth from the end of the first pass to the end of the second, in per cent]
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

// What the check compares: the live heap, as the sanitizer's allocator or glibc's counts it.
double CheckedMegabytes() {
#ifdef TROOPDASH_ASAN
  return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024 * 1024);
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024 * 1024);
#endif
}

struct Pass {
  int levels = 0, won = 0;
  double firstChecked = 0, lastChecked = 0, firstResident = 0, lastResident = 0;
};

Pass PlayEveryLevel(const std::shared_ptr<const Data>& table, int pass) {
  LevelCheckSettings settings;
  settings.table = table;
  settings.seed = 1;
  Pass p;
  CheckLevels(settings, [&](const LevelCheckResult& result, int total) {
    ++p.levels;
    if (result.outcome == LevelCheckResult::Outcome::Won) ++p.won;
    const double checked = CheckedMegabytes(), resident = ResidentMegabytes();
    if (p.levels == 1) p.firstChecked = checked, p.firstResident = resident;
    p.lastChecked = checked, p.lastResident = resident;
    std::fprintf(stderr, "soak: pass %d, level %d of %d %s, %.1f MB live heap, %.1f MB resident\n", pass, p.levels, total,
                 result.outcome == LevelCheckResult::Outcome::Won ? "won" : "lost", checked, resident);
  });
  return p;
}

void BM_SoakEveryShippedLevel(benchmark::State& state) {
  const LevelTableLoad load = LoadLevelTable(DefaultLevelTablePath());
  if (!load) {
    state.SkipWithError(load.error.c_str());
    return;
  }
  for (auto _ : state) {
    const Pass first = PlayEveryLevel(load.table, 1);
    const Pass second = PlayEveryLevel(load.table, 2);
    const double growth = first.lastChecked > 0 ? (second.lastChecked - first.lastChecked) / first.lastChecked * 100 : 0;
    std::fprintf(stderr,
                 "soak: live heap %.1f MB after the first level, %.1f MB after the last, %.1f MB after the last of the "
                 "second pass (%+.1f %%); resident %.1f, %.1f and %.1f MB\n",
                 first.firstChecked, first.lastChecked, second.lastChecked, growth, first.firstResident,
                 first.lastResident, second.lastResident);
    state.counters["levels"] = first.levels;
    state.counters["won"] = first.won;
    state.counters["rss_first_level_MB"] = first.firstResident;
    state.counters["rss_pass1_end_MB"] = first.lastResident;
    state.counters["rss_pass2_end_MB"] = second.lastResident;
    state.counters["first_level_MB"] = first.firstChecked;
    state.counters["pass1_end_MB"] = first.lastChecked;
    state.counters["pass2_end_MB"] = second.lastChecked;
    state.counters["growth_pct"] = growth;
    const int total = static_cast<int>(load.table->levels.size());
    if (first.levels != total || second.levels != total)
      state.SkipWithError("the bot did not reach the last level");
    else if (growth > kAllowedGrowthPercent)
      state.SkipWithError(("the live heap grew " + std::to_string(growth) + " % from the end of the first pass to the end of the second").c_str());
  }
}
BENCHMARK(BM_SoakEveryShippedLevel)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
