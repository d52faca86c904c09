// The results panel as a player reads it: while coins fly to the counter and while the bonus
// counts up, nothing is drawn over the award, the counter's digits or the bonus multiplier.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/CrowdContent.h"
#include "content/MenuContent.h"
#include "content/Presentation.h"
#include "menu/MainMenu.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "runend/GameOver.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

struct Results : CrowdLevel {
  Results() {
    Build(10, [](World& w) {
      content::BuildAdvertising(w);
      content::BuildMenus(w, content::BuildCanvas(w));
      content::BuildPresentation(w);
    });
    Frames(1);
  }

  ui::Rect RectOf(GameObject& object) {
    return ui::RectOf(world, object, {Canvas::kReferenceWidth, Canvas::kReferenceHeight});
  }
  static bool Overlap(const ui::Rect& a, const ui::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  }
  static bool Drawn(GameObject& object) {
    if (!object.activeInHierarchy()) return false;
    const Image* image = object.GetComponent<Image>();
    const Text* text = object.GetComponent<Text>();
    return (image && image->enabled()) || (text && text->enabled() && !text->text.empty());
  }

  // The coins on screen now: the panel's own and those in flight.
  std::vector<GameObject*> Coins() {
    std::vector<GameObject*> coins;
    for (const char* path : {"/Canvas/Finished/coin", "/Canvas/Finished/MyMoney/Coin"}) coins.push_back(world.Find(path));
    for (const char* parent : {"/Canvas/Finished/CoinShower", "/Effects/coins"}) {
      Transform& t = world.Find(parent)->transform();
      for (int i = 0; i < t.childCount(); ++i) coins.push_back(&t.GetChild(i).gameObject());
    }
    std::erase_if(coins, [](GameObject* c) { return !Drawn(*c); });
    return coins;
  }

  // Frames over `seconds`, each checked; returns how many frames had coins in the air. The
  // first coin found over a number is kept in `covered`.
  int Watch(float seconds, bool& showerSeen, std::string& covered) {
    int flying = 0;
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
      Frames(1);
      const std::vector<GameObject*> coins = Coins();
      int inAir = 0;
      for (GameObject* coin : coins) {
        const std::string& group = coin->transform().parent()->gameObject().name();
        inAir += group == "coins";
        showerSeen = showerSeen || group == "CoinShower";
      }
      flying += inAir > 0;
      for (const char* path : {"/Canvas/Finished/Scoretxt", "/Canvas/Finished/MyMoney/MyCoins",
                               "/Canvas/Finished/getbonus/Text"}) {
        GameObject& number = *world.Find(path);
        if (!Drawn(number)) continue;
        for (GameObject* coin : coins) {
          if (!covered.empty() || !Overlap(RectOf(*coin), RectOf(number))) continue;
          const ui::Rect r = RectOf(*coin);
          covered = "a coin of " + coin->transform().parent()->gameObject().name() + " at (" +
                    std::to_string(r.center().x) + ", " + std::to_string(r.center().y) + ") over " + path + " \"" +
                    number.GetComponent<Text>()->text + "\"";
        }
      }
    }
    return flying;
  }
};

TEST(ResultsPanel, NoCoinCoversTheAwardTheCounterOrTheMultiplierWhileCoinsFlyAndTheBonusCountsUp) {
  Results f;
  GameOver::Instance(f.world).Finished(2);
  bool showerSeen = false;
  std::string covered;
  EXPECT_GT(f.Watch(1.5f, showerSeen, covered), 10) << "coins fly at the results";
  EXPECT_EQ(covered, "");
  EXPECT_FALSE(showerSeen);

  f.world.Find("/Canvas")->GetComponent<MainMenu>()->GetFinishBonus();
  covered.clear();
  EXPECT_GT(f.Watch(2.0f, showerSeen, covered), 10) << "coins fly while the bonus counts up";
  EXPECT_EQ(covered, "");
  EXPECT_TRUE(showerSeen) << "the bonus brings out its coins";
}

}  // namespace
}  // namespace td::test
