/*
 * Runs the buttons and labels of the start and finish screens, with the stored settings as the one
 * source of truth: handlers write a key first, then redraw from it. Awake fills the labels and
 * finds scene objects by path, and later calls work on those references. Rewarded offers come in
 * two halves: one method stores the reward type and asks for the video, and another, such as
 * SpinReward or GetFinishBonus, carries out the reward. Moving to another level ends in a scene
 * load, so the next menu starts from what was stored.
 */
#include "menu/MainMenu.h"

#include <string>

#include "ads/BannerAds.h"
#include "ads/RewardedAds.h"
#include "crowd/Player.h"
#include "crowd/Crowd.h"
#include "crowd/GameStart.h"
#include "menu/ColorPicker.h"
#include "menu/SpriteColor.h"
#include "menu/Upgrade.h"
#include "engine/device/Device.h"
#include "engine/device/Random.h"
#include "engine/ui/Image.h"
#include "runend/GameOver.h"
#include "state/LevelCycle.h"
#include "state/SceneIndex.h"
#include "state/StoredSettings.h"

namespace td {

namespace {


void SetLabel(const Ref<Text>& label, const std::string& text) {
  if (label) label->text = text;
}

std::string LevelLabel(int level) { return std::to_string(level) + "\nLVL"; }

void Deactivate(const Ref<GameObject>& object) {
  if (object) object->SetActive(false);
}

// A setting's cross is shown while the setting is off; a value other than 0 or 1 leaves the
// cross as the scene has it.
void ShowCross(const StoredKey& flag, const Ref<GameObject>& cross) {
  Image* image = cross ? cross->GetComponent<Image>() : nullptr;
  if (!image) return;
  const int value = StoredSettings::ReadInt(flag);
  if (value == 0) image->SetEnabled(true);
  if (value == 1) image->SetEnabled(false);
}

}  // namespace

// LookUp has to come before the last two calls: ShowCrosses needs the cross objects and
// CheckIsItFullLevel the arrows and coins, and both pass over empty references without a word.
void MainMenu::Awake() {
  FillLabels();
  LookUp();
  ShowCrosses();
  CheckIsItFullLevel();
}

void MainMenu::FillLabels() {
  SetLabel(TroopLevel, LevelLabel(StoredSettings::ReadInt(keys::TroopLevel)));
  SetLabel(IncomeLevel, LevelLabel(StoredSettings::ReadInt(keys::IncomeLevel)));
  SetLabel(TroopPrice, std::to_string(StoredSettings::ReadInt(keys::TroopPrice)));
  SetLabel(IncomePrice, std::to_string(StoredSettings::ReadInt(keys::IncomePrice)));
  ShowTotalCoins();
  SetLabel(LevelCount, "LEVEL " + std::to_string(StoredSettings::DisplayedLevel()));
}

// The paths are absolute, so renaming or moving one of these objects in the scene leaves its
// feature without a target.
void MainMenu::LookUp() {
  World& w = world();
  if (GameObject* origin = w.Find("/PlayerOrigin")) PlayerOrigin = origin->transform();
  if (GameObject* leader = w.Find("/PlayerOrigin/Player")) player = leader->GetComponent<Player>();
  CWheel = w.Find("/Canvas/Start/ColorChange/MyColorWheel");
  tcoin = w.Find("/Canvas/Start/StartTroop/Coin");
  tarrow = w.Find("/Canvas/Start/StartTroop/arrow");
  icoin = w.Find("/Canvas/Start/Income/Coin");
  iarrow = w.Find("/Canvas/Start/Income/arrow");
  vibrateX = w.Find("/Canvas/Start/vibration/ex");
  musicX = w.Find("/Canvas/Start/music/ex");
  soundX = w.Find("/Canvas/Start/sound/ex");
  if (GameObject* origin = w.Find("/PlayerOrigin")) spriteC = origin->GetComponent<SpriteColor>();
  if (GameObject* ads = w.Find("/Advertisment")) rewarded = ads->GetComponent<RewardedAds>();
  getBonus = w.Find("/Canvas/Finished/getbonus");
  nextlevelBtn = w.Find("/Canvas/Finished/Nextlvl");
}

void MainMenu::ShowCrosses() {
  ShowCross(keys::isVibration, vibrateX);
  ShowCross(keys::isSound, soundX);
  ShowCross(keys::isMusic, musicX);
}

void MainMenu::UpgradeTroops() {
  if (upgrade::Buy(keys::TroopLevel, keys::TroopPrice)) {
    SetLabel(TroopLevel, LevelLabel(StoredSettings::ReadInt(keys::TroopLevel)));
    SetLabel(TroopPrice, std::to_string(StoredSettings::ReadInt(keys::TroopPrice)));
    ShowTotalCoins();
    // The crowd on the start screen grows at once.
    if (player) player->AddNewCharacter();
  }
  // Runs after a refused purchase too; after a successful one the new level may be past the last
  // buyable one.
  CheckIsItFullLevel();
}

void MainMenu::UpgradeIncome() {
  if (upgrade::Buy(keys::IncomeLevel, keys::IncomePrice)) {
    SetLabel(IncomeLevel, LevelLabel(StoredSettings::ReadInt(keys::IncomeLevel)));
    SetLabel(IncomePrice, std::to_string(StoredSettings::ReadInt(keys::IncomePrice)));
    ShowTotalCoins();
  }
  CheckIsItFullLevel();
}

void MainMenu::CheckIsItFullLevel() {
  // Nothing is activated again here: a new scene starts from the scene's own state.
  if (StoredSettings::ReadInt(keys::TroopLevel) > upgrade::kLastBuyableLevel) {
    // The level label stays; only the price, arrow and coin go.
    if (TroopPrice) Deactivate(Ref<GameObject>(TroopPrice->gameObject()));
    Deactivate(tarrow);
    Deactivate(tcoin);
  }
  if (StoredSettings::ReadInt(keys::IncomeLevel) > upgrade::kLastBuyableLevel) {
    if (IncomePrice) Deactivate(Ref<GameObject>(IncomePrice->gameObject()));
    Deactivate(iarrow);
    Deactivate(icoin);
  }
}

// A second press in the frame that asked for the load (a slow frame, two fingers) must not
// advance a second level, nor retry or offer a skip over a scene that is already going.
void MainMenu::NextLevel() {
  if (world().sceneLoadPending()) return;
  const int level = StoredSettings::ReadInt(keys::Level);
  // Level goes through levels::Next, which is given the record count, while LevelC simply rises by
  // 1. Both are stored before the load is requested, so the new scene reads the new values.
  StoredSettings::WriteInt(keys::Level, levels::Next(level, recordCount));
  StoredSettings::Add(keys::LevelC, 1);
  DestroyBannerAndLoad();
}

void MainMenu::Restart() {
  if (!world().sceneLoadPending()) DestroyBannerAndLoad();
}

// Both callers have already checked that no load is pending.
void MainMenu::DestroyBannerAndLoad() {
  if (banner) banner->DestroyBanner();
  world().LoadScene(kLevelScene);
}

void MainMenu::SkipLevel() {
  if (world().sceneLoadPending()) return;
  // Stored before the video is requested, so the type is in place whenever the reward comes. The
  // level itself does not change here.
  StoredSettings::WriteInt(keys::RewardType, reward::kSkipLevel);
  if (rewarded) rewarded->ShowAd();
}

void MainMenu::GetBonus() {
  StoredSettings::WriteInt(keys::RewardType, reward::kFinishBonus);
  if (rewarded) rewarded->ShowAd();
}

void MainMenu::GetFinishBonus() {
  // Both buttons go first, so neither can be pressed again during the three-second wait before the
  // next level.
  Deactivate(getBonus);
  Deactivate(nextlevelBtn);
  if (coinAnim) coinAnim->SetActive(true);
  GameOver::Instance(world()).FinishBonus();
  StartRoutine(NextWaiter());
}

Routine MainMenu::NextWaiter() {
  co_await WaitSeconds(3);
  // NextLevel makes its own pending check, so a load requested during the wait is not followed by
  // a second advance.
  NextLevel();
}

// ---- colour wheel ----

int MainMenu::SectorColor(int angle) {
  // The angles are whole degrees, 45 apart from 23 to 338. Any other value, even 22 or 24, gives
  // -1, and Spin then keeps the stored colour.
  switch (angle) {
    case 23: return 7;
    case 68: return 6;
    case 113: return 5;
    case 158: return 3;
    case 203: return 4;
    case 248: return 0;
    case 293: return 1;
    case 338: return 2;
    default: return -1;
  }
}

void MainMenu::ChangeColor() {
  if (isClicked) return;                    // a video is on screen or the wheel turns
  if (gstart && gstart->isStarted) return;  // an offer of the start screen only
  StoredSettings::WriteInt(keys::RewardType, reward::kColourWheel);
  if (rewarded) rewarded->ShowAd();
  // Checked whether or not a video was shown; when offline, the connection panel replaces the
  // start screen's controls.
  if (!NetworkReachable()) GiftConM();
}

void MainMenu::SpinReward() { StartRoutine(Spin()); }

namespace {
// Repeated turns leave fractions in the float angle, while the remainder test and SectorColor need
// whole degrees.
int RoundedZ(const GameObject& wheel) { return math::RoundToEven(wheel.transform().localEulerAngles().z); }
}  // namespace

Routine MainMenu::Spin() {
  // The colour button stays off until the turn ends, whenever the video's close comes.
  isClicked = true;
  spinning_ = true;
  Random* random = world().Service<Random>();
  // Without a Random service the fallback gives 40 to 59 steps.
  randomvalue = random ? random->Range(40, 60) : 40 + static_cast<int>(Random::SystemSeed() % 20);
  // Reset for each spin, since the last one ended at 0.3. With 40 steps the limits are 20 and 34:
  // steps 0 to 20 wait 0.05 s, 21 to 34 wait 0.1 s and 35 to 39 wait 0.3 s, about 4 s in all.
  timeInterval = 0.05f;
  for (int i = 0; i < randomvalue; ++i) {
    if (CWheel) CWheel->transform().Rotate({0, 0, 1}, 45);
    // Fast steps to about half the turn, slower ones to 85 %, slow ones at the end.
    if (i > math::RoundToEven(static_cast<float>(randomvalue) * 0.5f)) timeInterval = 0.1f;
    if (i > math::RoundToEven(static_cast<float>(randomvalue) * 0.85f)) timeInterval = 0.3f;
    co_await WaitSeconds(timeInterval);
  }
  // A wheel resting at 68 leaves a remainder of 23 and takes one more step to 113, which is colour
  // 5; one resting on a multiple of 45 stays put.
  if (CWheel && RoundedZ(*CWheel) % 45 != 0) CWheel->transform().Rotate({0, 0, 1}, 45);
  finalAngle = CWheel ? RoundedZ(*CWheel) : 0;
  const int colour = SectorColor(finalAngle);
  // Must come before the refresh below, because each ColorPicker reads the colour from the store
  // rather than being handed it.
  if (colour >= 0) StoredSettings::WriteInt(keys::PlayerColor, colour);
  if (PlayerOrigin)
    crowd::ForEachMember(*PlayerOrigin, [](GameObject& member) {
      if (auto* picker = member.GetComponent<ColorPicker>()) picker->RefreshColor();
    });
  if (spriteC) spriteC->CheckSpriteColor();
  spinning_ = false;
  isClicked = false;
}

// Reads the total from the store, so call it after the coins have been written; GiftRew does so
// too.
void MainMenu::ShowTotalCoins() { SetLabel(TotalCoin, std::to_string(StoredSettings::ReadInt(keys::TotalCoins))); }

// ---- settings ----

// A flag holding anything but 0 or 1 (written by another tool) is left alone.
void MainMenu::Toggle(const StoredKey& flag, const Ref<GameObject>& cross) {
  const int value = StoredSettings::ReadInt(flag);
  if (value != 0 && value != 1) return;
  StoredSettings::WriteInt(flag, value == 0 ? 1 : 0);
  // The setting has already flipped by now, so a missing cross costs only the display.
  if (!cross) return;
  // value is the flag before the flip: an old 1 means the setting is now off, so the cross
  // appears.
  if (auto* image = cross->GetComponent<Image>()) image->SetEnabled(value == 1);
}

void MainMenu::Vibrate() { Toggle(keys::isVibration, vibrateX); }
void MainMenu::Music() { Toggle(keys::isMusic, musicX); }
void MainMenu::Sound() { Toggle(keys::isSound, soundX); }

// ---- connection panels ----

bool MainMenu::NetworkReachable() const {
  // A world without a Device service counts as connected, so no connection panel opens for lack of
  // one.
  const Device* device = world().Service<Device>();
  return !device || device->isReachable();
}

void MainMenu::GiftPrepM() {
  if (gstart && gstart->isStarted) return;  // an offer of the start screen only
  Deactivate(StartThings);
  if (Giftprep) Giftprep->SetActive(true);
}

void MainMenu::GiftConM() {
  Deactivate(StartThings);
  if (GiftConnect) GiftConnect->SetActive(true);
  if (gstart) gstart->isConnected = false;
}

// Undoes both GiftPrepM and GiftConM, whichever panel was open, and sets isConnected back to true.
void MainMenu::CloseConnectM() {
  Deactivate(GiftConnect);
  Deactivate(Giftprep);
  if (StartThings) StartThings->SetActive(true);
  if (gstart) gstart->isConnected = true;
}

void MainMenu::RetryConM() {
  // While still offline nothing changes, and the panel stays up for another try.
  if (NetworkReachable()) CloseConnectM();
}

// Unlike GiftConM this leaves isConnected alone, and its way back is RetryConF, which opens the
// finish panel instead of the start controls.
void MainMenu::NoConnectionM() {
  Deactivate(StartThings);
  if (NoConnect) NoConnect->SetActive(true);
}

void MainMenu::RetryConF() {
  if (!NetworkReachable()) return;
  Deactivate(NoConnect);
  if (Finishedp) Finishedp->SetActive(true);
}

}  // namespace td
