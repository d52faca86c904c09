#include "app/Options.h"

#include <gtest/gtest.h>

#include <vector>

namespace td {
namespace {

std::optional<Options> Parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "troopdash");
  return ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), error);
}

TEST(Options, EveryOptionOfTheTableIsUnderstood) {
  std::string error;
  const auto o = Parse({"--headless", "--frames", "90", "--data-dir", "/tmp/x", "--remote-config=http://h/c.json",
                        "--offline", "--seed", "7", "--script", "s.txt", "--scene", "sandbox"},
                       error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->frames, 90);
  EXPECT_EQ(o->dataDir, "/tmp/x");
  EXPECT_EQ(o->remoteConfig, "http://h/c.json");
  EXPECT_TRUE(o->offline);
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->script, "s.txt");
  EXPECT_EQ(o->scene, "sandbox");

  const auto shot = Parse({"--screenshot", "shot.png", "--at", "2.5"}, error);
  ASSERT_TRUE(shot) << error;
  EXPECT_EQ(shot->screenshot, "shot.png");
  EXPECT_EQ(shot->at, 2.5);

  const auto check = Parse({"--check-levels", "--troop-level", "5", "--chart", "c.svg", "--careless"}, error);
  ASSERT_TRUE(check) << error;
  EXPECT_TRUE(check->checkLevels);
  EXPECT_EQ(check->troopLevel, 5);
  EXPECT_EQ(check->chart, "c.svg");
  EXPECT_TRUE(check->careless);
}

TEST(Options, ABadOptionOrValueGivesOneLine) {
  struct Case {
    std::vector<const char*> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--level", "-1"}, "'-1'"},
      {{"--level", "two"}, "'two'"},
      {{"--frames"}, "needs a value N"},
      {{"--frames", "ten"}, "'ten'"},
      {{"--frames", "-3"}, "'-3'"},
      {{"--seed", "1.5"}, "'1.5'"},
      {{"--screenshot", "shot.jpg"}, "does not end in .png"},
      {{"--screenshot", "s.png", "--at", "soon"}, "'soon'"},
      {{"--at", "2"}, "--at goes with --screenshot"},
      {{"--headless", "--screenshot", "s.png"}, "needs window mode"},
      {{"--offline=yes"}, "takes no value"},
      {{"--data-dir="}, "needs a value DIR"},
      {{"--check-levels", "--troop-level", "0"}, "'0'"},
      {{"--check-levels", "--chart", "c.png"}, "does not end in .svg"},
      {{"--troop-level", "3"}, "--troop-level goes with --check-levels"},
      {{"--careless"}, "--careless goes with --check-levels"},
      {{"--check-levels", "--autoplay"}, "plays the whole table by itself"},
  };
  for (const Case& c : cases) {
    std::string error;
    SCOPED_TRACE(c.args[0]);
    EXPECT_FALSE(Parse(c.args, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_TRUE(error.starts_with("troopdash: "));
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(Options, HelpListsEveryOptionAndTheScenarioCommands) {
  const std::string help = HelpText();
  for (const OptionSpec& spec : OptionTable()) EXPECT_NE(help.find(spec.name), std::string::npos) << spec.name;
  for (const char* command : {"store set", "launch", "drag", "tap PATH", "ad fill", "remote KEY", "inspect", "dump", "quit"})
    EXPECT_NE(help.find(command), std::string::npos) << command;
}

}  // namespace
}  // namespace td
