#include "content/CrowdContent.h"

#include "content/GateLook.h"
#include "content/Palette.h"
#include "crowd/Agent.h"
#include "crowd/CameraFollow.h"
#include "crowd/CheckZone.h"
#include "crowd/GameStart.h"
#include "menu/SwipeHand.h"
#include "crowd/Move.h"
#include "crowd/Player.h"
#include "menu/ColorPicker.h"
#include "menu/SpriteColor.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Walkable.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace td::content {

namespace {

// The leader's trigger sits above the members' heads: gates reach it, members never do, so a
// member brushing past the leader starts no count refresh.
constexpr Vector3 kLeaderTriggerCenter{0, 2.0f, 0};
constexpr Vector3 kLeaderTriggerSize{0.3f, 0.4f, 0.3f};
constexpr float kMemberHeight = 0.95f;
constexpr float kGateWidth = kRoadHalfWidth;  // each gate covers one half of the road
constexpr float kGateHeight = 2.3f;
constexpr float kGateReachPastEdge = 1.5f;

GameObject& Child(World& world, GameObject& parent, const char* name, Vector3 localPosition) {
  GameObject& child = world.Create(name, &parent);
  child.transform().SetLocalPosition(localPosition);
  return child;
}

// The size becomes the object's own scale, so meshes here go on childless objects and the gate,
// leader and road piece above them stay unscaled.
MeshRenderer& AddMesh(GameObject& object, Mesh mesh, std::shared_ptr<Material> material, Vector3 scale) {
  auto& renderer = object.AddComponent<MeshRenderer>();
  renderer.mesh = mesh;
  renderer.material = std::move(material);
  object.transform().SetLocalScale(scale);
  return renderer;
}

void MakeGate(World& world, GameObject& pair, const char* name, float x, const std::shared_ptr<Material>& gain,
              const std::shared_ptr<Material>& loss, const std::shared_ptr<Material>& post) {
  GameObject& gate = Child(world, pair, name, {x, 0, 0});
  gate.SetTag("CheckZone");
  // The label must be the gate's first child.
  GameObject& label = Child(world, gate, "label", {0, 1.9f, 0});
  auto& text = label.AddComponent<TextMesh>();
  text.characterSize = 1.2f;
  text.color = palette::kLabel;
  GameObject& panel = Child(world, gate, "panel", {0, 0.2f, 0});
  AddMesh(panel, Mesh::Box, gain, {kGateWidth - 0.12f, kGateHeight, 0.06f});
  for (float side : {-0.5f, 0.5f}) {
    GameObject& postObject = Child(world, gate, "post", {side * kGateWidth, 0.2f, 0});
    AddMesh(postObject, Mesh::Box, post, {0.12f, kGateHeight + 0.1f, 0.14f});
  }
  auto& zone = gate.AddComponent<CheckZone>();
  zone.Event = gate::kAdd;
  auto& look = gate.AddComponent<GateLook>();
  look.inviting = gain;
  look.warning = loss;
  look.panel = panel;
  // The volume reaches past the road's edge: a leader that a quick drag carried a little
  // beyond the steering limit still passes through the gate on its side.
  const float outward = x < 0 ? -1.0f : 1.0f;
  auto& trigger = gate.AddComponent<BoxCollider>();
  trigger.SetCenter({outward * kGateReachPastEdge * 0.5f, 0.5f, 0});
  trigger.SetSize({kGateWidth + kGateReachPastEdge, 3.2f, 0.3f});
  trigger.SetTrigger(true);
}

}  // namespace

GameObject& MakeMemberTemplate(World& world) {
  GameObject& member = world.CreateTemplate("Agent");
  member.SetTag("Agent");
  auto& figure = member.AddComponent<FigureRenderer>();
  figure.height = kMemberHeight;
  // One material per troop colour, in the colour index order; the member wears the stored one.
  auto& colours = member.AddComponent<ColorPicker>();
  // A colour's place in this list is its index, so the loop must add them in order and leave none
  // out.
  for (int index = 0; index < 8; ++index) {
    Color c;
    SpriteColor::ColorFor(index, c);
    colours.material.push_back(Material::Make(c));
  }
  colours.renderer = figure;
  figure.material = colours.material[0];
  member.AddComponent<Animator>();
  // The capsule gets the same height as the drawn figure; change them together through
  // kMemberHeight.
  AddRunnerBody(member, 3.5f, kMemberHeight, true);
  member.AddComponent<Agent>();
  return member;
}

void AddRunnerBody(GameObject& runner, float speed, float height, bool lockRotation) {
  auto& nav = runner.AddComponent<NavMeshAgent>();
  nav.speed = speed;
  nav.radius = kAgentRadius;
  auto& body = runner.AddComponent<Rigidbody>();
  body.mass = 1;
  body.drag = 6000;  // stands still under physics unless a throw or a fall says otherwise
  body.freezeRotation = lockRotation;
  auto& capsule = runner.AddComponent<CapsuleCollider>();
  capsule.SetCenter({0, height * 0.5f, 0});
  capsule.SetRadius(kTouchRadius);
  capsule.SetHeight(height);
}

// Left must be made before right, because PlaceGatePair takes child 0 as the left gate and child 1
// as the right. Both gates share the three materials, so a change to one of these shows on both;
// GateLook flashes through the renderer's tint instead.
GameObject& MakeGatePairTemplate(World& world) {
  GameObject& pair = world.CreateTemplate("Gates");
  const auto gain = Material::Make(palette::kGateGain);
  gain->unlit = true;
  const auto loss = Material::Make(palette::kGateLoss);
  loss->unlit = true;
  const auto post = Material::Make(palette::kGatePost);
  MakeGate(world, pair, "left", -kGateWidth * 0.5f, gain, loss, post);
  MakeGate(world, pair, "right", kGateWidth * 0.5f, gain, loss, post);
  return pair;
}

GameObject& BuildCrowd(World& world, GameObject& memberTemplate) {
  GameObject& origin = world.Create("PlayerOrigin");
  auto& move = origin.AddComponent<Move>();

  GameObject& count = Child(world, origin, "count", {0, 1.9f, 0});
  count.SetTag("UI");
  auto& label = count.AddComponent<TextMesh>();
  label.characterSize = 0.8f;
  label.alwaysOnTop = true;
  label.color = palette::kLabel;

  GameObject& leader = Child(world, origin, "Player", {0, 0, 0});
  leader.SetTag("UI");
  auto& trigger = leader.AddComponent<BoxCollider>();
  trigger.SetCenter(kLeaderTriggerCenter);
  trigger.SetSize(kLeaderTriggerSize);
  trigger.SetTrigger(true);
  auto& body = leader.AddComponent<Rigidbody>();
  body.isKinematic = true;
  body.useGravity = false;
  // The crowd's sprite: a ring on the road round the leader in the troop colour. It hangs under
  // the leader, not under the crowd origin, whose children are counted as troops.
  GameObject& ring = Child(world, leader, "sprite", {0, 0.02f, 0});
  auto& ringLook = AddMesh(ring, Mesh::Cylinder, Material::Make(palette::kTroop), {0.7f, 0.01f, 0.7f});
  ringLook.material->unlit = true;
  origin.AddComponent<SpriteColor>().sprite = ringLook;
  auto& player = leader.AddComponent<Player>();
  player.PlayerOrigin = origin.transform();
  player.TotalAgentText = label;
  player.PlayerTemplate = memberTemplate;
  player.moves = move;
  player.move = move;
  return origin;
}

GameObject& BuildCamera(World& world, GameObject& follow) {
  GameObject& camera = world.Create("MainCamera");
  // High enough to read the gates ahead, low enough that the crowd stands in the lower middle.
  camera.transform().SetPosition({0, 9.0f, -7.4f});
  // Tilted 40 degrees down from a height of 9, the middle of the view meets the road about 9 / tan
  // 40 = 10.7 ahead, near z = 3.3.
  camera.transform().SetRotation(Quaternion::Euler(40, 0, 0));
  auto& lens = camera.AddComponent<Camera>();
  lens.fieldOfView = 70;
  camera.AddComponent<CameraFollow>().Player = follow;
  return camera;
}

GameObject& BuildCanvas(World& world) {
  GameObject& canvas = world.Create("Canvas");
  canvas.AddComponent<Canvas>();
  return canvas;
}

GameObject& BuildStartScreen(World& world, GameObject& canvas) {
  GameObject& start = world.Create("Start", &canvas);
  auto& area = start.AddComponent<RectTransform>();
  area.anchor = {0.5f, 0.5f};
  area.size = {720, 1280};

  // The band from y = 200 to 600 stays free of buttons: a drag there always reaches the game.
  GameObject& hint = world.Create("hint", &start);
  auto& hintRect = hint.AddComponent<RectTransform>();
  hintRect.anchor = {0.5f, 0.0f};
  hintRect.offset = {0, 590};
  hintRect.size = {600, 60};
  auto& hintText = hint.AddComponent<Text>();
  hintText.text = "SWIPE TO STEER";
  hintText.fontSize = 40;

  // On the first launch a hand shows the swipe, under the words, until the first drag.
  GameObject& hand = world.Create("hand", &start);
  auto& handRect = hand.AddComponent<RectTransform>();
  handRect.anchor = {0.5f, 0.0f};
  handRect.offset = {0, 470};
  handRect.size = {130, 130};
  auto& handImage = hand.AddComponent<Image>();
  handImage.shape = Image::Shape::Icon;
  handImage.icon = "\xE2\x98\x9D";  // a pointing hand, drawn in outline: dark on the light road
  handImage.color = {0.06f, 0.08f, 0.18f, 1};
  hand.AddComponent<SwipeHand>();

  GameObject& button = world.Create("TapToGo", &start);
  auto& rect = button.AddComponent<RectTransform>();
  rect.anchor = {0.5f, 0.0f};
  rect.offset = {0, 1125};  // above the banner strip along the bottom
  rect.size = {400, 112};
  auto& face = button.AddComponent<Image>();
  face.color = palette::kButtonGreen;
  face.cornerRadius = 36;
  face.bottomEdge = 10;
  auto& press = button.AddComponent<Button>();
  press.primary = true;
  GameObject& caption = world.Create("Text", &button);
  auto& captionRect = caption.AddComponent<RectTransform>();
  captionRect.size = {400, 112};
  auto& captionText = caption.AddComponent<Text>();
  captionText.text = "PLAY";
  captionText.fontSize = 56;
  captionText.color = palette::kButtonText;

  GameObject& holder = world.Create("GameStart");
  auto& gameStart = holder.AddComponent<GameStart>();
  gameStart.StartPanel = start;
  press.Bind(gameStart, &GameStart::TapToGo);
  return start;
}

GameObject& BuildRoadPiece(World& world, GameObject& parent, float zFrom, float zTo) {
  static const auto road = [] {
    auto m = Material::Make(palette::kRoad, Material::Pattern::Stripes);
    m->secondColor = palette::kRoadStripe;
    m->patternScale = 2;
    return m;
  }();
  static const auto edge = Material::Make(palette::kRoadEdge);
  const float length = zTo - zFrom;
  const float middle = (zFrom + zTo) * 0.5f;
  GameObject& piece = world.Create("road", &parent);
  piece.transform().SetPosition({0, 0, middle});
  GameObject& slab = Child(world, piece, "slab", {0, -0.25f, 0});
  AddMesh(slab, Mesh::Box, road, {kRoadHalfWidth * 2, 0.5f, length});
  auto& ground = slab.AddComponent<BoxCollider>();
  ground.SetSize({1, 1, 1});
  for (float side : {-1.0f, 1.0f}) {
    GameObject& rim = Child(world, piece, "edge", {side * (kRoadHalfWidth + 0.12f), -0.1f, 0});
    AddMesh(rim, Mesh::Box, edge, {0.24f, 0.5f, length});
  }
  auto& walkable = piece.AddComponent<Walkable>();
  walkable.center = {0, -0.1f, 0};  // its top is the road surface at y = 0
  walkable.size = {kRoadHalfWidth * 2, 0.2f, length};
  return piece;
}

// The template must come from MakeGatePairTemplate or match its layout: two children, left then
// right, each with a CheckZone. The operations have to be written before the gates first run,
// because GateLook reads them in Start.
GameObject& PlaceGatePair(World& world, GameObject& gatePairTemplate, GameObject& parent, float z, int leftEvent,
                          int leftValue, int rightEvent, int rightValue) {
  // At this height the gate's volume spans y = -0.14 to 3.06, which takes in the leader's trigger
  // at 1.8 to 2.2 above the road.
  GameObject& pair = world.Instantiate(gatePairTemplate, {0, 0.96f, z}, Quaternion::identity());
  pair.transform().SetParent(&parent.transform(), true);
  auto* left = pair.transform().GetChild(0).gameObject().GetComponent<CheckZone>();
  auto* right = pair.transform().GetChild(1).gameObject().GetComponent<CheckZone>();
  left->Event = leftEvent;
  left->Value = leftValue;
  right->Event = rightEvent;
  right->Value = rightValue;
  return pair;
}

}  // namespace td::content
