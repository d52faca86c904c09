#include "content/MenuContent.h"

#include <string>

#include "ads/BannerAds.h"
#include "ads/IntersitialAds.h"
#include "ads/RewardedAds.h"
#include "content/CrowdContent.h"
#include "content/Palette.h"
#include "content/WheelLook.h"
#include "crowd/GameStart.h"
#include "menu/GiftRew.h"
#include "menu/MainMenu.h"
#include "menu/PauseMenu.h"
#include "menu/PriceLook.h"
#include "menu/SettingsLook.h"
#include "menu/SwipeHand.h"
#include "menu/SpriteColor.h"
#include "content/ShowWith.h"
#include "state/StoredKeys.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace td::content {

namespace {

// Layout in reference units of the 720 x 1280 screen, y downwards. On the start screen the band
// from y = 200 to 600 holds no button: a swipe there always reaches the game.
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kShade{0.05f, 0.07f, 0.16f, 0.72f};
constexpr Color kCard{0.06f, 0.08f, 0.18f, 1};
constexpr Color kPlate{0.16f, 0.20f, 0.36f, 0.94f};
constexpr Color kPlateLight{0.30f, 0.36f, 0.56f, 1};
constexpr Color kUpgrade{0.80f, 0.36f, 0.02f, 1};
constexpr Color kRetry{0.14f, 0.46f, 0.92f, 1};
constexpr Color kAdGreen{0.10f, 0.55f, 0.22f, 1};
constexpr Color kWarning{0.86f, 0.22f, 0.22f, 1};
constexpr Color kArrowGreen{0.62f, 1.0f, 0.55f, 1};
// An upgrade the coins do not cover: a grey face and a red price (3.3:1 on it, below the face's
// highlight).
constexpr Color kGreyed{0.30f, 0.32f, 0.38f, 1};
constexpr Color kShort{1.0f, 0.52f, 0.50f, 1};
constexpr Color kMark{0.05f, 0.07f, 0.16f, 0.9f};
constexpr Color kBand{0.06f, 0.08f, 0.18f, 1};

// A canvas node whose centre stands at (x, y) of its parent's rectangle, anchored top-left.
GameObject& Node(World& world, GameObject& parent, const char* name, float x, float y, float w, float h) {
  GameObject& node = world.Create(name, &parent);
  auto& rect = node.AddComponent<RectTransform>();
  rect.anchor = {0, 0};
  rect.pivot = {0.5f, 0.5f};
  rect.offset = {x, y};
  rect.size = {w, h};
  return node;
}

// A node filling its parent.
GameObject& Fill(World& world, GameObject& parent, const char* name) {
  GameObject& node = world.Create(name, &parent);
  auto& rect = node.AddComponent<RectTransform>();
  rect.anchor = {0.5f, 0.5f};
  rect.size = {720, 1280};
  return node;
}

Image& AddImage(GameObject& node, Color color, float radius = 0, Image::Shape shape = Image::Shape::Rect,
                bool shown = true) {
  auto& image = node.AddComponent<Image>();
  image.color = color;
  image.cornerRadius = radius;
  image.shape = shape;
  image.SetEnabled(shown);
  return image;
}

Text& AddText(GameObject& node, std::string text, float size, Color color = kWhite, bool shown = true) {
  auto& label = node.AddComponent<Text>();
  label.text = std::move(text);
  label.fontSize = size;
  label.color = color;
  label.SetEnabled(shown);
  return label;
}

template <class T>
Button& AddButton(GameObject& node, T& target, void (T::*operation)(), bool shown = true, bool primary = false) {
  auto& button = node.AddComponent<Button>();
  button.Bind(target, operation);
  button.SetEnabled(shown);
  button.primary = primary;
  return button;
}

// A raised, rounded button face with a caption child named "Text".
GameObject& FaceButton(World& world, GameObject& parent, const char* name, float x, float y, float w, float h,
                       Color color, const char* caption, float captionSize, bool shown = true) {
  GameObject& node = Node(world, parent, name, x, y, w, h);
  Image& face = AddImage(node, color, h * 0.3f, Image::Shape::Rect, shown);
  face.bottomEdge = 8;
  GameObject& text = Node(world, node, "Text", w * 0.5f, h * 0.45f, w, h);
  AddText(text, caption, captionSize, kWhite, shown);
  return node;
}

GameObject& CoinIcon(World& world, GameObject& parent, const char* name, float x, float y, float size, bool shown = true) {
  GameObject& coin = Node(world, parent, name, x, y, size, size);
  AddImage(coin, palette::kGold, 0, Image::Shape::Coin, shown);
  return coin;
}

// ---- start screen ----

// A round setting button with its icon and its name under it; the cross over the icon shows while
// the setting is off (MainMenu shows or hides it from the store, SettingsLook dims the rest).
SettingsLook::Setting SettingButton(World& world, GameObject& parent, MainMenu& menu, const char* name, const char* glyph,
                                    const char* caption, float x, void (MainMenu::*toggle)(), const StoredKey& flag) {
  GameObject& button = Node(world, parent, name, x, 62, 76, 76);
  AddImage(button, kPlate, 0, Image::Shape::Circle);
  AddButton(button, menu, toggle);
  GameObject& icon = Node(world, button, "icon", 38, 38, 76, 76);
  Image& glyphImage = AddImage(icon, kWhite, 0, Image::Shape::Icon);
  glyphImage.icon = glyph;
  GameObject& cross = Node(world, button, "ex", 38, 38, 64, 64);
  AddImage(cross, kWarning, 0, Image::Shape::Cross, false);
  Text& label = AddText(Node(world, button, "caption", 38, 96, 110, 24), caption, 18);
  return {&flag, button, glyphImage, label};
}

// A rewarded video's mark: a dark disc with a play sign at the top-right corner of a button
// `w` wide. Where the button's face starts hidden, the mark shows and hides with it.
void VideoMark(World& world, GameObject& button, float w, bool followFace) {
  GameObject& mark = Node(world, button, "video", w - 8, 8, 44, 44);
  AddImage(mark, kMark, 0, Image::Shape::Circle, !followFace);
  GameObject& sign = Node(world, mark, "sign", 24, 22, 30, 30);
  Image& play = AddImage(sign, kWhite, 0, Image::Shape::Icon, !followFace);
  play.icon = "\xE2\x96\xB6";  // a play sign
  if (followFace) {
    mark.AddComponent<ShowWith>();
    sign.AddComponent<ShowWith>();
  }
}

void UpgradeButton(World& world, GameObject& parent, MainMenu& menu, const char* name, const char* title, float x,
                   void (MainMenu::*buy)(), Ref<Text>& levelLabel, Ref<Text>& priceLabel, const StoredKey& levelKey,
                   const StoredKey& priceKey) {
  GameObject& button = Node(world, parent, name, x, 955, 270, 180);
  Image& face = AddImage(button, kUpgrade, 34);
  face.bottomEdge = 10;
  AddButton(button, menu, buy);
  AddText(Node(world, button, "title", 135, 30, 260, 40), title, 30);
  levelLabel = AddText(Node(world, button, "level", 135, 86, 260, 70), "1\nLVL", 32);
  priceLabel = AddText(Node(world, button, "price", 150, 146, 150, 44), "100", 34);
  CoinIcon(world, button, "Coin", 62, 146, 40);
  GameObject& arrow = Node(world, button, "arrow", 240, 40, 40, 40);
  Image& up = AddImage(arrow, kArrowGreen, 0, Image::Shape::Arrow);
  up.rotationDegrees = -90;
  auto& look = button.AddComponent<PriceLook>();
  look.priceKey = &priceKey;
  look.levelKey = &levelKey;
  look.face = face;
  look.price = *priceLabel;
  look.faceColor = kUpgrade;
  look.greyColor = kGreyed;
  look.priceColor = kWhite;
  look.shortColor = kShort;
}

// The controls stand directly under "/Canvas/Start" at the paths the menu looks them up by; the
// start screen itself is the group of controls that the gift and connection panels replace.
void BuildStartControls(World& world, GameObject& start, MainMenu& menu, GiftRew& gift) {
  menu.StartThings = start;
  gift.StartThings = start;

  // Behind the top row: the far end of the track and its gate labels do not show between the
  // buttons or behind the level's name.
  AddImage(Node(world, start, "band", 360, 105, 720, 210), kBand);

  auto& settings = start.AddComponent<SettingsLook>();
  settings.settings = {
      SettingButton(world, start, menu, "vibration", "\xE2\x99\x92", "VIBRATE", 240, &MainMenu::Vibrate, keys::isVibration),
      SettingButton(world, start, menu, "music", "\xE2\x99\xAB", "MUSIC", 150, &MainMenu::Music, keys::isMusic),  // notes
      SettingButton(world, start, menu, "sound", "\xE2\x99\xAA", "SOUND", 60, &MainMenu::Sound, keys::isSound),
  };

  GameObject& coins = Node(world, start, "Coins", 600, 70, 220, 70);
  AddImage(coins, kPlate, 35);
  CoinIcon(world, coins, "Coin", 36, 35, 50);
  menu.TotalCoin = AddText(Node(world, coins, "Amount", 130, 35, 150, 60), "500", 38);

  menu.LevelCount = AddText(Node(world, start, "Level", 360, 160, 400, 70), "LEVEL 1", 54);

  UpgradeButton(world, start, menu, "StartTroop", "TROOPS", 200, &MainMenu::UpgradeTroops, menu.TroopLevel,
                menu.TroopPrice, keys::TroopLevel, keys::TroopPrice);
  UpgradeButton(world, start, menu, "Income", "INCOME", 520, &MainMenu::UpgradeIncome, menu.IncomeLevel,
                menu.IncomePrice, keys::IncomeLevel, keys::IncomePrice);

  // The colour button with its wheel, resting at 23 degrees so that every stop is a sector.
  GameObject& colour = Node(world, start, "ColorChange", 100, 700, 150, 150);
  AddImage(colour, kPlate, 40);
  AddButton(colour, menu, &MainMenu::ChangeColor);
  GameObject& wheel = Node(world, colour, "MyColorWheel", 75, 68, 112, 112);
  Image& disc = AddImage(wheel, kWhite, 0, Image::Shape::Wheel);
  // Sectors clockwise from the top: at every stop the sector under the top pointer is the colour
  // the wheel stores (23 degrees: 7, 68: 6, ..., 338: 2).
  for (int colourIndex : {2, 1, 0, 4, 3, 5, 6, 7}) {
    Color c;
    SpriteColor::ColorFor(colourIndex, c);
    disc.sectorColors.push_back(c);
  }
  wheel.transform().SetLocalEulerAngles({0, 0, 23});
  wheel.AddComponent<WheelLook>();
  AddText(Node(world, colour, "caption", 75, 138, 150, 30), "COLOR", 24);
  // The pointer over the top of the wheel: the sector under it is the colour a turn gives.
  GameObject& pointer = Node(world, colour, "pointer", 75, 14, 30, 30);
  AddImage(pointer, kWhite, 0, Image::Shape::Icon).icon = "\xE2\x96\xBC";  // a sign pointing down
  VideoMark(world, colour, 150, false);

  GameObject& giftOffer = Node(world, start, "GiftOffer", 620, 700, 150, 150);
  AddImage(giftOffer, kPlate, 40);
  AddButton(giftOffer, menu, &MainMenu::GiftPrepM);
  Image& box = AddImage(Node(world, giftOffer, "box", 75, 62, 90, 90), kWarning, 14);
  box.bottomEdge = 8;
  AddText(Node(world, giftOffer, "caption", 75, 138, 150, 30), "GIFT", 24);
}

// A centred card over a dim screen, hidden until its owner activates it.
GameObject& Dialog(World& world, GameObject& parent, const char* name, const char* title, const char* body) {
  GameObject& dialog = Fill(world, parent, name);
  AddImage(dialog, kShade);
  GameObject& card = Node(world, dialog, "card", 360, 620, 560, 520);
  AddImage(card, kPlate, 40);
  AddText(Node(world, card, "title", 280, 70, 520, 70), title, 48);
  AddText(Node(world, card, "body", 280, 200, 500, 140), body, 30);
  dialog.SetActive(false);
  return dialog;
}

GameObject& CardOf(GameObject& dialog) { return dialog.transform().Find("card")->gameObject(); }

// Beside the start screen, not under it: opening one of these hides the start screen.
void BuildStartPanels(World& world, GameObject& canvas, MainMenu& menu, GiftRew& gift) {
  GameObject& offer = Dialog(world, canvas, "GiftPrep", "FREE GIFT", "Watch a video\nto open a box of coins");
  GameObject& watch = FaceButton(world, CardOf(offer), "watch", 280, 410, 360, 110, kAdGreen, "OPEN", 44);
  AddButton(watch, gift, &GiftRew::GiftBtn, true, true);
  VideoMark(world, watch, 360, false);
  AddButton(FaceButton(world, CardOf(offer), "close", 510, 40, 70, 70, kWarning, "X", 34), menu, &MainMenu::CloseConnectM);
  menu.Giftprep = offer;
  gift.Giftprep = offer;

  GameObject& panel = Dialog(world, canvas, "GiftPanel", "YOU GOT", "");
  GameObject& card = CardOf(panel);
  gift.giftAmount = AddText(Node(world, card, "amount", 280, 200, 400, 90), "+ 0", 72, palette::kGold);
  gift.totalCoin = AddText(Node(world, card, "total", 280, 290, 400, 50), "", 34);
  AddButton(FaceButton(world, card, "ok", 280, 410, 300, 110, kRetry, "OK", 48), gift, &GiftRew::OkBtn, true, true);
  gift.GiftPanel = panel;

  GameObject& connect = Dialog(world, canvas, "GiftConnect", "NO CONNECTION", "Connect to the internet\nand try again");
  AddButton(FaceButton(world, CardOf(connect), "retry", 160, 410, 230, 100, kRetry, "RETRY", 40), menu,
            &MainMenu::RetryConM, true, true);
  AddButton(FaceButton(world, CardOf(connect), "close", 400, 410, 230, 100, kWarning, "CLOSE", 40), menu,
            &MainMenu::CloseConnectM);
  menu.GiftConnect = connect;
  gift.GiftConnect = connect;
}

// ---- run end ----

void BuildFailurePanel(World& world, GameObject& canvas, MainMenu& menu) {
  // Every component starts disabled: the failure check enables them.
  GameObject& failed = Fill(world, canvas, "LevelFailed");
  AddImage(failed, kShade, 0, Image::Shape::Rect, false);
  GameObject& plate = Node(world, failed, "Image", 360, 400, 560, 150);
  AddImage(plate, kWarning, 40, Image::Shape::Rect, false);
  AddText(Node(world, plate, "Text", 280, 75, 540, 100), "LEVEL FAILED", 60, kWhite, false);

  GameObject& money = Node(world, failed, "MyMoney", 360, 600, 300, 80);
  AddImage(money, kPlate, 40, Image::Shape::Rect, false);
  CoinIcon(world, money, "Coin", 50, 40, 56, false);
  AddText(Node(world, money, "MyCoins", 170, 40, 200, 70), "0", 44, kWhite, false);

  GameObject& retry = FaceButton(world, failed, "Button", 360, 800, 380, 120, kRetry, "RETRY", 54, false);
  AddButton(retry, menu, &MainMenu::Restart, false, true);

  GameObject& skip = FaceButton(world, failed, "skip", 360, 960, 380, 100, kAdGreen, "SKIP LEVEL", 40, false);
  AddButton(skip, menu, &MainMenu::SkipLevel, false);
  VideoMark(world, skip, 380, true);
  // The failure check enables the skip's image and button; its caption follows the image.
  skip.transform().Find("Text")->gameObject().AddComponent<ShowWith>();
}

void BuildResultsPanel(World& world, GameObject& canvas, MainMenu& menu) {
  GameObject& finished = Fill(world, canvas, "Finished");
  AddImage(finished, kShade, 0, Image::Shape::Rect, false);
  menu.Finishedp = finished;

  // Top to bottom: the title, the arc of coins that the bonus brings out, the award with its
  // coin, the counter, the bonus button and the next button, none over another. The award's coin
  // and the counter's coin stand at the right of their numbers, one above the other, so the
  // coins flying between them never cross a digit.
  GameObject& plate = Node(world, finished, "Image", 360, 300, 580, 150);
  AddImage(plate, kAdGreen, 40, Image::Shape::Rect, false);
  AddText(Node(world, plate, "Text", 290, 62, 560, 80), "LEVEL COMPLETE", 54, kWhite, false);
  // The bonus zone the throw reached, written when the panel opens.
  AddText(Node(world, plate, "factor", 290, 118, 560, 40), "", 32, kWhite, false);
  GameObject& star = Node(world, plate, "Image1", 290, -20, 90, 90);
  Image& starImage = AddImage(star, palette::kGold, 0, Image::Shape::Icon, false);
  starImage.icon = "\xE2\x98\x85";  // a star

  // A card under the award and the counter, so the bonus zones' labels behind the panel do not
  // run into their digits; it shows and hides with the panel's shade.
  GameObject& card = Node(world, finished, "card", 360, 612, 540, 280);
  AddImage(card, kCard, 40, Image::Shape::Rect, false);
  card.AddComponent<ShowWith>();
  AddText(Node(world, finished, "Scoretxt", 320, 545, 360, 110), "+0", 96, palette::kGold, false);
  CoinIcon(world, finished, "coin", 565, 545, 80, false);

  GameObject& money = Node(world, finished, "MyMoney", 360, 690, 300, 80);
  AddImage(money, kPlate, 40, Image::Shape::Rect, false);
  CoinIcon(world, money, "Coin", 250, 40, 56, false);
  AddText(Node(world, money, "MyCoins", 100, 40, 170, 70), "0", 44, kWhite, false);

  GameObject& bonus = FaceButton(world, finished, "getbonus", 360, 850, 400, 130, kUpgrade, "x5", 64, false);
  AddButton(bonus, menu, &MainMenu::GetBonus, false);
  VideoMark(world, bonus, 400, true);

  GameObject& next = Node(world, finished, "Nextlvl", 360, 1020, 300, 90);
  AddText(next, "NEXT  \xC2\xBB", 46, kWhite, false);
  AddButton(next, menu, &MainMenu::NextLevel, false, true);
  GameObject& overlay = Node(world, next, "Panel", 150, 45, 300, 90);
  AddImage(overlay, {1, 1, 1, 0.12f}, 45, Image::Shape::Rect, false);
  AddButton(overlay, menu, &MainMenu::NextLevel, false);

  // Between the title and the award, clear of both.
  GameObject& shower = Node(world, finished, "CoinShower", 360, 435, 340, 70);
  constexpr float kArc[] = {44, 30, 24, 30, 44};
  for (int i = 0; i < 5; ++i) CoinIcon(world, shower, "coin", 30.0f + 70.0f * static_cast<float>(i), kArc[i], 46);
  shower.SetActive(false);
  menu.coinAnim = shower;

  GameObject& noConnect = Dialog(world, canvas, "NoConnect", "NO CONNECTION", "Connect to the internet\nto keep playing");
  AddButton(FaceButton(world, CardOf(noConnect), "retry", 280, 410, 300, 110, kRetry, "RETRY", 44), menu,
            &MainMenu::RetryConF, true, true);
  menu.NoConnect = noConnect;
}

// ---- pause ----

// Top left, clear of the progress bar and of the band where players swipe.
void BuildPauseButton(World& world, GameObject& canvas, PauseMenu& pause) {
  GameObject& button = Node(world, canvas, "PauseButton", 50, 116, 68, 68);
  AddImage(button, kPlate, 0, Image::Shape::Circle);
  AddButton(button, pause, &PauseMenu::Pause);
  for (float x : {26.0f, 42.0f}) AddImage(Node(world, button, "bar", x, 34, 10, 30), kWhite, 4);
  pause.PauseButton = button;
}

// Built last under the canvas, so it is drawn over everything and its shade takes every press
// that misses its buttons (the shade's button does nothing).
void BuildPausePanel(World& world, GameObject& canvas, PauseMenu& pause) {
  GameObject& panel = Fill(world, canvas, "Pause");
  AddImage(panel, kShade);
  panel.AddComponent<Button>();
  GameObject& card = Node(world, panel, "card", 360, 640, 560, 640);
  AddImage(card, kPlate, 40);
  AddText(Node(world, card, "title", 280, 80, 520, 80), "PAUSED", 60);
  Button& resume = AddButton(FaceButton(world, card, "Resume", 280, 230, 420, 120, palette::kButtonGreen, "RESUME", 50), pause,
                             &PauseMenu::Resume);
  resume.primary = true;
  AddButton(FaceButton(world, card, "Restart", 280, 385, 420, 110, kRetry, "RESTART LEVEL", 40), pause,
            &PauseMenu::RestartLevel);
  AddButton(FaceButton(world, card, "Home", 280, 530, 420, 110, kPlateLight, "START SCREEN", 40), pause,
            &PauseMenu::BackToStart);
  pause.PausePanel = panel;
}

}  // namespace

MainMenu& BuildMenus(World& world, GameObject& canvas) {
  auto& menu = canvas.AddComponent<MainMenu>();
  auto& gift = canvas.AddComponent<GiftRew>();
  GameObject& start = BuildStartScreen(world, canvas);
  gift.StartPanel = start;
  if (GameObject* holder = world.Find("/GameStart")) {
    menu.gstart = holder->GetComponent<GameStart>();
    gift.gstart = menu.gstart;
  }
  BuildStartControls(world, start, menu, gift);
  BuildStartPanels(world, canvas, menu, gift);
  BuildFailurePanel(world, canvas, menu);
  BuildResultsPanel(world, canvas, menu);
  auto& pause = canvas.AddComponent<PauseMenu>();
  pause.gstart = menu.gstart;
  pause.menu = menu;
  BuildPauseButton(world, canvas, pause);
  BuildPausePanel(world, canvas, pause);
  if (GameObject* ads = world.Find("/Advertisment")) menu.banner = ads->GetComponent<BannerAds>();
  return menu;
}

GameObject& BuildAdvertising(World& world) {
  GameObject& ads = world.Create("Advertisment");
  ads.AddComponent<IntersitialAds>();
  ads.AddComponent<RewardedAds>();
  ads.AddComponent<BannerAds>();
  return ads;
}

}  // namespace td::content
