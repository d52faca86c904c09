// Recording sessions of the real binary and playing them back: the replay must end with the
// recorded store and dump, refuse what it cannot reproduce, and notice when it ends otherwise.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "support/BinaryRun.h"
#include "support/LoopbackServer.h"

namespace td {
namespace {

using test::BinaryResult;
using test::ReadText;
using test::RunGame;
using test::ScratchDir;

const std::string kSource = TROOPDASH_SOURCE_DIR;

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The last dump a run printed, or the recorded end of a replay file.
nlohmann::json LastDump(const std::string& text, const char* prefix = "") {
  nlohmann::json last;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(std::string(prefix) + "{\"dump\"")) last = nlohmann::json::parse(line.substr(std::strlen(prefix)));
  return last;
}

struct RecordedRun {
  const char* name;
  std::string args;    // besides --record and --data-dir
  std::string before;  // a script run first in the same data folder: the store the session finds
};

TEST(Replay, RecordedRunsReplayToTheSameStoreAndDump) {
  auto server = std::make_unique<test::LoopbackServer>(200, R"({"isAdsOn": true, "isBannerOn": false, "AdsFrequancy1": 2})");
  const std::string docs = kSource + "/docs/scenarios/";
  const RecordedRun runs[] = {
      {"a failure", "--headless --script " + docs + "failure.txt", ""},
      {"three levels, an interstitial closed by the script", "--autoplay --seed 2 --script " + docs + "three-runs-interstitial.txt", ""},
      {"network off and on, an ad closed, taps", "--headless --script " + docs + "gift-offline.txt", ""},
      {"remote settings from a server that is gone at the replay", "--headless --remote-config " + server->url() + " --script " + docs + "remote-config.txt", ""},
      {"the bot over three levels, from a store that was there before", "--autoplay --seed 2",
       "store set TotalCoins 900\nstore set IncomeLevel 3\nlaunch\nframes 2\nquit\n"},
      {"a save whose keys hold blanks, control bytes or nothing", "--autoplay --seed 2 --frames 300",
       "store set \"a b\" 5\nstore set \"\" 2\nstore set \"new\\nline\\x01\" 3\nlaunch\nframes 2\nquit\n"},
  };
  // Every run is recorded first; the server is gone before any replay.
  std::vector<std::unique_ptr<ScratchDir>> scratches;
  std::vector<nlohmann::json> recordedDumps;
  for (const RecordedRun& run : runs) {
    SCOPED_TRACE(run.name);
    ScratchDir& scratch = *scratches.emplace_back(std::make_unique<ScratchDir>(std::string("replay") + std::to_string(scratches.size())));
    const std::string data = " --data-dir " + (scratch / "data");
    if (!run.before.empty()) {
      std::ofstream(scratch / "before.txt") << run.before;
      ASSERT_EQ(RunGame(scratch, "--headless --script " + (scratch / "before.txt") + data).exitCode, 0);
    }
    const BinaryResult recorded = RunGame(scratch, run.args + data + " --record " + (scratch / "run.replay"));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::string file = ReadText(scratch / "run.replay");
    // Where the run printed a dump at its end, that is the one the file ends with.
    const nlohmann::json end = LastDump(file, "end ");
    ASSERT_FALSE(end.is_null()) << file.substr(0, 400);
    if (const nlohmann::json printed = LastDump(recorded.out); !printed.is_null()) {
      EXPECT_EQ(printed, end);
    }
    if (!run.before.empty()) {
      EXPECT_NE(file.find(run.before.starts_with("store set Total") ? "saved TotalCoins 900\n" : "saved \"a b\" 5\n"), std::string::npos);
    }
    EXPECT_GT(end["dump"]["frame"].get<int>(), 0);
    recordedDumps.push_back(end);
  }
  server.reset();
  for (size_t i = 0; i < scratches.size(); ++i) {
    SCOPED_TRACE(runs[i].name);
    const BinaryResult replayed = RunGame(*scratches[i], "--replay " + (*scratches[i] / "run.replay"));
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(LastDump(replayed.out), recordedDumps[i]);
  }
  // The runs are what they say they are.
  EXPECT_EQ(recordedDumps[0]["dump"]["timeScale"], 0.0) << "the failure stops time";
  EXPECT_EQ(recordedDumps[1]["dump"]["ads"]["interstitialShown"], 1);
  EXPECT_EQ(recordedDumps[3]["dump"]["store"]["AdsFreq1"], 2);
  EXPECT_EQ(recordedDumps[4]["dump"]["store"]["LevelC"], 2) << "three levels played, the third one's results on screen";
}

// A replay goes only into a regular file: --record refuses anything else at once, and a window
// session's last.replay is skipped, never followed through a link, with one line.
TEST(Replay, ARecordingGoesOnlyIntoARegularFileAndSaysSoAtOnce) {
  ScratchDir scratch("record-into");
  const std::string fifo = scratch / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string data = " --data-dir " + (scratch / "data");
  for (const std::string& into : {fifo, std::string("/dev/full"), scratch.dir.string()}) {
    SCOPED_TRACE(into);
    const BinaryResult r = RunGame(scratch, "--headless --frames 5" + data + " --record " + into);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("not a file"), std::string::npos) << r.err;
  }

  const std::string env = "LSAN_OPTIONS=suppressions=" + (scratch / "lsan.supp") + ":print_suppressions=0 DISPLAY=:replay SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
  std::ofstream(scratch / "lsan.supp") << "leak:libdbus-1.so\n";
  std::filesystem::create_directories(scratch / "data");
  std::ofstream(scratch / "target") << "not to be overwritten";
  std::filesystem::create_symlink(scratch / "target", scratch / "data/last.replay");
  const std::string window = env + TROOPDASH_BINARY + " --autoplay --window --frames 20" + data;
  BinaryResult r = test::RunShell(scratch, window + " >/dev/null");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
  EXPECT_EQ(ReadText(scratch / "target"), "not to be overwritten");

  std::filesystem::remove(scratch / "data/last.replay");
  ASSERT_EQ(::mkfifo((scratch / "data/last.replay").c_str(), 0600), 0);
  r = test::RunShell(scratch, window + " >/dev/null");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("FIFO"), std::string::npos) << r.err;
}

// A disk that fills while recording: one line, the session plays on, and the file is cut back
// to its last whole frame, so it still replays.
TEST(Replay, AFullDiskStopsTheRecordingInOneLineAndLeavesAReplayableFile) {
  ScratchDir scratch("record-full");
  const std::string mnt = scratch / "mnt";
  std::filesystem::create_directories(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  {
    std::ofstream filler(mnt + "/filler", std::ios::binary);
    filler << std::string(44 * 1024, 'f');
  }
  const BinaryResult r = RunGame(scratch, "--autoplay --seed 2 --frames 20000 --data-dir " + (scratch / "data") + " --record " + mnt + "/run.replay");
  const std::string file = ReadText(mnt + "/run.replay");
  std::filesystem::copy_file(mnt + "/run.replay", scratch / "run.replay");
  ::umount2(mnt.c_str(), MNT_DETACH);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("the replay stops here"), std::string::npos) << r.err;
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.back(), '\n') << "whole lines only";
  EXPECT_EQ(file.find("\nend "), std::string::npos);
  const BinaryResult replayed = RunGame(scratch, "--replay " + (scratch / "run.replay"));
  EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
}

struct Session {
  ScratchDir scratch{"replay"};
  std::string path = scratch / "run.replay";
  Session() {
    const BinaryResult r = RunGame(scratch, "--autoplay --frames 900 --seed 5 --data-dir " + (scratch / "data") + " --record " + path);
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  std::string Edited(const std::regex& line, const std::string& by) {
    const std::string edited = scratch / "edited.replay";
    std::ofstream(edited) << std::regex_replace(ReadText(path), line, by);
    return edited;
  }
};

TEST(Replay, WhatCannotBeReproducedIsRefusedInOneLineWithExitTwo) {
  Session session;
  struct Case {
    const char* what;
    std::regex line;
    std::string by;
    std::string extra;
    const char* says;
  };
  const Case cases[] = {
      {"another version", std::regex("^version .*$", std::regex::multiline), "version 0.0.1-other", "", "recorded by version 0.0.1-other"},
      {"another table", std::regex("^levels [0-9a-f]+", std::regex::multiline), "levels 0123456789abcdef", "", "another level table"},
      {"another table named", std::regex("^troopdash-replay 1$", std::regex::multiline), "troopdash-replay 1", " --levels " + kSource + "/docs/scenarios/fight-levels.json", "another level table"},
      {"a garbled line", std::regex("^launch 0$", std::regex::multiline), "launch zero", "", "edited.replay:"},
      {"no replay at all", std::regex("^troopdash-replay 1$", std::regex::multiline), "{\"levels\": []}", "", "not a replay file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BinaryResult r = RunGame(session.scratch, "--replay " + session.Edited(c.line, c.by) + c.extra);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(Replay, AReplayThatEndsOtherwiseSaysWhereAndExitsOne) {
  Session session;
  // Without the bot's finger the run never starts.
  const BinaryResult r = RunGame(session.scratch, "--replay " + session.Edited(std::regex("^touch .*\n", std::regex::multiline), ""));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("ended otherwise"), std::string::npos) << r.err;
  EXPECT_FALSE(LastDump(r.out).is_null()) << "the replay's own dump is still printed";

  // A recorded end that holds a huge value: the line shows its start, and says how long it is.
  const std::string huge(100000, 'x');
  const BinaryResult cut = RunGame(session.scratch, "--replay " + session.Edited(std::regex("\"scene\":1,"), "\"scene\":\"" + huge + "\","));
  EXPECT_EQ(cut.exitCode, 1);
  EXPECT_EQ(Lines(cut.err), 1);
  EXPECT_LT(cut.err.size(), 600u) << cut.err.substr(0, 600);
  EXPECT_NE(cut.err.find("(100002 characters)"), std::string::npos) << cut.err.substr(0, 600);
}

// A window replay in the middle of an hour-long recorded frame still hears a signal: SDL turns
// it into a quit, and the replay ends there.
TEST(Replay, AWindowReplayQuitsOnASignalWhateverFrameItIsIn) {
  Session session;
  const std::string path = session.Edited(std::regex("^launch 0$", std::regex::multiline), "launch 0\nframe 3600");
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    setenv("DISPLAY", ":replay", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    freopen("/dev/null", "w", stdout);
    execl(TROOPDASH_BINARY, TROOPDASH_BINARY, "--replay", path.c_str(), "--window", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));  // into the long frame
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  pid_t done = 0;
  // Generous: the fault this catches is an hour.
  for (int i = 0; i < 300 && (done = waitpid(child, &status, WNOHANG)) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (done == 0) kill(child, SIGKILL), waitpid(child, &status, 0);
  EXPECT_EQ(done, child) << "still waiting out the frame";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A window session on the clock (SDL's offscreen driver stands in for a display): every frame
// has its own measured length, and both a headless and a window replay end where it ended.
TEST(Replay, AWindowSessionGoesToLastReplayAndReplaysOnItsRecordedClock) {
  ScratchDir scratch("replay");
  // With a display set SDL opens a D-Bus connection whose library keeps one allocation to the
  // end (the leak checker of the sanitizer build would fail the run for it).
  std::ofstream(scratch / "lsan.supp") << "leak:libdbus-1.so\n";
  const std::string env = "LSAN_OPTIONS=suppressions=" + (scratch / "lsan.supp") + ":print_suppressions=0 LP_NUM_THREADS=1 DISPLAY=:replay SDL_VIDEODRIVER=offscreen ";
  const std::string window = env + TROOPDASH_BINARY + " --autoplay --window --frames 200 --seed 2 --data-dir " + (scratch / "data");
  ASSERT_EQ(test::RunShell(scratch, window + " >/dev/null").exitCode, 0);
  ASSERT_EQ(test::RunShell(scratch, window + " --record " + (scratch / "also.replay") + " >/dev/null").exitCode, 0);
  const std::string last = ReadText(scratch / "data/last.replay");
  EXPECT_EQ(last, ReadText(scratch / "also.replay")) << "--record writes the same lines";
  EXPECT_EQ(last.find("\ntroopdash-replay 1\n"), std::string::npos) << "replaced at each launch, not appended";
  std::set<std::string> lengths;
  std::istringstream lines(last);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("frame ")) lengths.insert(line);
  EXPECT_GT(lengths.size(), 20u) << "frame lengths from the clock";
  EXPECT_NE(last.find("\ntouch down"), std::string::npos) << "the bot's finger";

  const nlohmann::json end = LastDump(last, "end ");
  const BinaryResult headless = RunGame(scratch, "--replay " + (scratch / "data/last.replay"));
  EXPECT_EQ(headless.exitCode, 0) << headless.err;
  EXPECT_EQ(LastDump(headless.out), end);
  const BinaryResult inWindow = test::RunShell(scratch, env + TROOPDASH_BINARY + " --replay " + (scratch / "data/last.replay") + " --window");
  EXPECT_EQ(inWindow.exitCode, 0) << inWindow.err;
  EXPECT_EQ(LastDump(inWindow.out), end);
}

}  // namespace
}  // namespace td
