#pragma once
// The start screen and the way on: fills the start screen from the store, sells the two
// upgrades (troops: one more member at every start; income: more coins at every finish) and
// moves the player to the next level, the same level again, past a failed level or to the finish
// bonus after a rewarded video.

#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "state/StoredKeys.h"

namespace td {

class BannerAds;
class GameStart;
class Player;
class RewardedAds;
class SpriteColor;

class MainMenu : public Behaviour<MainMenu> {
 public:
  TD_COMPONENT(MainMenu)

  // Labels set in the scene.
  Ref<Text> TroopLevel;
  Ref<Text> TroopPrice;
  Ref<Text> IncomeLevel;
  Ref<Text> IncomePrice;
  Ref<Text> TotalCoin;
  Ref<Text> LevelCount;
  // Looked up at creation.
  Ref<Player> player;
  Ref<Transform> PlayerOrigin;
  Ref<GameObject> CWheel, tcoin, icoin, tarrow, iarrow, vibrateX, musicX, soundX, getBonus, nextlevelBtn;
  Ref<SpriteColor> spriteC;
  Ref<RewardedAds> rewarded;
  // Set in the scene.
  Ref<GameObject> coinAnim;
  Ref<GameStart> gstart;
  Ref<GameObject> StartThings, Giftprep, GiftConnect, NoConnect, Finishedp;
  Ref<BannerAds> banner;
  int recordCount = 40;  // records in the level table: where the way on turns back
  // Run state.
  bool isClicked = false;  // a rewarded video is on screen or the wheel turns
  int randomvalue = 0;
  int finalAngle = 0;
  float timeInterval = 0;

  void Awake() override;

  void UpgradeTroops();
  void UpgradeIncome();
  void CheckIsItFullLevel();
  void NextLevel();
  void Restart();
  void SkipLevel();
  void GetBonus();
  void GetFinishBonus();
  Routine NextWaiter();

  // The colour wheel: a turn paid for by a rewarded video (ChangeColor), or at once.
  void ChangeColor();
  void SpinReward();
  Routine Spin();
  // The sector a wheel resting at `angleDegrees` (rounded) points at: the troop colour, or -1.
  static int SectorColor(int angleDegrees);
  // A turn is under way: the colour button stays off until it ends.
  bool spinning() const { return spinning_; }
  // The start screen's coin label, from the store: after anything that changed the total.
  void ShowTotalCoins();

  // The three settings, each shown off by a cross over its button.
  void Vibrate();
  void Music();
  void Sound();

  // Connection panels of the start screen and of the results screen.
  void GiftPrepM();
  void GiftConM();
  void CloseConnectM();
  void RetryConM();
  void NoConnectionM();
  void RetryConF();

 private:
  void LookUp();
  void FillLabels();
  void ShowCrosses();
  void DestroyBannerAndLoad();
  void Toggle(const StoredKey& flag, const Ref<GameObject>& cross);
  bool NetworkReachable() const;

  bool spinning_ = false;
};

}  // namespace td
