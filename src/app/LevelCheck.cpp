/*
 * Plays the records of a level table through an engine with the bot at the controls, and turns the
 * outcomes into JSON lines or an SVG chart. CheckLevels sets up the engine on an in-memory store
 * and loops over the records. Checker advances that engine frame by frame and watches the stored
 * settings and the player origin to tell when a run starts, ends or gives way to a new scene.
 * AwaitNewScene relies on the Play before it, which notes the origin whose disappearance it waits
 * for. The results are plain values, so the JSON and chart functions need no engine.
 */
#include "app/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/Autoplay.h"
#include "app/Engine.h"
#include "content/Scenes.h"
#include "crowd/Crowd.h"
#include "crowd/Move.h"
#include "level/Data.h"
#include "level/LevelGenerator1.h"
#include "platform/json/JsonText.h"
#include "platform/sqlite/SqliteStore.h"
#include "state/StoredSettings.h"

namespace td {

namespace {

// Every frame advances the engine by this fixed step, so the frame limits below count simulated
// time, not real time: 3600 frames are 60 seconds.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kNewPlayerTries = 3;
constexpr long kStartFrames = 60 * 60;   // a run that has not started after a minute never will
constexpr double kRunCapSeconds = 300;   // no designed track takes this long
constexpr long kReloadFrames = 60 * 60;  // the run-end panel, an ad, then the next scene
constexpr int kTrackedMembers = 64;      // where the last members were, for failedAt
constexpr float kFallDepth = -1.5f;

struct Attempt {
  LevelCheckResult::Outcome outcome = LevelCheckResult::Outcome::Unfinished;
  double seconds = 0;
  int troops = 0, coins = 0, troopLevel = 1;
  std::string failedAt;
};

// Keeps references to the engine and its world, so the engine must outlive it.
class Checker {
 public:
  explicit Checker(Engine& engine) : engine_(engine), world_(engine.world()) {}

  Attempt Play();
  // Waits for the level scene the bot's NEXT or RETRY loads; false when none comes.
  bool AwaitNewScene();
  // Opens a record directly, as a skip or a designer would.
  void Open(int level);
  int storedLevel() const { return StoredSettings::ReadInt(keys::Level); }

 private:
  GameObject* Origin();
  std::string LostAt(const Vector3& where);

  Engine& engine_;
  World& world_;
  // Kept between frames; while it is empty, Origin() searches the world again.
  Ref<GameObject> origin_;
  // The origin of the run that just ended. It turning empty tells AwaitNewScene that the old scene
  // is gone.
  Ref<GameObject> lastOrigin_;
};

// Null while the scene has no player origin. The search by path runs only while the kept reference
// is empty.
GameObject* Checker::Origin() {
  if (!origin_) {
    if (GameObject* found = world_.Find("/PlayerOrigin")) origin_ = *found;
  }
  return origin_.get();
}

// The obstacle nearest to where the crowd was lost, by its slot along the track; "Fall" when
// the last members were below the road.
std::string Checker::LostAt(const Vector3& where) {
  // Tested before the obstacles, so a crowd below the road counts as a fall even with an obstacle
  // right beside it.
  if (where.y < kFallDepth) return "Fall";
  const LevelGenerator1* generator = world_.FindComponent<LevelGenerator1>();
  if (!generator) return "";
  std::string nearest;
  float best = std::numeric_limits<float>::max();
  const auto& placed = generator->obstacles();
  for (size_t k = 0; k < placed.size(); ++k) {
    if (!placed[k]) continue;
    const float d = std::fabs(placed[k]->transform().position().z - where.z);
    // Only the distance along z counts. On a tie the earlier slot stays, as the comparison is
    // strict.
    if (d < best) {
      best = d;
      nearest = Data::EngelsName(generator->obstacleKind(k));
    }
  }
  // Lost at z 100 with obstacles at 95 and 108, the distances are 5 and 8, so the first is named.
  // If the nearest stood at 113, its distance of 13 would be too far and the answer empty. With no
  // obstacle placed, `best` keeps its huge start value and the answer is empty too.
  return best < 12 ? nearest : "";
}

// Runs frames until the stored play count changes, which marks the end of a run, then judges the
// run by whether any troops are left. A run that does not start in time, or goes past the cap,
// returns early and keeps the default outcome, Unfinished.
Attempt Checker::Play() {
  Attempt attempt;
  // Read before the first frame, so that the change at the run's end can be seen against it.
  const int plays = StoredSettings::ReadInt(keys::TotalPlayCount);
  bool started = false;
  double startTime = 0, lastTime = 0;
  int coinsAtStart = 0;
  Vector3 lastSeen;
  for (long frame = 0;; ++frame) {
    engine_.Frame(kFrame);
    GameObject* origin = Origin();
    Move* move = origin ? origin->GetComponent<Move>() : nullptr;
    const double now = world_.time().time();
    if (!started) {
      // An enabled Move is the sign that the run is on. Coins and troop level are read on this
      // frame, so whatever was bought before it is already counted.
      if (move && move->enabled()) {
        started = true;
        startTime = lastTime = now;
        coinsAtStart = StoredSettings::ReadInt(keys::TotalCoins);
        attempt.troopLevel = StoredSettings::ReadInt(keys::TroopLevel);
      } else if (frame > kStartFrames) {
        return attempt;
      }
    }
    // Checked before the values below are updated, so on the ending frame lastTime, troops and
    // lastSeen still describe the last earlier frame on which the crowd was moving.
    if (StoredSettings::ReadInt(keys::TotalPlayCount) != plays) break;
    if (!started) continue;
    if (move && move->enabled()) {
      lastTime = now;
      attempt.troops = crowd::TroopCount(origin->transform());
      // Where the crowd is: its last members when few are left, else its centre.
      lastSeen = origin->transform().position();
      // Stragglers can be far from the origin, so their mean position tells better where the crowd
      // was lost. The count must be above zero because it divides the sum.
      if (attempt.troops > 0 && attempt.troops <= kTrackedMembers) {
        Vector3 sum;
        crowd::ForEachMember(origin->transform(), [&sum](GameObject& m) { sum = sum + m.transform().position(); });
        lastSeen = sum * (1.0f / static_cast<float>(attempt.troops));
      }
    }
    // Without this the loop would have no end for a crowd that never finishes. The time reported
    // here runs up to now, not to the last moving frame.
    if (now - startTime > kRunCapSeconds) {
      attempt.seconds = now - startTime;
      return attempt;
    }
  }
  // Must be copied before Origin() is called again, which may replace origin_ with another scene's
  // object.
  lastOrigin_ = origin_;
  // Measured to the last frame with Move enabled, so time spent after the crowd stopped is left
  // out.
  attempt.seconds = lastTime - startTime;
  GameObject* origin = Origin();
  if (started && origin && crowd::TroopCount(origin->transform()) > 0) {
    attempt.outcome = LevelCheckResult::Outcome::Won;
    // The difference from the balance at the start, so coins carried over from earlier records are
    // not counted.
    attempt.coins = StoredSettings::ReadInt(keys::TotalCoins) - coinsAtStart;
  } else {
    attempt.outcome = LevelCheckResult::Outcome::Failed;
    attempt.troops = 0;
    attempt.failedAt = LostAt(lastSeen);
  }
  return attempt;
}

// A new origin alone is not enough, because the search would also find the old scene's object
// while that still exists. Both signs are needed: the old reference is empty and a new origin is
// found. Clearing origin_ makes the next Play look up the new one.
bool Checker::AwaitNewScene() {
  for (long frame = 0; frame < kReloadFrames; ++frame) {
    engine_.Frame(kFrame);
    if (!lastOrigin_ && world_.Find("/PlayerOrigin")) {
      origin_ = nullptr;
      return true;
    }
  }
  return false;
}

void Checker::Open(int level) {
  // Stored before the scene loads, so that the load finds the new level in place.
  StoredSettings::WriteInt(keys::Level, level);
  world_.LoadScene(kLevelScene);
  engine_.Frame(kFrame);
  // Cleared after the frame, so that the next Play starts without any object of the scene before.
  origin_ = nullptr;
  lastOrigin_ = nullptr;
}

// Leaves `player` unset; CheckLevels fills it in.
LevelCheckResult ToResult(int level, const Attempt& a, int tries) {
  LevelCheckResult r;
  r.level = level;
  r.outcome = a.outcome;
  r.seconds = a.seconds;
  r.troops = a.troops;
  r.coins = a.coins;
  r.troopLevel = a.troopLevel;
  r.failedAt = a.failedAt;
  r.tries = tries;
  return r;
}

const char* OutcomeName(LevelCheckResult::Outcome o) {
  switch (o) {
    case LevelCheckResult::Outcome::Won: return "won";
    case LevelCheckResult::Outcome::Failed: return "failed";
    case LevelCheckResult::Outcome::Unfinished: break;
  }
  return "unfinished";
}

}  // namespace

// settings.table must not be null. An empty list comes back when the engine cannot be created or
// the player's name is unknown.
std::vector<LevelCheckResult> CheckLevels(const LevelCheckSettings& settings,
                                          const std::function<void(const LevelCheckResult&, int total)>& progress) {
  std::vector<LevelCheckResult> results;
  EngineSettings engineSettings;
  // The store lives in memory, so the check starts without saved progress and leaves none on disk.
  engineSettings.store = SqliteStore::InMemory();
  engineSettings.seed = settings.seed;
  engineSettings.levelTable = settings.table;
  std::string error;
  auto engine = Engine::Create(std::move(engineSettings), error);
  if (!engine) return results;
  // The same answers on every machine: the network is there, ads close themselves.
  engine->device().SetReachable(true);
  engine->ads().SetAutoClose(true);
  const bool fixed = settings.troopLevel.has_value();
  std::optional<AutoplayStyle> played = PlayerStyle(settings.player, settings.seed);
  if (!played) return results;
  AutoplayStyle style = *played;
  style.steer = !settings.careless;
  style.buyUpgrades = !settings.careless && !fixed;
  engine->EnableAutoplay(nullptr, style);
  // Written before the launch, so the first scene already starts at the fixed troop level.
  if (fixed) StoredSettings::WriteInt(keys::TroopLevel, *settings.troopLevel);
  engine->Launch(kBootScene);

  Checker checker(*engine);
  const int total = static_cast<int>(settings.table->levels.size());
  const int tries = fixed ? 1 : kNewPlayerTries;
  for (int level = 0; level < total; ++level) {
    // Opens a record only when the stored level is a different one. After a win the bot's NEXT may
    // already have moved it on, and then the scene it loaded is played as it stands.
    if (checker.storedLevel() != level) {
      if (fixed) StoredSettings::WriteInt(keys::TroopLevel, *settings.troopLevel);
      checker.Open(level);
    }
    Attempt attempt;
    int tried = 0;
    // Only a failed attempt is repeated; a won or unfinished one ends the loop. The last attempt
    // is the one reported: two failures and then a win give "won" with 3 tries. After the final
    // try there is no wait, since no retry follows.
    while (tried < tries) {
      attempt = checker.Play();
      ++tried;
      if (attempt.outcome != LevelCheckResult::Outcome::Failed || tried == tries) break;
      if (!checker.AwaitNewScene()) break;  // the bot retries
    }
    results.push_back(ToResult(level, attempt, tried));
    results.back().player = settings.player;
    if (progress) progress(results.back(), total);
    // Leaves before the wait below, as no record follows the last one.
    if (level + 1 == total) break;
    if (!fixed && attempt.outcome == LevelCheckResult::Outcome::Won) {
      if (!checker.AwaitNewScene()) checker.Open(level + 1);  // the bot presses NEXT
    } else if (!fixed) {
      // Stuck: the player skips on, as the skip reward would.
      StoredSettings::Add(keys::LevelC, 1);
    }
  }
  return results;
}

std::string ResultJson(const LevelCheckResult& r) {
  JsonValue j = JsonValue::Object();
  j.Set("player", JsonValue::String(r.player));
  j.Set("level", JsonValue::Integer(r.level));
  j.Set("result", JsonValue::String(OutcomeName(r.outcome)));
  // Rounded to tenths: 12.345 becomes 123.45, then 123, then 12.3.
  j.Set("seconds", JsonValue::Float(std::round(r.seconds * 10) / 10));
  j.Set("troops", JsonValue::Integer(r.troops));
  j.Set("coins", JsonValue::Integer(r.coins));
  j.Set("troopLevel", JsonValue::Integer(r.troopLevel));
  j.Set("tries", JsonValue::Integer(r.tries));
  // Null for a win, but also for a failed run with no obstacle near enough to name.
  j.Set("failedAt", r.failedAt.empty() ? JsonValue::Null() : JsonValue::String(r.failedAt));
  return WriteJson(j);
}

// The three counts add up to `levels`. The player is taken from the first result, so the list
// should hold one player's results; an empty list gives no player at all.
std::string SummaryJson(const std::vector<LevelCheckResult>& results) {
  auto count = [&results](LevelCheckResult::Outcome o) {
    return std::count_if(results.begin(), results.end(), [o](const LevelCheckResult& r) { return r.outcome == o; });
  };
  JsonValue s = JsonValue::Object();
  if (!results.empty()) s.Set("player", JsonValue::String(results.front().player));
  s.Set("levels", JsonValue::Integer(static_cast<int64_t>(results.size())));
  s.Set("won", JsonValue::Integer(count(LevelCheckResult::Outcome::Won)));
  s.Set("failed", JsonValue::Integer(count(LevelCheckResult::Outcome::Failed)));
  s.Set("unfinished", JsonValue::Integer(count(LevelCheckResult::Outcome::Unfinished)));
  JsonValue j = JsonValue::Object();
  j.Set("summary", std::move(s));
  return WriteJson(j);
}

std::string LevelChartSvg(const std::vector<LevelCheckRun>& runs) {
  static constexpr const char* kColours[] = {"#2a6fb0", "#3a9a4a", "#c08a00", "#8a4ab0"};
  const int players = std::max<int>(1, static_cast<int>(runs.size()));
  // The starting values of these maxima keep the plot at least one record wide and both axis
  // maxima above zero, as they divide below. They also serve when there are no runs.
  size_t records = 1;
  int maxTroops = 10;
  double maxSeconds = 30;
  for (const LevelCheckRun& run : runs) {
    records = std::max(records, run.results.size());
    for (const LevelCheckResult& r : run.results) {
      maxTroops = std::max(maxTroops, r.troops);
      maxSeconds = std::max(maxSeconds, r.seconds);
    }
  }
  const int n = static_cast<int>(records);
  // Round the axes up to steps a reader can take in at a glance.
  const int troopStep = maxTroops <= 50 ? 10 : maxTroops <= 200 ? 50
                                           : maxTroops <= 1000  ? 200
                                                                : 1000;
  // A maximum of 130 troops takes steps of 50: (130 + 49) / 50 is 3 in whole numbers, so the axis
  // ends at 150. For the seconds, 47 goes up to 60.
  maxTroops = (maxTroops + troopStep - 1) / troopStep * troopStep;
  maxSeconds = std::ceil(maxSeconds / 15) * 15;
  const double left = 60, right = 60, top = 70, bottom = 60, plotH = 300;
  // A slot is one bar per player plus a gap of 6: 22 wide for one player, 18 for two.
  const double bar = players == 1 ? 16 : 6, slot = bar * players + 6, plotW = slot * n, width = left + plotW + right,
               height = top + plotH + bottom;
  char buf[512];
  std::string svg;
  auto add = [&svg, &buf](int written) { svg.append(buf, static_cast<size_t>(std::max(0, written))); };
  add(std::snprintf(buf, sizeof buf,
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" font-family=\"sans-serif\" font-size=\"11\">\n"
                    "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n"
                    "<text x=\"%.0f\" y=\"22\" font-size=\"15\">Levels as the bot's players played them: troops at the finish (bars), run length (lines)</text>\n",
                    width, height, left));
  for (int p = 0; p < static_cast<int>(runs.size()); ++p)
    add(std::snprintf(buf, sizeof buf, "<rect x=\"%.0f\" y=\"36\" width=\"12\" height=\"12\" fill=\"%s\"/><text x=\"%.0f\" y=\"46\">%s</text>\n",
                      left + 110.0 * p, kColours[p % 4], left + 110.0 * p + 16, runs[static_cast<size_t>(p)].player.c_str()));
  const double baseY = top + plotH;
  for (int t = 0; t <= maxTroops; t += troopStep) {
    // SVG's y grows downwards, so values are taken off the base line. With the base at 370 and an
    // axis to 150, 50 troops lie at 270.
    const double y = baseY - plotH * t / maxTroops;
    add(std::snprintf(buf, sizeof buf,
                      "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#ddd\"/>"
                      "<text x=\"%.0f\" y=\"%.1f\" text-anchor=\"end\">%d</text>\n",
                      left, y, left + plotW, y, left - 6, y + 4, t));
  }
  for (double s = 0; s <= maxSeconds; s += 15) {
    const double y = baseY - plotH * s / maxSeconds;
    add(std::snprintf(buf, sizeof buf, "<text x=\"%.0f\" y=\"%.1f\" fill=\"#777\">%.0f s</text>\n", left + plotW + 6, y + 4, s));
  }
  add(std::snprintf(buf, sizeof buf,
                    "<text x=\"14\" y=\"%.0f\" transform=\"rotate(-90 14 %.0f)\">troops at the finish</text>\n"
                    "<text x=\"%.0f\" y=\"%.0f\">record</text>\n",
                    top + plotH / 2 + 50, top + plotH / 2 + 50, left + plotW / 2 - 20, height - 12));
  for (int i = 0; i < n; i += 5)
    add(std::snprintf(buf, sizeof buf, "<text x=\"%.1f\" y=\"%.0f\" text-anchor=\"middle\">%d</text>\n", left + slot * i + slot / 2, baseY + 16, i));
  for (int p = 0; p < static_cast<int>(runs.size()); ++p) {
    const LevelCheckRun& run = runs[static_cast<size_t>(p)];
    const char* colour = kColours[p % 4];
    std::string line;
    for (const LevelCheckResult& r : run.results) {
      // Placed by level number, while the plot's width comes from the number of results, so levels
      // should run from 0 without gaps. The 3 is half the gap: with two players, the second one's
      // bar for record 2 starts at 60 + 36 + 3 + 6 = 105.
      const double x = left + slot * r.level + 3 + bar * p;
      // Only a win gets a bar. Failed and unfinished records share the red mark and differ in its
      // title.
      if (r.outcome == LevelCheckResult::Outcome::Won) {
        const double h = plotH * r.troops / maxTroops;
        add(std::snprintf(buf, sizeof buf,
                          "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.0f\" height=\"%.1f\" fill=\"%s\"><title>%s, record %d: %d troops</title></rect>\n",
                          x, baseY - h, bar, h, colour, run.player.c_str(), r.level, r.troops));
      } else {
        // A lost record: a red mark under the player's bar, named after what took the last members.
        add(std::snprintf(buf, sizeof buf,
                          "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.0f\" height=\"8\" fill=\"#c00\"><title>%s, record %d: %s %s</title></rect>\n",
                          x, baseY - 8, bar, run.player.c_str(), r.level, OutcomeName(r.outcome), r.failedAt.c_str()));
      }
      // Lost records get a point too, so the line has one for each result, set at the middle of
      // its bar and read on the seconds axis.
      std::snprintf(buf, sizeof buf, "%s%.1f,%.1f", line.empty() ? "" : " ", x + bar / 2, baseY - plotH * r.seconds / maxSeconds);
      line += buf;
    }
    // Joined as strings rather than through `buf`, because the list of points grows with the
    // table.
    svg += "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-opacity=\"0.6\" stroke-width=\"1.5\" points=\"" + line + "\"/>\n";
  }
  // Drawn last, so the base line lies over the bars and marks.
  add(std::snprintf(buf, sizeof buf, "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"#444\"/>\n", left, baseY, left + plotW, baseY));
  svg += "</svg>\n";
  return svg;
}

}  // namespace td
