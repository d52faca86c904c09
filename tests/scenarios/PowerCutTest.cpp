// A power cut while the bot plays: only what the game synced is on the disk afterwards (the
// SyncedOnly library keeps exactly that), and the save must still hold every level the player
// completed.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/BinaryRun.h"

namespace td {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;

// How often a line occurs in `text`.
int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The bot plays headless under the library until it has started `levels` levels, then the
// process is killed; what it printed is returned.
std::string PlayAndCut(const fs::path& data, const fs::path& copies, int levels) {
  int out[2];
  if (pipe(out) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    setenv("LD_PRELOAD", TROOPDASH_SYNCED_ONLY, 1);
    setenv("TROOPDASH_SYNCED_DIR", data.c_str(), 1);
    setenv("TROOPDASH_SYNCED_COPY", copies.c_str(), 1);
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    execl(TROOPDASH_BINARY, TROOPDASH_BINARY, "--headless", "--autoplay", "--seed", "5", "--frames", "100000000",
          "--data-dir", data.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string printed;
  char buffer[4096];
  bool killed = false;
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
    printed.append(buffer, static_cast<size_t>(got));
    if (!killed && Count(printed, " started\n") >= levels) killed = kill(child, SIGKILL) == 0;
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the game ended by itself: " << printed;
  return printed;
}

TEST(PowerCut, TheSaveHoldsEveryLevelCompletedBeforeTheCut) {
  ScratchDir scratch("powercut");
  const fs::path data = fs::canonical(scratch.dir) / "data";
  const fs::path copies = fs::canonical(scratch.dir) / "synced";
  const fs::path after = fs::canonical(scratch.dir) / "after";
  fs::create_directories(data);
  fs::create_directories(copies);
  const std::string printed = PlayAndCut(data, copies, 5);
  // Every level started but the one under way was completed first.
  const int completed = Count(printed, " started\n") - 1;
  ASSERT_GE(completed, 4) << printed;

  // The disk as the power cut leaves it: the synced copies, nothing else.
  fs::create_directories(after);
  for (const auto& entry : fs::directory_iterator(copies))
    if (entry.path().extension() != ".part") fs::copy_file(entry.path(), after / entry.path().filename());
  const std::string script = scratch / "read.txt";
  std::FILE* file = std::fopen(script.c_str(), "w");
  std::fputs("store get LevelC\nstore get TroopLevel\n", file);
  std::fclose(file);
  const test::BinaryResult read = test::RunGame(scratch, "--headless --script " + script + " --data-dir " + after.string());
  ASSERT_EQ(read.exitCode, 0) << read.err;
  EXPECT_EQ(read.err, "") << "the save reads back without a fault";
  const size_t at = read.out.find("{\"store\":{\"LevelC\":");
  ASSERT_NE(at, std::string::npos) << read.out;
  const int levelC = std::atoi(read.out.c_str() + at + 19);
  EXPECT_GE(levelC, completed) << read.out << printed;
  EXPECT_LE(levelC, completed + 1) << read.out;
}

}  // namespace
}  // namespace td
