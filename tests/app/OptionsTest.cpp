/*
 * Checks how the command line becomes an Options value or a one-line error. Each test hands
 * argument lists to the Parse helper, which runs ParseOptions, and then looks either at the
 * returned fields or at the error text. The refusal tests are tables of arguments and the words
 * the message must hold, including files that would block or flood a reader. The last test holds
 * the help text against the table of verbs, so an option listed there without its usage in the
 * help makes it fail.
 */
#include "app/Options.h"

#include "app/Verbs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace td {
namespace {

// Puts a program name in front, since argv[0] is not an option: {"-h"} reaches ParseOptions as
// argc 2. The vector is taken by value, so the insertion leaves the caller's table of cases alone.
// No null pointer ends the array; argc alone bounds it.
std::optional<Options> Parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "troopdash");
  return ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), error);
}

// Has to be a real file, because --script is refused at parsing when its path does not exist. The
// macro must expand to a string literal for the two parts to join.
const char* const kScript = TROOPDASH_SOURCE_DIR "/docs/scenarios/fight.txt";

TEST(Options, EveryOptionOfTheTableIsUnderstood) {
  std::string error;
  // Values come in both spellings here, as the next argument and after an equals sign.
  const auto o = Parse({"--headless", "--frames", "90", "--data-dir", "/tmp/x", "--remote-config=http://h/c.json",
                        "--offline", "--seed", "7", "--script", kScript, "--scene", "sandbox"},
                       error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->frames, 90);
  EXPECT_EQ(o->dataDir, "/tmp/x");
  EXPECT_EQ(o->remoteConfig, "http://h/c.json");
  EXPECT_TRUE(o->offline);
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->script, kScript);
  EXPECT_EQ(o->scene, "sandbox");

  const auto shot = Parse({"--screenshot", "shot.png", "--at", "2.5"}, error);
  ASSERT_TRUE(shot) << error;
  EXPECT_EQ(shot->screenshot, "shot.png");
  // 2.5 has an exact binary form, so plain equality is enough.
  EXPECT_EQ(shot->at, 2.5);

  // The other three options are accepted only beside --check-levels, so they are tried together
  // with it.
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
    // A fragment to be found anywhere in the message, not the whole of it.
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
      {{"--screenshot", "s.png", "--at", "1e9"}, "past a day of frames"},
      {{"--screenshot", "s.png", "--at", "1e30"}, "past a day of frames"},
      {{"--headless", "--screenshot", "s.png"}, "needs window mode"},
      {{"--offline=yes"}, "takes no value"},
      {{"--data-dir="}, "needs a value DIR"},
      {{"--check-levels", "--troop-level", "0"}, "'0'"},
      {{"--check-levels", "--chart", "c.png"}, "does not end in .svg"},
      {{"--troop-level", "3"}, "--troop-level goes with --check-levels"},
      {{"--careless"}, "--careless goes with --check-levels"},
      {{"--check-levels", "--autoplay"}, "plays the whole table by itself"},
      {{"--window"}, "--window goes with --replay, --autoplay or --script"},
      {{"--window", "--headless", "--autoplay"}, "exclude each other"},
      {{"--replay", TROOPDASH_SOURCE_DIR "/data/levels.json", "--seed", "3"}, "--replay takes only"},
      {{"--replay", TROOPDASH_SOURCE_DIR "/data/levels.json", "--autoplay"}, "--replay takes only"},
      {{"--record"}, "needs a value FILE"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the checks.
    std::string error;
    SCOPED_TRACE(c.args[0]);
    EXPECT_FALSE(Parse(c.args, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_TRUE(error.starts_with("troopdash: "));
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// Every option that names a file to read refuses, before reading anything, what would hang the
// read, fill memory or only fail later with a misleading fault.
TEST(Options, FileOptionsRefuseWhatIsNotARegularReadableFileOfSaneSize) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time apart; mkfifo fails if its path
  // already exists.
  const fs::path dir = fs::temp_directory_path() / ("troopdash-options-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string fifo = (dir / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = (dir / "big.json").string();
  // The temporary stream creates the file and the comma passes its path on, so the file exists
  // when resize_file runs. The size is 4194304 + 1 = 4194305 bytes, the number the message below
  // must quote.
  fs::resize_file((std::ofstream(big), big), (4u << 20) + 1);  // sparse: no disk used

  struct Case {
    const char* path;
    const char* says;
  };
  const Case cases[] = {
      {"/tmp", "is a folder, not a file"},
      {fifo.c_str(), "is a FIFO (named pipe), not a file"},
      {"/dev/zero", "is a device, not a file"},
      {"/dev/urandom", "is a device, not a file"},
      {"/nonexistent/levels.json", "does not exist"},
      {big.c_str(), "is too large (4194305 bytes; the limit is "},
  };
  for (const char* option : {"--levels", "--script", "--remote-config"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(option) + " " + c.path);
      std::string error;
      EXPECT_FALSE(Parse({option, c.path}, error));
      // rfind with position 0 can match only at the start, so this tests a prefix: program,
      // option, quoted path and reason, in that order.
      EXPECT_EQ(error.rfind("troopdash: " + std::string(option) + " '" + c.path + "' " + c.says, 0), 0u) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos);
    }
  }
  std::string error;
  // The option that refused the bad paths above takes an http address, which is not looked up as a
  // file.
  EXPECT_TRUE(Parse({"--levels", TROOPDASH_SOURCE_DIR "/data/levels.json", "--remote-config", "http://h/c.json"}, error)) << error;
  fs::remove_all(dir);
}

TEST(Options, SizeTakesWidthByHeightInPixels) {
  std::string error;
  const auto wide = Parse({"--size", "1280x720"}, error);
  ASSERT_TRUE(wide) << error;
  EXPECT_EQ(wide->width, 1280);
  EXPECT_EQ(wide->height, 720);
  // "0x720" must read as width 0 and not as a hexadecimal number. The others lack a part, have one
  // too many, use a capital X, leave the range or end in a blank.
  for (const char* bad : {"1280", "1280x", "0x720", "1280x720x3", "1280X720", "20000x720", "-5x720", "1280x720 "}) {
    EXPECT_FALSE(Parse({"--size", bad}, error)) << bad;
    EXPECT_NE(error.find("--size"), std::string::npos) << error;
  }
}

TEST(Options, HelpListsEveryOptionTheControlsAndTheScenarioCommandsWithinAHundredColumns) {
  const std::string help = HelpText();
  for (const VerbSpec& spec : VerbTable()) {
    // The dialects are bits in a mask, and a verb may lack the one for the command line; such a
    // verb is skipped.
    if (!(spec.dialects & static_cast<uint8_t>(Dialect::Option))) continue;
    EXPECT_NE(help.find(spec.usage), std::string::npos) << spec.usage;
  }
  for (const char* command : {"store set", "launch", "drag", "tap PATH", "ad fill", "remote KEY", "inspect", "dump", "quit",
                              "window focus", "window minimize", "window size W H", "key down NAME"})
    EXPECT_NE(help.find(command), std::string::npos) << command;
  EXPECT_NE(help.find("\nControls:\n"), std::string::npos);
  size_t start = 0;
  // The length leaves out the newline and counts bytes, so a character of several bytes counts
  // more than once. Text after the last newline is not measured.
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 100u) << help.substr(start, end - start);

  std::string error;
  const auto shortHelp = Parse({"-h"}, error);
  ASSERT_TRUE(shortHelp) << error;
  EXPECT_TRUE(shortHelp->help);
  const auto version = Parse({"--version"}, error);
  ASSERT_TRUE(version) << error;
  EXPECT_TRUE(version->version);
  EXPECT_EQ(VersionText(), "troopdash " TROOPDASH_VERSION "\n");
}

}  // namespace
}  // namespace td
