#include "app/AdOverlay.h"

#include <cmath>
#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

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
}  // namespace

void AdOverlay::Render(World& world) {
  const auto shown = network_.onScreen();
  GameObject* root = root_.get();
  if (!shown) {
    if (root) world.Destroy(*root);
    root_.reset();
    return;
  }
  // Canvases draw in creation order: after a scene load under the ad, the new scene's canvas
  // would cover it, so the overlay is made again on top.
  const auto canvases = world.FindComponents<Canvas>();
  if (root && (canvases.empty() || &canvases.back()->gameObject() != root)) {
    world.Destroy(*root);
    root = nullptr;
  }
  if (!root) Build(world, shown->kind);
  if (Text* countdown = countdown_.get()) {
    const int seconds = static_cast<int>(std::ceil(shown->secondsLeft));
    countdown->text = seconds > 0 ? std::to_string(seconds)
                                  : (shown->kind == AdKind::Rewarded ? "Reward earned!" : "Tap X to close");
  }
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
