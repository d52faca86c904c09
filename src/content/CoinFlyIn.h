#pragma once
// Coins that fly at the results: when the results panel shows its award, a stream of coin
// sprites flies from the award's coin to the coin counter, each landing with the coin sound and
// a flash of gold round the counter; while the bonus count-up runs, coins keep flying as long
// as the counter counts. The sprites are a fixed pool on a canvas of their own above the
// panels; nothing here touches the panels' objects or their numbers.

#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace td {

class FeedbackSounds;

class CoinFlyIn : public Behaviour<CoinFlyIn> {
 public:
  TD_COMPONENT(CoinFlyIn)

  Ref<Text> award;                        // "/Canvas/Finished/Scoretxt", enabled with the results
  Ref<GameObject> from;                   // where the coins leave: the award's coin
  Ref<GameObject> to;                     // where they land: the counter's coin
  Ref<Text> counter;                      // the coin counter, "/Canvas/Finished/MyMoney/MyCoins"
  std::vector<Ref<RectTransform>> coins;  // the sprites, inactive while idle
  Ref<RectTransform> glow;                // the flash round the counter
  Ref<FeedbackSounds> sounds;
  int coinsAtResults = 12;
  float launchEverySeconds = 0.07f;
  float flightSeconds = 0.6f;

  void LateUpdate() override;
  // Coins in flight now.
  int flying() const { return static_cast<int>(flights_.size()); }

 private:
  struct Flight {
    size_t slot = 0;
    float ageSeconds = 0;
    Vector2 bend;  // the curve's pull, reference units
  };
  void Launch(Vector2 start);
  void Fly(float dt, Vector2 start, Vector2 end);
  void Glow(float dt, Vector2 end);
  void Reset();

  bool shown_ = false;
  std::string lastCount_;
  int toLaunch_ = 0;
  float countingSeconds_ = 0;  // how long coins keep coming after the counter last changed
  float sinceLaunch_ = 0;
  float glowAge_ = -1;
  int launched_ = 0;
  std::vector<Flight> flights_;
};

}  // namespace td
