/*
 * Builds the objects that show and sound the run, wires their components to parts of the scene
 * found by path, and leaves the per-frame work to those components. BuildPresentation makes the
 * sounds first and hands them to the loss, gate, cue and coin components, then builds the progress
 * bar and the coin canvas. The path lookups run once, here, so an object created afterwards is not
 * picked up and its ref stays empty.
 */
#include "content/Presentation.h"

#include "content/CoinFlyIn.h"
#include "content/FeedbackSounds.h"
#include "content/GateFeedback.h"
#include "content/LossBursts.h"
#include "content/Palette.h"
#include "content/ProgressBar.h"
#include "content/RunCues.h"
#include "crowd/GameStart.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace td::content {

namespace {

constexpr Color kBarTrack{0.08f, 0.10f, 0.22f, 0.62f};
constexpr Color kBarFill{0.36f, 0.86f, 0.42f, 1};
constexpr Color kBadgeRim{1, 1, 1, 1};
constexpr int kCoinSprites = 20;

// A canvas node anchored at `anchor` of its parent, its centre `offset` from there (reference
// units, y down).
GameObject& Place(World& world, GameObject& parent, const char* name, Vector2 anchor, Vector2 offset, Vector2 size) {
  GameObject& node = world.Create(name, &parent);
  auto& rect = node.AddComponent<RectTransform>();
  rect.anchor = anchor;
  rect.pivot = {0.5f, 0.5f};
  rect.offset = offset;
  rect.size = size;
  return node;
}

Image& Shape(GameObject& node, Color color, Image::Shape shape = Image::Shape::Rect, float radius = 0) {
  auto& image = node.AddComponent<Image>();
  image.color = color;
  image.shape = shape;
  image.cornerRadius = radius;
  return image;
}

// Gives the T on the object at `path`, or an empty ref when there is no such object; ProgressBar
// tests its refs before using them, so it still runs in a scene without one of the panels.
template <class T>
Ref<T> Of(World& world, const char* path) {
  GameObject* object = world.Find(path);
  return object ? Ref<T>(object->GetComponent<T>()) : Ref<T>();
}

// A round badge with a number: the level at one end of the bar.
Text& Badge(World& world, GameObject& bar, const char* name, float x, Color fill, Image*& face) {
  // The 50-unit face inside the 60-unit rim leaves a ring 5 wide. `face` hands the face's image
  // back, so that the caller can have it recoloured later.
  GameObject& rim = Place(world, bar, name, {0, 0}, {x, 30}, {60, 60});
  Shape(rim, kBadgeRim, Image::Shape::Circle);
  GameObject& inner = Place(world, rim, "face", {0.5f, 0.5f}, {0, 0}, {50, 50});
  face = &Shape(inner, fill, Image::Shape::Circle);
  auto& number = Place(world, rim, "number", {0.5f, 0.5f}, {0, 0}, {60, 60}).AddComponent<Text>();
  number.fontSize = 28;
  return number;
}

void BuildProgressBar(World& world) {
  GameObject& hud = world.Create("Hud");
  hud.AddComponent<Canvas>();
  // ProgressBar sits on the hud and not on the bar: it switches the bar off and on from its own
  // LateUpdate, and must go on running while the bar is hidden.
  auto& progress = hud.AddComponent<ProgressBar>();
  // A thin strip along the very top, clear of the swipe band (200 to 600) and of the banner
  // along the bottom: what is coming down the road shows below it, never behind it.
  GameObject& bar = Place(world, hud, "Progress", {0.5f, 0}, {0, 40}, {540, 60});
  // The track runs from x 50 to 490 in the bar, so its ends overlap the badges, which cover 0 to
  // 60 and 480 to 540. The fill is 6 smaller both ways, which leaves a margin of 3 around it.
  Shape(Place(world, bar, "track", {0, 0}, {270, 30}, {440, 20}), kBarTrack, Image::Shape::Rect, 10);
  Image& fill = Shape(Place(world, bar, "fill", {0, 0}, {270, 30}, {434, 14}), kBarFill, Image::Shape::Rect, 7);
  fill.fillAmount = 0;
  Image* nowFace = nullptr;
  Image* nextFace = nullptr;
  progress.levelNow = Badge(world, bar, "now", 30, palette::kTroop, nowFace);
  progress.levelNext = Badge(world, bar, "next", 510, palette::kTroop, nextFace);
  // Only the next badge's face is kept: ProgressBar recolours it, dim before the finish and gold
  // at it, so the colour given above lasts only until then.
  progress.nextBadge = nextFace;
  progress.fill = fill;
  progress.bar = bar;
  bar.SetActive(false);
  if (GameObject* origin = world.Find("/PlayerOrigin")) progress.origin = origin->transform();
  // Without a GameStart the bar stays hidden, while a missing panel merely counts as not showing.
  progress.gameStart = Of<GameStart>(world, "/GameStart");
  progress.resultsPanel = Of<Image>(world, "/Canvas/Finished");
  progress.failurePanel = Of<Image>(world, "/Canvas/LevelFailed");
}

void BuildCoinFlyIn(World& world, FeedbackSounds& sounds) {
  GameObject& effects = world.Create("Effects");
  effects.AddComponent<Canvas>();
  auto& fly = effects.AddComponent<CoinFlyIn>();
  // The sprites fly in a node the size of the panels, so their places read as the panels' do.
  GameObject& area = Place(world, effects, "coins", {0.5f, 0.5f}, {0, 0}, {Canvas::kReferenceWidth, Canvas::kReferenceHeight});
  GameObject& glow = Place(world, area, "glow", {0, 0}, {0, 0}, {70, 70});
  Shape(glow, palette::kGold.withAlpha(0), Image::Shape::Circle);
  glow.SetActive(false);
  fly.glow = glow.GetComponent<RectTransform>();
  // The whole pool is made up front, switched off. Each coin is anchored at the area's top left
  // corner, so its offset reads as a place in panel units.
  for (int i = 0; i < kCoinSprites; ++i) {
    GameObject& coin = Place(world, area, "coin", {0, 0}, {0, 0}, {64, 64});
    Shape(coin, palette::kGold, Image::Shape::Coin);
    coin.SetActive(false);
    fly.coins.push_back(coin.GetComponent<RectTransform>());
  }
  fly.award = Of<Text>(world, "/Canvas/Finished/Scoretxt");
  fly.counter = Of<Text>(world, "/Canvas/Finished/MyMoney/MyCoins");
  fly.from = world.Find("/Canvas/Finished/coin");
  fly.to = world.Find("/Canvas/Finished/MyMoney/Coin");
  fly.sounds = sounds;
}

}  // namespace

void BuildPresentation(World& world) {
  GameObject& feedback = world.Create("Feedback");
  auto& sounds = feedback.AddComponent<FeedbackSounds>();
  auto& losses = feedback.AddComponent<LossBursts>();
  if (GameObject* origin = world.Find("/PlayerOrigin")) losses.origin = origin->transform();
  losses.sounds = sounds;

  GameObject& rising = world.Create("GateChange");
  auto& change = rising.AddComponent<TextMesh>();
  change.characterSize = 1.15f;
  change.alwaysOnTop = true;
  change.SetEnabled(false);
  auto& gates = feedback.AddComponent<GateFeedback>();
  gates.change = change;
  gates.countLabel = Of<TextMesh>(world, "/PlayerOrigin/count");
  gates.sounds = sounds;
  gates.losses = losses;

  feedback.AddComponent<RunCues>().sounds = sounds;

  BuildProgressBar(world);
  BuildCoinFlyIn(world, sounds);
}

}  // namespace td::content
