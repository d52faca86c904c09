// A real run of a growing crowd: the game's level scene on a generated track with gates and
// hazards, one member at the start, and a first gate that adds the rest (300 to 5 000 in all,
// or the counts given as arguments, up to 10 000: `bench_crowd_run 3000 10000`). The road grows
// with the count, so that the whole crowd finds room on it.
// Each repetition is one run, reported on its own line and then with the others' (the median):
//  - gate_ms: the frame in which the gate's members are made; gate_faults: the page faults in
//    it (memory the process takes fresh from the system; the first repetition's gate is the
//    first such gate of a fresh process, as a player's first big gate is, and the game holds
//    its heap ready so that it costs no more than the later ones); gate_slow: how many of the
//    60 frames after it took longer than 16.7 ms;
//  - run_median_ms, run_p95_ms: 180 frames of the crowd running, from half a second after the
//    gate on, past gates and hazards; members: how many ran then, on average (the hazards
//    catch some);
//  - spacing: the smallest distance between two members over two radii, at the end (members
//    are never to come closer than 0.9); close: members within 1.2 x two radii of a member, on
//    average (a crowd that compresses has more).
// Times are CPU time (RunStart.h); run it on one core (taskset -c N) for figures that compare.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "RunStart.h"
#include "app/Engine.h"
#include "content/Scenes.h"
#include "level/Data.h"
#include "engine/nav/NavMeshAgent.h"
#include "platform/sqlite/SqliteStore.h"
#include "state/StoredSettings.h"

namespace {

using namespace td;

using bench::kFrame;
using bench::TimedFrame;

std::shared_ptr<const Data> RunTable(int members) {
  auto table = std::make_shared<Data>();
  Data::Levels r;
  // A member takes about 0.05 units of road; the crowd grows ahead of the gate too.
  r.yolSayisi = 40 + members / 250;
  for (int k = 0; k < 12; ++k) {
    const int value = k == 0 ? members - 1 : 0;  // later gates touch the leader and change nothing
    r.EventNoL.push_back(Data::Toplama);
    r.EventNoR.push_back(Data::Toplama);
    r.ValueNoL.push_back(value);
    r.ValueNoR.push_back(value);
  }
  r.EngelNo = {Data::LCogwheel, Data::RCylinder, Data::Hammer1, Data::CylinderWheel, Data::knifeHoriz, Data::LatMovCog,
               Data::RCogWheel, Data::LCylinder, Data::Hammer2, Data::CenterCone};
  table->levels.push_back(r);
  return table;
}

struct Spacing {
  float closest = 0;  // over two radii
  float close = 0;    // neighbours within 1.2 x two radii, per member
};

Spacing MeasureSpacing(World& world) {
  struct P {
    float x, z, r;
  };
  std::vector<P> members;
  const Transform& origin = world.Find("/PlayerOrigin")->transform();
  for (int i = 2; i < origin.childCount(); ++i) {
    const Transform& t = origin.GetChild(i);
    const auto* agent = t.gameObject().GetComponent<NavMeshAgent>();
    if (!agent || !agent->isOnNavMesh()) continue;
    members.push_back({t.position().x, t.position().z, agent->radius});
  }
  std::sort(members.begin(), members.end(), [](const P& a, const P& b) { return a.z < b.z; });
  Spacing s{1e9f, 0};
  long closePairs = 0;
  for (size_t i = 0; i < members.size(); ++i)
    for (size_t j = i + 1; j < members.size() && members[j].z - members[i].z < 1.2f * 2 * members[i].r; ++j) {
      const float dx = members[j].x - members[i].x, dz = members[j].z - members[i].z;
      const float ratio = std::sqrt(dx * dx + dz * dz) / (members[i].r + members[j].r);
      s.closest = std::min(s.closest, ratio);
      if (ratio < 1.2f) ++closePairs;
    }
  if (!members.empty()) s.close = 2.0f * static_cast<float>(closePairs) / static_cast<float>(members.size());
  return s;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

int Troops(World& world) {
  GameObject* origin = world.Find("/PlayerOrigin");
  return origin ? origin->transform().childCount() - 2 : 0;
}

void BM_CrowdRun(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  for (auto _ : state) {
    EngineSettings settings;
    settings.store = SqliteStore::InMemory();
    settings.levelTable = RunTable(members);
    settings.heapHeldReady = kHeapHeldReady;  // as the game does
    std::string error;
    auto engine = Engine::Create(std::move(settings), error);
    if (!engine) {
      state.SkipWithError(error.c_str());
      return;
    }
    StoredSettings::WriteInt(keys::TroopLevel, 1);
    World& world = engine->world();
    engine->Launch(kLevelScene);
    for (int i = 0; i < 10; ++i) engine->Frame(kFrame);
    bench::StartRun(*engine);

    double gateMs = 0;
    long gateFaults = 0;
    for (int frame = 0; frame < 60 * 20 && Troops(world) < members; ++frame) {
      const long faultsBefore = MinorFaults();
      gateMs = TimedFrame(*engine);
      gateFaults = MinorFaults() - faultsBefore;
    }
    if (Troops(world) < members) {
      state.SkipWithError("the crowd never reached the gate");
      return;
    }
    int slow = 0;
    std::vector<double> after;
    for (int i = 0; i < 60; ++i) after.push_back(TimedFrame(*engine));
    for (double ms : after) slow += ms > 1000.0 / 60.0;
    // The running frames: half a second after the gate on, for three seconds.
    std::vector<double> running(after.begin() + 30, after.end());
    const int before = Troops(world);
    for (int i = 0; i < 150; ++i) running.push_back(TimedFrame(*engine));
    std::sort(running.begin(), running.end());
    const Spacing spacing = MeasureSpacing(world);

    state.counters["gate_ms"] = gateMs;
    state.counters["gate_faults"] = static_cast<double>(gateFaults);
    state.counters["gate_slow"] = slow;
    state.counters["run_median_ms"] = running[running.size() / 2];
    state.counters["run_p95_ms"] = running[running.size() * 95 / 100];
    state.counters["members"] = (before + Troops(world)) / 2;
    state.counters["spacing"] = spacing.closest;
    state.counters["close"] = spacing.close;
  }
}
constexpr int kMaxMembers = 10000;

// The counts among the arguments (plain numbers), taken out of them; Google Benchmark reads
// the rest.
bool TakeCounts(int& argc, char** argv, std::vector<int>& counts) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    const long n = std::strtol(argv[i], &end, 10);
    if (argv[i][0] == '-' || end == argv[i] || *end != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    if (n < 2 || n > kMaxMembers) {
      std::fprintf(stderr, "bench_crowd_run: a crowd of %s members: give 2 to %d\n", argv[i], kMaxMembers);
      return false;
    }
    counts.push_back(static_cast<int>(n));
  }
  argc = kept;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  if (!TakeCounts(argc, argv, counts)) return 2;
  if (counts.empty()) counts = {300, 500, 1000, 3000, 5000};
  auto* run = benchmark::RegisterBenchmark("BM_CrowdRun", BM_CrowdRun);
  for (int n : counts) run->Arg(n);
  run->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
