// The pause, the keys and the window's own events, through scenario scripts run against the
// real binary; and the no-display fallback, which must leave a player's save alone.

#include "support/WholeRun.h"

#include <fstream>
#include <iterator>

namespace td {
namespace {

using test::Of;
using test::Reports;
using test::RunResult;
using test::WholeRun;

const std::string kSource = TROOPDASH_SOURCE_DIR;

struct PauseAndInput : WholeRun {
  // A docs scenario over bare tracks; its dumps in order.
  std::vector<nlohmann::json> Dumps(const std::string& name, std::vector<nlohmann::json>* inspects = nullptr) {
    const RunResult r = Run("--headless " + DataDir() + " --levels " + kSource + "/docs/scenarios/bare-levels.json --script " +
                            kSource + "/docs/scenarios/" + name + ".txt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto reports = Reports(r.out);
    if (inspects) *inspects = Of(reports, "inspect");
    return Of(reports, "dump");
  }
};

float X(const nlohmann::json& dump) { return dump["origin"][0].get<float>(); }
float Z(const nlohmann::json& dump) { return dump["origin"][2].get<float>(); }

TEST_F(PauseAndInput, FocusLossAndEscapeHoldTheRunOnThePausePanelUntilEscapeResumesIt) {
  std::vector<nlohmann::json> inspects;
  const auto d = Dumps("pause", &inspects);
  ASSERT_EQ(d.size(), 5u);
  ASSERT_EQ(inspects.size(), 2u);
  // Focus off for 5 s, on again for 1 s: 360 app frames, no game time, the crowd where it was.
  EXPECT_EQ(d[1]["frame"].get<int>() - d[0]["frame"].get<int>(), 360);
  EXPECT_EQ(d[1]["time"], d[0]["time"]);
  EXPECT_EQ(Z(d[1]), Z(d[0]));
  EXPECT_TRUE(inspects[0]["active"].get<bool>()) << "the pause panel shows";
  // Escape resumes: a second of game time, the crowd runs on.
  EXPECT_NEAR(d[2]["time"].get<double>() - d[1]["time"].get<double>(), 1.0, 1e-4);
  EXPECT_GT(Z(d[2]), Z(d[1]) + 3);
  // Escape pauses again, with the panel; Escape resumes.
  EXPECT_EQ(d[3]["time"], d[2]["time"]);
  EXPECT_EQ(Z(d[3]), Z(d[2]));
  EXPECT_TRUE(inspects[1]["active"].get<bool>());
  EXPECT_NEAR(d[4]["time"].get<double>() - d[3]["time"].get<double>(), 1.0, 1e-4);
}

TEST_F(PauseAndInput, RightHeldForHalfASecondSteersRightAsASteadyDrag) {
  const auto d = Dumps("key-steer");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(X(d[0]), 0);
  EXPECT_NEAR(X(d[1]), 2.61f, 1e-4f);
}

TEST_F(PauseAndInput, ADragMovesTheCrowdByItsTravelOverTheLayoutAtAnyWindowSize) {
  const auto d = Dumps("drag-window-size");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_NEAR(X(d[0]), 2.0f, 1e-4f) << "100 pixels at 360 x 640 are 200 at 720 x 1280";
  EXPECT_NEAR(X(d[1]), 0.0f, 1e-4f);
}

TEST_F(PauseAndInput, EscapeOnTheStartScreenQuitsAndBadKeysOrSizesAreRefused) {
  const std::string script = Write("quit.txt", "launch\nframes 3\nkey down escape\nframes 600\ndump\n");
  RunResult r = Run("--headless " + DataDir() + " --script " + script);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Of(Reports(r.out), "dump").empty()) << "the app quit before the dump";

  for (const char* line : {"key down Tab", "key sideways left", "window size 0 640", "window size 720", "window focus maybe"}) {
    r = Run("--headless " + DataDir() + " --script " + Write("bad.txt", std::string("launch\n") + line + "\n"));
    EXPECT_EQ(r.exitCode, 2) << line;
    EXPECT_NE(r.err.find("bad.txt:2:"), std::string::npos) << line << ": " << r.err;
  }
}

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(PauseAndInput, WithoutADisplayTheBotAndScriptsPlayOverASaveInMemory) {
  // A player's save with some progress, in the default folder of a home of our own.
  const auto save = dir / "xdg" / "troopdash";
  const std::string made = Write("made.txt", "store set TotalCoins 145\nstore set Level 4\nlaunch\nframes 2\n");
  ASSERT_EQ(Run("--headless --data-dir " + save.string() + " --script " + made).exitCode, 0);
  const std::string before = Bytes(save / "save.db");
  ASSERT_FALSE(before.empty());

  const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + (dir / "xdg").string() + " HOME=" + dir.string() + " ";
  const std::string spend = Write("spend.txt", "launch\nframes 3\ntap /Canvas/Start/StartTroop\nstore set TotalCoins 1\nquit\n");
  // The fallback for a plain start, the bot asked for, and a script.
  for (const std::string& args : {std::string("--frames 2400"), std::string("--autoplay --frames 2400"), "--headless --script " + spend}) {
    const std::string command = env + TROOPDASH_BINARY + " " + args + " 2>" + (dir / "err.txt").string() + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << args;
    const std::string err = Bytes(dir / "err.txt");
    EXPECT_NE(err.find("in memory"), std::string::npos) << args << ": " << err;
    EXPECT_EQ(Bytes(save / "save.db"), before) << args;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(save), {}), 1) << args << ": nothing else written beside the save";
  }
}

}  // namespace
}  // namespace td
