#include "app/AdOverlay.h"

#include <cmath>
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace td {

namespace {
GameObject& Element(World& world, GameObject& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 offset,
                    Vector2 size) {
  GameObject& o = world.Create(name, &parent);
  auto& rect = o.AddComponent<RectTransform>();
  rect.anchor = anchor;
  rect.pivot = pivot;
  rect.offset = offset;
  rect.size = size;
  return o;
}
// Canvases draw in creation order: after a scene load under an ad, the new scene's canvas would
// cover it, so an ad canvas that is no longer among the last ones is dropped and made again.
bool OnTop(World& world, const Ref<GameObject>& root, int fromTheEnd) {
  // The last active canvases, from the end of the creation order.
  const auto canvases = world.Tracked<Canvas>();
  int seen = 0;
  for (size_t i = canvases.size(); i-- > 0 && seen < fromTheEnd;) {
    const GameObject& object = canvases[i]->gameObject();
    if (!object.activeInHierarchy()) continue;
    if (&object == root.get()) return true;
    ++seen;
  }
  return false;
}

void Drop(World& world, Ref<GameObject>& root) {
  // Hidden at once: in a held frame nothing is destroyed until the game runs again.
  if (GameObject* object = root.get()) {
    object->SetActive(false);
    world.Destroy(*object);
  }
  root.reset();
}
}  // namespace

void AdOverlay::Render(World& world) {
  // The banner first, so that a full-screen ad covers it too.
  if (!network_.bannerShown()) {
    Drop(world, banner_);
  } else if (!banner_ || !OnTop(world, banner_, root_ ? 2 : 1)) {
    Drop(world, banner_);
    Drop(world, root_);
    BuildBanner(world);
  }
  const auto shown = network_.onScreen();
  if (!shown) {
    Drop(world, root_);
    return;
  }
  if (root_ && !OnTop(world, root_, 1)) Drop(world, root_);
  if (!root_) Build(world, shown->kind);
  if (Text* countdown = countdown_.get()) {
    const int seconds = static_cast<int>(std::ceil(shown->secondsLeft));
    countdown->text = seconds > 0 ? std::to_string(seconds)
                                  : (shown->kind == AdKind::Rewarded ? "Reward earned!" : "Tap X to close");
  }
}

void AdOverlay::BuildBanner(World& world) {
  GameObject& root = world.Create("AdBanner");
  world.DontDestroyOnLoad(root);
  root.AddComponent<Canvas>();
  banner_ = Ref<GameObject>(root);
  // The standard banner, 320 x 50 on a phone of 360 points across: a strip of 90 reference
  // units along the bottom of the 720 x 1280 screen.
  auto& strip = Element(world, root, "Strip", {0.5f, 1}, {0.5f, 1}, {0, 0}, {8000, 90}).AddComponent<Image>();
  strip.color = Color::Hex(0xf4f6fb);
  auto& label = Element(world, root, "Label", {0.5f, 1}, {0.5f, 1}, {0, -20}, {640, 50}).AddComponent<Text>();
  label.text = "Ad  \xC2\xB7  Your banner here";
  label.fontSize = 30;
  label.color = Color::Hex(0x4a5270);
  label.shadow = {0, 0, 0, 0};
}

void AdOverlay::Build(World& world, AdKind kind) {
  GameObject& root = world.Create("AdOverlay");
  world.DontDestroyOnLoad(root);
  root.AddComponent<Canvas>();
  root_ = Ref<GameObject>(root);

  auto& cover = Element(world, root, "Cover", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {8000, 8000})
                    .AddComponent<Image>();
  cover.color = Color::Hex(0x10131c, 0.94f);

  auto& card = Element(world, root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {560, 420}).AddComponent<Image>();
  card.color = kind == AdKind::Rewarded ? Color::Hex(0x7b3fe4) : Color::Hex(0xf0a020);
  card.cornerRadius = 36;
  card.bottomEdge = 12;

  auto& title = Element(world, root, "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -150}, {560, 80}).AddComponent<Text>();
  title.text = kind == AdKind::Rewarded ? "Rewarded video" : "Advertisement";
  title.fontSize = 48;

  auto& countdown =
      Element(world, root, "Countdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 160}).AddComponent<Text>();
  countdown.fontSize = 60;
  countdown_ = Ref<Text>(countdown);

  auto& close = Element(world, root, "Close", {1, 0}, {1, 0},
                        {-SimulatedAdNetwork::kCloseRight, SimulatedAdNetwork::kCloseTop},
                        {SimulatedAdNetwork::kCloseSize, SimulatedAdNetwork::kCloseSize})
                    .AddComponent<Image>();
  close.shape = Image::Shape::Cross;
  close.color = Color::Hex(0xffffff);
}

}  // namespace td
