// The presentation around the run: gate feedback, loss bursts, the cues through the sound
// setting, the progress bar and the coins at the results. It only watches and listens, so these
// tests read what it shows and what it asks the audio to play.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Engine.h"
#include "content/CoinFlyIn.h"
#include "content/GateLook.h"
#include "content/Presentation.h"
#include "content/Scenes.h"
#include "crowd/GameStart.h"
#include "app/LevelTableFile.h"
#include "engine/audio/Audio.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/ParticlePool.h"
#include "platform/sqlite/SqliteStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "runend/GameOver.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

// The audio device as the presentation sees it: what it was asked to play, in order.
struct HeardAudio final : Audio {
  std::vector<std::string> played;
  int Play(std::string_view clip, float /*volume*/, bool /*loop*/) override {
    played.emplace_back(clip);
    return static_cast<int>(played.size());
  }
  void Stop(int /*voice*/) override {}
  bool IsPlaying(int /*voice*/) const override { return false; }
  void SetVolume(int /*voice*/, float /*volume*/) override {}
  int Count(const std::string& clip) const { return static_cast<int>(std::count(played.begin(), played.end(), clip)); }
};

class Pressable : public Behaviour<Pressable> {
 public:
  TD_COMPONENT(Pressable)
  int presses = 0;
  void Pressed() { ++presses; }
};

// The crowd starts at z = 0 and runs at 6.65 units per second.
constexpr float kGateZ = 8;

// The crowd's level with the presentation built in, as the level scene has it.
class ShownCrowd : public CrowdLevel {
 public:
  void BuildShown(int troops) {
    Build(troops, [](World& w) { content::BuildPresentation(w); });
  }
  TextMesh& change() const { return *world.Find("/GateChange")->GetComponent<TextMesh>(); }
  TextMesh& countLabel() const { return *world.Find("/PlayerOrigin/count")->GetComponent<TextMesh>(); }
  // Frames until `done` holds, at most `seconds` of them; false if it never did.
  template <class F>
  bool Until(float seconds, F done) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
};

class Feedback : public ::testing::Test, public ShownCrowd {};

// 0, 1 or 2: the strongest of red, green and blue.
int Hue(Color c) { return c.r >= c.g && c.r >= c.b ? 0 : (c.g >= c.b ? 1 : 2); }

TEST(GateFeedback, TheGateThatActsFlashesAndItsChangeRisesFromTheCrowdForHalfASecond) {
  struct Case {
    int event, value;
    const char* text;
    bool gains;
  };
  for (const Case c : {Case{1, 12, "+12", true}, Case{2, 2, "x2", true}, Case{4, 5, "-5", false}, Case{3, 2, "/2", false}}) {
    SCOPED_TRACE(c.text);
    ShownCrowd f;
    f.BuildShown(10);
    GameObject& pair = f.GateAt(kGateZ, c.event, c.value);
    f.KeepCrowdLeft();
    ASSERT_TRUE(f.Until(3, [&] { return f.change().enabled(); })) << "the change shows when the gate acts";
    EXPECT_EQ(f.change().text, c.text);
    EXPECT_EQ(f.change().color.b > f.change().color.r, c.gains) << "blue for a gain, red for a loss";
    EXPECT_TRUE(pair.transform().GetChild(0).gameObject().GetComponent<GateLook>()->flashing());
    EXPECT_FALSE(pair.transform().GetChild(1).gameObject().GetComponent<GateLook>()->flashing()) << "only the gate that acted";
    const float y0 = f.change().transform().position().y;
    f.Frames(6);
    EXPECT_GT(f.change().transform().position().y, y0) << "it rises";
    EXPECT_GT(f.countLabel().displayScale, 1.2f) << "the count label pops";
    f.Seconds(0.5f);
    EXPECT_FALSE(f.change().enabled()) << "gone after half a second";
    EXPECT_EQ(f.countLabel().displayScale, 1.0f);
    EXPECT_FALSE(pair.transform().GetChild(0).gameObject().GetComponent<GateLook>()->flashing());
  }
}

TEST_F(Feedback, CuesPlayOnlyWhileTheSoundSettingIsOn) {
  HeardAudio audio;
  world.Provide<Audio>(&audio);
  BuildShown(10);
  GateAt(kGateZ, 1, 5);
  GateAt(kGateZ + 8, 4, 3);
  KeepCrowdLeft();
  GameObject& holder = world.Create("holder");
  auto& target = holder.AddComponent<Pressable>();
  auto& button = holder.AddComponent<Button>();
  button.Bind(target, &Pressable::Pressed);

  ASSERT_TRUE(Until(3, [&] { return audio.Count("gain") == 1; }));
  button.Press();
  EXPECT_EQ(audio.Count("click"), 1);
  StoredSettings::WriteInt(keys::isSound, 0);
  ASSERT_TRUE(Until(3, [&] { return troops() == 12; })) << "the loss gate acted";
  button.Press();
  EXPECT_EQ(target.presses, 2) << "the press itself works with sound off";
  EXPECT_EQ(audio.played, (std::vector<std::string>{"gain", "click"}));
  world.Provide<Audio>(nullptr);
}

TEST_F(Feedback, AMemberTakenByAHazardBurstsInItsColourWhereItStoodButNotOneAGateTakes) {
  HeardAudio audio;
  ParticlePool pool(1024);
  world.Provide<Audio>(&audio);
  world.Provide<ParticlePool>(&pool);
  BuildShown(10);
  Frames(2);
  // Taken as an obstacle takes them: destroyed in a frame, gone at its end.
  std::vector<Vector3> where;
  const Color colour = member(0).GetComponent<FigureRenderer>()->material->color;
  for (int i : {0, 4, 7}) {
    where.push_back(member(i).transform().position());
    world.Destroy(member(i));
  }
  Frames(1);
  EXPECT_EQ(pool.alive(), 3 * 7);
  for (const auto& p : pool.slots()) {
    if (!p.live()) continue;
    float nearest = 1e9f;
    for (Vector3 w : where) nearest = std::min(nearest, Vector3::Distance(p.position, w));
    EXPECT_LT(nearest, 0.6f) << "where a member stood";
    EXPECT_EQ(Hue(p.color), Hue(colour)) << "in the member's colour, shaded";
  }
  EXPECT_EQ(audio.Count("lost"), 1);
  world.Destroy(member(1));
  Frames(1);
  EXPECT_EQ(audio.Count("lost"), 1) << "losses close together patter once";
  Seconds(0.1f);
  world.Destroy(member(1));
  Frames(1);
  EXPECT_EQ(audio.Count("lost"), 2);

  const int alive = pool.alive();  // nothing steps the pool without a renderer
  const int before = troops();
  GateAt(kGateZ, 4, 3);
  KeepCrowdLeft();
  ASSERT_TRUE(Until(3, [&] { return troops() == before - 3; }));
  Frames(2);
  EXPECT_EQ(pool.alive(), alive) << "the gate shows its own change instead";
  EXPECT_EQ(audio.Count("lost"), 2);
  world.Provide<Audio>(nullptr);
  world.Provide<ParticlePool>(nullptr);
}

// The example levels of docs/scenarios, run unsteered from PLAY with a recording audio device:
// each cue of the run is heard when its moment comes, and only then.
TEST(RunCues, AFightATowerAndTheThrowAreEachHeardWhenTheyHappen) {
  struct Case {
    const char* levels;
    int fights, throws;
    bool sinks;
  };
  for (const Case c : {Case{"fight-levels.json", 1, 1, false}, Case{"tower-levels.json", 0, 1, true}}) {
    SCOPED_TRACE(c.levels);
    const LevelTableLoad load = LoadLevelTable(std::string(TROOPDASH_SOURCE_DIR) + "/docs/scenarios/" + c.levels);
    ASSERT_TRUE(load) << load.error;
    EngineSettings settings;
    settings.store = SqliteStore::InMemory();
    settings.levelTable = load.table;
    std::string error;
    auto engine = Engine::Create(std::move(settings), error);
    ASSERT_TRUE(engine) << error;
    HeardAudio audio;
    World& world = engine->world();
    world.Provide<Audio>(&audio);
    StoredSettings::WriteInt(keys::TroopLevel, 30);
    engine->Launch(kLevelScene);
    engine->Frame(1.0f / 60);
    world.Find("/GameStart")->GetComponent<GameStart>()->TapToGo();
    int sinksSeen = 0;
    for (int frame = 0; frame < 40 * 60 && audio.Count("throw") == 0; ++frame) {
      engine->Frame(1.0f / 60);
      sinksSeen = audio.Count("sink");
    }
    EXPECT_EQ(audio.Count("fight"), c.fights);
    EXPECT_EQ(audio.Count("throw"), c.throws) << "the crowd reaches the finish";
    EXPECT_EQ(sinksSeen > 1, c.sinks) << "a tower grinds down step by step";
    EXPECT_GT(audio.Count("lost"), 0) << "members are lost to the enemies or the tower";
    world.Provide<Audio>(nullptr);
  }
}

// The game's own level 1, played by the bot from the start screen to the results.
TEST(Presentation, AWholeLevelShowsItsProgressDuringTheRunAndCoinsFlyAtTheResults) {
  std::string error;
  auto engine = Engine::CreateInMemory(error);
  ASSERT_TRUE(engine) << error;
  std::FILE* progressLines = std::tmpfile();
  engine->EnableAutoplay(progressLines);
  engine->Launch(kBootScene);
  World& world = engine->world();
  engine->Frame(1.0f / 60);
  engine->Frame(1.0f / 60);
  ASSERT_EQ(world.sceneIndex(), kLevelScene);
  GameObject& bar = *world.Find("/Hud/Progress");
  const Image& fill = *world.Find("/Hud/Progress/fill")->GetComponent<Image>();
  EXPECT_EQ(world.Find("/Hud/Progress/now/number")->GetComponent<Text>()->text, "1");
  EXPECT_EQ(world.Find("/Hud/Progress/next/number")->GetComponent<Text>()->text, "2");
  const GameStart& start = *world.Find("/GameStart")->GetComponent<GameStart>();
  const Text& award = *world.Find("/Canvas/Finished/Scoretxt")->GetComponent<Text>();
  const CoinFlyIn& coins = *world.Find("/Effects")->GetComponent<CoinFlyIn>();

  float last = 0;
  int framesShown = 0, mostCoins = 0;
  bool sawResults = false;
  for (int frame = 0; frame < 60 * 60 && !(sawResults && coins.flying() == 0 && mostCoins > 0); ++frame) {
    engine->Frame(1.0f / 60);
    if (!start.isStarted) {
      EXPECT_FALSE(bar.activeSelf()) << "not on the start screen";
    }
    if (award.enabled()) {
      sawResults = true;
      EXPECT_FALSE(bar.activeSelf()) << "not at the results";
      mostCoins = std::max(mostCoins, coins.flying());
    }
    if (!bar.activeSelf()) continue;
    ++framesShown;
    EXPECT_GE(fill.fillAmount, last) << "frame " << frame;
    last = fill.fillAmount;
  }
  std::fclose(progressLines);
  ASSERT_TRUE(sawResults) << "the bot reaches the results";
  EXPECT_GT(framesShown, 60 * 10);
  EXPECT_EQ(last, 1.0f) << "full at the finish";
  EXPECT_GT(mostCoins, 3) << "coins fly to the counter";
  EXPECT_EQ(coins.flying(), 0) << "and land";
}

}  // namespace
}  // namespace td::test
