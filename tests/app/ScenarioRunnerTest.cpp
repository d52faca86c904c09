/*
 * Checks the scenario script language from both ends: text lines parsed into commands, then those
 * commands run against an engine whose output is read back as one JSON object per line. The
 * parsing tests need no engine. The runner tests share a fixture that holds an in-memory store and
 * a small hand-built scene, feeds script text through ParseScenario and ScenarioRunner, and
 * compares the reports with the engine's own state. The last test instead starts the built game
 * binary twice, in a window and headless, and compares what the two print.
 */
#include "app/ScenarioRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Engine.h"
#include "content/Scenes.h"
#include "engine/render/TextMesh.h"
#include "platform/sqlite/SqliteStore.h"
#include "support/BinaryRun.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace td {
namespace {

// The table pairs a sample line with the op it must give; the checks after the loop look at the
// arguments, which the loop leaves alone.
TEST(ScenarioParse, EveryCommandOfTheTable) {
  struct Case {
    const char* line;
    ScenarioOp op;
  };
  const Case cases[] = {
      {"store set TotalCoins 120", ScenarioOp::StoreSet},
      {"store get TotalCoins", ScenarioOp::StoreGet},
      {"launch", ScenarioOp::Launch},
      {"frames 10", ScenarioOp::Frames},
      {"seconds 1.5", ScenarioOp::Seconds},
      {"touch down 360 400", ScenarioOp::TouchDown},
      {"touch move 380 400", ScenarioOp::TouchMove},
      {"touch up", ScenarioOp::TouchUp},
      {"drag 120 0 12", ScenarioOp::Drag},
      {"tap /Canvas/Start Button", ScenarioOp::Tap},
      {"network on", ScenarioOp::NetworkOn},
      {"network off", ScenarioOp::NetworkOff},
      {"ad fill on", ScenarioOp::AdFillOn},
      {"ad fill off", ScenarioOp::AdFillOff},
      {"ad earn", ScenarioOp::AdEarn},
      {"ad close", ScenarioOp::AdClose},
      {"ad fail", ScenarioOp::AdFail},
      {"remote isAdsOn=false AdsFrequancy1=5", ScenarioOp::Remote},
      {"inspect /PlayerOrigin/count", ScenarioOp::Inspect},
      {"dump", ScenarioOp::Dump},
      {"stats", ScenarioOp::Stats},
      {"quit  # done", ScenarioOp::Quit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string fault;
    const auto command = ParseScenarioLine(c.line, 7, fault);
    ASSERT_TRUE(command) << fault;
    EXPECT_EQ(command->op, c.op);
    // The line number is handed in by the caller and carried in the command, so that a later
    // failure while running can name its line.
    EXPECT_EQ(command->line, 7);
  }
  std::string fault;
  auto set = ParseScenarioLine("store set TotalCoins -120", 1, fault);
  EXPECT_EQ(set->text, "TotalCoins");
  EXPECT_EQ(set->value, -120);
  // Seconds are turned into frames while parsing, at 60 a second: 1.5 * 60 = 90. The runner's
  // tests rely on the same rate.
  EXPECT_EQ(ParseScenarioLine("seconds 1.5", 1, fault)->frames, 90);
  // Keys are written as replay files write them: quoted when they hold blanks.
  EXPECT_EQ(ParseScenarioLine("store set \"a b\\t\" 5", 1, fault)->text, "a b\t");
  EXPECT_EQ(ParseScenarioLine("store get \"\"", 1, fault)->text, "");
  // A path needs no quotes although it holds a blank: it runs to the end of the line, less the
  // comment and the blanks before it.
  EXPECT_EQ(ParseScenarioLine("tap /Canvas/Start Button  # the big one", 1, fault)->text, "/Canvas/Start Button");
  auto drag = ParseScenarioLine("drag -120 5 12", 1, fault);
  EXPECT_EQ(drag->x, -120);
  EXPECT_EQ(drag->y, 5);
  EXPECT_EQ(drag->frames, 12);
  auto remote = ParseScenarioLine("remote isAdsOn=false AdsFrequancy1=5", 1, fault);
  ASSERT_EQ(remote->pairs.size(), 2u);
  // Each pair is split at its equals sign and keeps its place in the line; the value stays text,
  // so 5 arrives as "5".
  EXPECT_EQ(remote->pairs[1], (std::pair<std::string, std::string>{"AdsFrequancy1", "5"}));
  // A line with only a comment gives no command and no fault. A caller has to look at the fault to
  // tell it from a bad line, which also gives no command.
  EXPECT_FALSE(ParseScenarioLine("   # only a comment", 1, fault));
  EXPECT_TRUE(fault.empty());
}

// The second column is a piece of the expected fault, not the whole message, so the wording around
// it may change. The cases cover unknown commands, absent or surplus arguments, text where a
// number belongs, and numbers out of range.
TEST(ScenarioParse, ABadLineIsReportedWithItsNumber) {
  struct Case {
    const char* line;
    const char* says;
  };
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"frames", "frames N"},
      {"frames many", "'many'"},
      {"frames -1", "'-1'"},
      {"seconds x", "'x'"},
      {"seconds 1e30", "0 to 1e9"},
      {"store set Coins lots", "'lots'"},
      {"store set Coins 99999999999", "32-bit"},
      {"store drop Coins", "store set KEY VALUE"},
      {"touch down 1", "touch down X Y"},
      {"touch sideways", "touch up"},
      {"drag 10 0 0", "at least 1"},
      {"tap", "PATH"},
      {"network maybe", "network on|off"},
      {"ad fill", "ad fill on|off"},
      {"ad watch", "ad earn|close|fail"},
      {"remote isAdsOn", "KEY=VALUE"},
      {"launch now", "'launch'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::istringstream script(std::string("launch\n# setup\n\n") + c.line + "\ndump\n");
    std::vector<ScenarioCommand> commands;
    ScenarioError error;
    EXPECT_FALSE(ParseScenario(script, commands, error));
    EXPECT_EQ(error.line, 4);
    EXPECT_NE(error.fault.find(c.says), std::string::npos) << error.fault;
  }
}

// The target of the test scene's button: its count shows how many times a tap really reached the
// bound method.
class Counter : public Behaviour<Counter> {
 public:
  TD_COMPONENT(Counter)
  int presses = 0;
  void Pressed() { ++presses; }
};

// Records touch 0 as a behaviour sees it during Update. Frames without a touch add nothing, so the
// length of the list is also the number of frames in which a touch was present, the one that ends
// it included.
class TouchLog : public Behaviour<TouchLog> {
 public:
  TD_COMPONENT(TouchLog)
  std::vector<std::pair<TouchPhase, float>> seen;  // phase and x movement, per frame touched
  void Update() override {
    const Input& input = Input::Of(world());
    if (input.touchCount() > 0) seen.emplace_back(input.GetTouch(0).phase, input.GetTouch(0).deltaPosition.x);
  }
};

constexpr int kTestScene = 40;

// The names and nesting here are what the scripts address, as in /Canvas/Start Button, so renaming
// an object breaks the paths in the tests. The label has text but no Button, which makes it the
// target that a tap must not press.
void BuildTestScene(World& world) {
  GameObject& canvas = world.Create("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& label = world.Create("Level", &canvas);
  label.AddComponent<RectTransform>();
  label.AddComponent<Text>().text = "LEVEL 3";
  GameObject& start = world.Create("Start Button", &canvas);
  auto& rect = start.AddComponent<RectTransform>();
  rect.anchor = {0.5f, 1};
  rect.offset = {0, -150};
  rect.size = {300, 120};
  auto& counter = start.AddComponent<Counter>();
  start.AddComponent<Button>().Bind(counter, &Counter::Pressed);
  world.Create("Touches").AddComponent<TouchLog>();
  GameObject& origin = world.Create("PlayerOrigin");
  origin.transform().SetPosition({1, 0, 2});
  world.Create("count", &origin).AddComponent<TextMesh>().text = "4";
  world.Create("Player", &origin);
  // With count and Player, the origin has six children, yet the dump test expects 4 troops: the
  // other two must stay out of the number.
  for (int i = 0; i < 4; ++i) world.Create("Member", &origin);
}

// One engine lives through a whole test, so a second Run continues with the same world, store and
// remote values, though it gets a new runner. The test scene is registered before any script can
// launch it.
struct RunnerFixture : ::testing::Test {
  std::unique_ptr<Engine> engine;
  std::ostringstream out;
  RunnerFixture() {
    EngineSettings settings;
    settings.store = SqliteStore::InMemory();
    std::string error;
    engine = Engine::Create(std::move(settings), error);
    engine->world().RegisterScene(kTestScene, "test", BuildTestScene);
  }
  // Parses and runs a script, then returns the reports. The output stream is never emptied, so a
  // second call in the same test would return the earlier reports too, ahead of its own.
  std::vector<nlohmann::json> Run(const std::string& text, int scene = kTestScene) {
    std::istringstream script(text);
    std::vector<ScenarioCommand> commands;
    ScenarioError error;
    // EXPECT and not ASSERT, because GoogleTest's fatal checks work only in functions that return
    // void.
    EXPECT_TRUE(ParseScenario(script, commands, error)) << error.fault;
    ScenarioRunner runner(*engine, out, scene);
    EXPECT_TRUE(runner.Run(commands, error)) << error.line << ": " << error.fault;
    std::vector<nlohmann::json> reports;
    std::istringstream lines(out.str());
    // The parser throws on a malformed line, so each test that uses Run also checks that the
    // output is valid JSON, line by line.
    for (std::string line; std::getline(lines, line);) reports.push_back(nlohmann::json::parse(line));
    return reports;
  }
};

TEST_F(RunnerFixture, InspectShowsALabelsTextAndTheObjectsState) {
  const auto r = Run("launch\nframes 1\ninspect /Canvas/Level\ninspect /PlayerOrigin/count\ninspect /Nothing\n");
  // Launch and frames print nothing, so the three reports are the three inspects. A path that
  // leads nowhere is reported with found false and does not stop the script.
  ASSERT_EQ(r.size(), 3u);
  const auto& level = r[0]["inspect"];
  EXPECT_EQ(level["path"], "/Canvas/Level");
  EXPECT_EQ(level["found"], true);
  EXPECT_EQ(level["active"], true);
  EXPECT_EQ(level["text"], "LEVEL 3");
  EXPECT_EQ(level["children"], 0);
  EXPECT_EQ(level["components"], nlohmann::json::parse(R"([{"type":"RectTransform","enabled":true},{"type":"Text","enabled":true}])"));
  EXPECT_EQ(r[1]["inspect"]["text"], "4") << "3D text counts as text";
  // The count object is never moved itself; it has its parent's (1, 0, 2), so the position
  // reported is the one in the world and not the local one.
  EXPECT_EQ(r[1]["inspect"]["position"], nlohmann::json::parse("[1.0,0.0,2.0]"));
  EXPECT_EQ(r[2]["inspect"]["found"], false);
  EXPECT_TRUE(r[2]["inspect"]["text"].is_null());
}

TEST_F(RunnerFixture, TapPressesTheBoundOperationAsAFingerWould) {
  const auto r = Run("launch\nframes 1\ntap /Canvas/Start Button\ntap /Canvas/Level\ntap /Nowhere\n");
  // A tap that presses nothing still gives a report, and the run goes on.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], nlohmann::json::parse(R"({"tap":{"path":"/Canvas/Start Button","pressed":true}})"));
  EXPECT_EQ(r[1]["tap"]["pressed"], false) << "a label is no button";
  EXPECT_EQ(r[2]["tap"]["pressed"], false);
  GameObject* start = engine->world().Find("/Canvas/Start Button");
  EXPECT_EQ(start->GetComponent<Counter>()->presses, 1);
  EXPECT_EQ(engine->input().touchCount(), 0) << "the game never saw the finger";

  // The second script has no launch, since the scene is still loaded; for the same reason the
  // pointer to the button's object remains usable. A disabled button must leave the count at 1.
  start->GetComponent<Button>()->SetEnabled(false);
  Run("tap /Canvas/Start Button\n");
  EXPECT_EQ(start->GetComponent<Counter>()->presses, 1);
}

TEST_F(RunnerFixture, DumpAndStoreReportTheRun) {
  const auto r = Run(
      "store get TotalCoins\nstore set TotalCoins 120\nlaunch\nseconds 0.5\nad fill off\nnetwork off\n"
      "store get TotalCoins\ndump\nad earn\nquit\nframes 100\n");
  // The four reports are two store gets, the dump and the ad answer; setting values and switching
  // the network or ad fill print nothing. The first get comes before the set and before launch,
  // and so reads null.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_TRUE(r[0]["store"]["TotalCoins"].is_null());
  EXPECT_EQ(r[1]["store"]["TotalCoins"], 120);
  const auto& d = r[2]["dump"];
  // Half a second is 30 frames, and 30 / 60 gives the time of 0.5 checked next.
  EXPECT_EQ(d["frame"], 30);
  EXPECT_DOUBLE_EQ(d["time"].get<double>(), 0.5);
  EXPECT_EQ(d["timeScale"], 1.0);
  EXPECT_EQ(d["scene"], kTestScene);
  EXPECT_EQ(d["store"], nlohmann::json::parse(R"({"TotalCoins":120})"));
  EXPECT_EQ(d["troops"], 4);
  EXPECT_EQ(d["origin"], nlohmann::json::parse("[1.0,0.0,2.0]"));
  EXPECT_EQ(d["ads"], nlohmann::json::parse(
                          R"({"interstitialShown":0,"rewardedShown":0,"bannerShown":false,
                              "requested":{"interstitial":0,"rewarded":0,"banner":0}})"));
  EXPECT_EQ(d["vibrations"], nlohmann::json::array());
  // No ad is waiting, so earn has nothing to answer. That is reported with a null kind instead of
  // failing the script.
  EXPECT_EQ(r[3], nlohmann::json::parse(R"({"ad":{"answered":false,"kind":null}})"));
  EXPECT_FALSE(engine->device().isReachable());
  EXPECT_FALSE(engine->ads().fill());
  EXPECT_EQ(engine->world().time().frameCount(), 30u) << "nothing runs after quit";
}

TEST_F(RunnerFixture, StatsCoverTheFramesSinceThePreviousStats) {
  const auto r = Run("stats\nlaunch\nframes 5\ndrag 10 0 3\nstats\nstats\n");
  // The first stats come before any frame and must give zeros, not a division by zero. The last
  // come straight after the second and must again count 0 frames, which shows that a report starts
  // a new interval.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], nlohmann::json::parse(R"({"stats":{"frames":0,"meanMs":0.0,"p95Ms":0.0,"maxMs":0.0,"updateMs":0.0}})"));
  const auto& s = r[1]["stats"];
  // Besides its 3 moves, a drag takes one frame to put the finger down and one to lift it.
  EXPECT_EQ(s["frames"], 5 + 5) << "a drag of 3 moves runs 5 frames";
  EXPECT_GT(s["maxMs"].get<double>(), 0.0);
  EXPECT_LE(s["meanMs"].get<double>(), s["maxMs"].get<double>());
  EXPECT_LE(s["p95Ms"].get<double>(), s["maxMs"].get<double>());
  // Headless, nothing draws: the update is the frame's work, but for the store's commit.
  EXPECT_GT(s["updateMs"].get<double>(), 0.0);
  EXPECT_LE(s["updateMs"].get<double>(), s["meanMs"].get<double>() + 0.001);
  EXPECT_EQ(r[2]["stats"]["frames"], 0);
}

TEST_F(RunnerFixture, BytesThatAreNotUtf8StillGiveOneValidJsonLineEach) {
  // Every report parses (Run parses each line); the stray byte shows as U+FFFD.
  const auto r = Run("store set Key\xff 3\nstore get Key\xff\ninspect /Canvas\xff\ntap /\xfe\ndump\n");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0]["store"]["Key\xef\xbf\xbd"], 3);
  EXPECT_EQ(r[1]["inspect"]["path"], "/Canvas\xef\xbf\xbd");
  EXPECT_FALSE(r[2]["tap"]["pressed"]);
  EXPECT_EQ(r[3]["dump"]["store"]["Key\xef\xbf\xbd"], 3);
}

TEST_F(RunnerFixture, DragMovesTouchZeroThroughItsPhases) {
  Run("launch\ndrag 120 0 4\n");
  const auto& seen = engine->world().Find("/Touches")->GetComponent<TouchLog>()->seen;
  using P = TouchPhase;
  // The distance is shared equally among the moves: 120 / 4 = 30 pixels a frame. Began and Ended
  // have frames of their own without movement, six in all.
  EXPECT_EQ(seen, (std::vector<std::pair<P, float>>{
                      {P::Began, 0}, {P::Moved, 30}, {P::Moved, 30}, {P::Moved, 30}, {P::Moved, 30}, {P::Ended, 0}}));
  // A drag starts at (360, 400), so 360 + 120 ends at 480. The position can still be read after
  // the finger has lifted.
  EXPECT_FLOAT_EQ(engine->input().GetTouch(0).position.x, 480);
  EXPECT_FLOAT_EQ(engine->input().GetTouch(0).position.y, 400);
}

TEST_F(RunnerFixture, LaunchStartsTheBootSceneWhichLoadsTheLevelScene) {
  // The boot scene is not one the fixture registers; it comes with the engine. Two frames are
  // enough for it to hand over to the level scene.
  Run("launch\nframes 2\n", kBootScene);
  EXPECT_EQ(engine->world().sceneIndex(), kLevelScene);
  EXPECT_NE(engine->world().Find("/MainCamera"), nullptr);
  EXPECT_NE(engine->world().Find("/Canvas"), nullptr);

  // A second launch must be refused even by a new runner, so the check rests on the engine's
  // state. Run is not used here because it expects success.
  std::istringstream again("launch\n");
  std::vector<ScenarioCommand> commands;
  ScenarioError error;
  ASSERT_TRUE(ParseScenario(again, commands, error));
  ScenarioRunner runner(*engine, out, kBootScene);
  EXPECT_FALSE(runner.Run(commands, error));
  EXPECT_EQ(error.line, 1);
  EXPECT_NE(error.fault.find("already running"), std::string::npos);
}

TEST_F(RunnerFixture, RemoteAnswersTheNextFetch) {
  // The values are set before the fetch is asked for, and one frame is enough to complete it,
  // exactly once.
  Run("remote isAdsOn=false AdsFrequancy1=5 name=spring\n");
  int completions = 0;
  engine->remote().FetchCompleted.Subscribe([&](const RemoteFetchResponse&) { ++completions; });
  engine->remote().FetchAsync({}, {});
  Run("frames 1\n");
  EXPECT_EQ(completions, 1);
  // Each default passed here differs from the expected value, so a key that never arrived would
  // fail its check.
  EXPECT_FALSE(engine->remote().GetBool("isAdsOn", true));
  EXPECT_EQ(engine->remote().GetInt("AdsFrequancy1", 0), 5);
  EXPECT_EQ(engine->remote().GetString("name", ""), "spring");
}

// A script in a shown window (SDL's offscreen driver stands in for the display) plays the game
// as it does headless, is not written down as the player's last run, and its stats say what our
// renderer's submit and the GL's share of the frame cost.
TEST(WindowScript, PlaysAsHeadlessAndItsStatsSplitTheRenderersCost) {
  test::ScratchDir scratch("window-script");
  // With a display set SDL opens a D-Bus connection whose library keeps one allocation to the end.
  std::ofstream(scratch / "lsan.supp") << "leak:libdbus-1.so\n";
  std::ofstream(scratch / "play.txt") << "launch\nframes 40\nstats\ndrag 120 0 10\nframes 20\ndump\n";
  const std::string env = "LSAN_OPTIONS=suppressions=" + (scratch / "lsan.supp") +
                          ":print_suppressions=0 LP_NUM_THREADS=1 DISPLAY=:script SDL_VIDEODRIVER=offscreen ";
  // Both runs get the same seed, stay offline and play the same script, without which their dumps
  // could not be compared. Their data directories differ, so neither finds what the other stored.
  const std::string script = " --seed 1 --offline --script " + (scratch / "play.txt");
  const test::BinaryResult window =
      test::RunShell(scratch, env + TROOPDASH_BINARY + " --window --data-dir " + (scratch / "w") + script);
  const test::BinaryResult headless = test::RunGame(scratch, "--data-dir " + (scratch / "h") + script);
  ASSERT_EQ(window.exitCode, 0) << window.err;
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  auto lines = [](const std::string& out) {
    std::vector<nlohmann::json> parsed;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) parsed.push_back(nlohmann::json::parse(line));
    return parsed;
  };
  const auto shown = lines(window.out), unseen = lines(headless.out);
  ASSERT_EQ(shown.size(), 2u) << window.out;
  ASSERT_EQ(unseen.size(), 2u) << headless.out;
  // Index 1 is the dump, which must match in full. The stats at index 0 hold measured times, which
  // vary from run to run, so only their signs and keys are checked.
  EXPECT_EQ(shown[1], unseen[1]) << "the same game in the window";
  const auto& stats = shown[0]["stats"];
  EXPECT_GT(stats["renderMs"].get<double>(), 0.0);
  EXPECT_GT(stats["gpuMs"].get<double>(), 0.0);
  EXPECT_FALSE(unseen[0]["stats"].contains("renderMs")) << "headless, nothing draws";
  EXPECT_FALSE(std::filesystem::exists(scratch / "w/last.replay")) << "a script is not a player's run";
}

}  // namespace
}  // namespace td
