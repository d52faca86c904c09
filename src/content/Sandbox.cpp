/*
 * Builds a straight test road with a hole, trigger gates, turning bars, a ramp and loose bodies,
 * and sends a crowd along it. BuildSandbox only places objects; the motion comes from the physics
 * and the components it attaches: SandboxMover carries the crowd's origin with the leader below
 * it, each member's SandboxFollower steers towards the leader, and SandboxCamera trails the
 * origin. Each trigger volume carries a SandboxCounter that writes its hits on a label above it.
 */
#include "content/Sandbox.h"

#include <cmath>
#include <string>

#include "content/SandboxCamera.h"
#include "content/SandboxCounter.h"
#include "content/SandboxFollower.h"
#include "content/SandboxMover.h"
#include "content/SandboxSpinner.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Walkable.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

namespace td {

namespace {

constexpr float kHalfWidth = 3.15f;
constexpr float kGapFrom = 60, kGapTo = 68;  // the left half of the road is missing here
constexpr float kTrackEnd = 400;
constexpr int kMembers = 300;

// One material for each kind of object, shared by everything of that kind; the objects hold shared
// pointers, so the materials outlive the Look, which goes at the end of BuildSandbox.
struct Look {
  std::shared_ptr<Material> road = Material::Make(Color::Hex(0x6d7a88), Material::Pattern::Stripes);
  std::shared_ptr<Material> trigger = Material::Make(Color::Hex(0x4fd1ff, 0.45f));
  std::shared_ptr<Material> spinner = Material::Make(Color::Hex(0xff5a4f, 0.7f));
  std::shared_ptr<Material> ramp = Material::Make(Color::Hex(0xffb347));
  std::shared_ptr<Material> body = Material::Make(Color::Hex(0x9b6bff));
  std::shared_ptr<Material> member = Material::Make(Color::Hex(0x2f7df6));
  std::shared_ptr<Material> leader = Material::Make(Color::Hex(0xffd23f));
};

// A child that only shows a unit mesh at `size`.
void Visual(World& world, GameObject& parent, Mesh mesh, Vector3 center, Vector3 size,
            std::shared_ptr<Material> material) {
  GameObject& v = world.Create("look", &parent);
  v.transform().SetLocalPosition(center);
  v.transform().SetLocalScale(size);
  auto& r = v.AddComponent<MeshRenderer>();
  r.mesh = mesh;
  r.material = std::move(material);
}

// With a counter the text is only a start: the counter writes over it in its own Start, so "left
// gate" becomes "left gate 0". Without one it stays as given.
void Label(World& world, GameObject& parent, Vector3 local, const std::string& text, SandboxCounter* counter) {
  GameObject& l = world.Create("label", &parent);
  l.transform().SetLocalPosition(local);
  auto& t = l.AddComponent<TextMesh>();
  t.text = text;
  t.characterSize = 0.8f;
  if (counter) counter->label = t;
}

// A piece of road: a walkable top and a solid slab under it, x from x0 to x1, z from z0 to z1.
void RoadPiece(World& world, GameObject& root, const Look& look, float x0, float x1, float z0, float z1) {
  GameObject& piece = world.Create("road", &root);
  piece.transform().SetPosition({(x0 + x1) / 2, 0, (z0 + z1) / 2});
  const Vector3 size{x1 - x0, 0.5f, z1 - z0};
  // Both volumes have their top at y = 0: the walkable one is 0.2 deep around -0.1, the solid one
  // 0.5 deep around -0.25. Change one and the other must follow, or agents and bodies get
  // different ground heights.
  auto& walkable = piece.AddComponent<Walkable>();
  walkable.center = {0, -0.1f, 0};
  walkable.size = {size.x, 0.2f, size.z};
  auto& ground = piece.AddComponent<BoxCollider>();
  ground.SetCenter({0, -0.25f, 0});
  ground.SetSize(size);
  Visual(world, piece, Mesh::Box, {0, -0.25f, 0}, size, look.road);
}

GameObject& TriggerBox(World& world, const Look& look, const char* name, Vector3 at, Vector3 size,
                       bool spinning) {
  GameObject& o = world.Create(name);
  o.transform().SetPosition(at);
  auto& box = o.AddComponent<BoxCollider>();
  box.SetSize(size);
  box.SetTrigger(true);
  if (spinning) {
    // Kinematic, since SandboxSpinner turns it through its transform; at 120 degrees a second a
    // full turn takes 3 seconds.
    o.AddComponent<Rigidbody>().isKinematic = true;
    o.AddComponent<SandboxSpinner>().degreesPerSecond = 120;
  }
  Visual(world, o, Mesh::Box, {}, size, spinning ? look.spinner : look.trigger);
  auto& counter = o.AddComponent<SandboxCounter>();
  counter.caption = name;
  // The label stays upright and still: it hangs from a separate object above the volume.
  GameObject& post = world.Create("post");
  post.transform().SetPosition(at + Vector3{0, 2.2f, 0});
  Label(world, post, {}, name, &counter);
  return o;
}

void DynamicBody(World& world, const Look& look, Vector3 at, bool sphere, const char* name = nullptr) {
  GameObject& o = world.Create(name ? name : (sphere ? "ball" : "crate"));
  o.transform().SetPosition(at);
  if (sphere) {
    o.AddComponent<SphereCollider>().SetRadius(0.4f);
    Visual(world, o, Mesh::Sphere, {}, {0.8f, 0.8f, 0.8f}, look.body);
  } else {
    o.AddComponent<BoxCollider>().SetSize({0.8f, 0.8f, 0.8f});
    Visual(world, o, Mesh::Box, {}, {0.8f, 0.8f, 0.8f}, look.body);
  }
  auto& rb = o.AddComponent<Rigidbody>();
  rb.mass = 2;
  rb.drag = 0.1f;
}

void Ramp(World& world, const Look& look) {
  GameObject& ramp = world.Create("ramp");
  // The plank is 6 long and rises by 6 * sin 12 degrees = 1.25, so with its middle at 0.6 the low
  // end of its centre line is about level with the road. The balls start above its high end.
  ramp.transform().SetPosition({-1.8f, 0.6f, 24});
  ramp.transform().SetEulerAngles({-12, 0, 0});  // rising along +z
  const Vector3 size{2.4f, 0.3f, 6};
  ramp.AddComponent<BoxCollider>().SetSize(size);
  Visual(world, ramp, Mesh::Box, {}, size, look.ramp);
  for (int i = 0; i < 3; ++i) DynamicBody(world, look, {-1.8f + 0.5f * static_cast<float>(i - 1), 2.5f + static_cast<float>(i), 26.0f}, true);
}

void Member(World& world, GameObject& origin, const Look& look, Vector3 local) {
  GameObject& m = world.Create("member", &origin);
  m.SetTag("Agent");
  m.transform().SetLocalPosition(local);
  auto& capsule = m.AddComponent<CapsuleCollider>();
  capsule.SetRadius(0.25f);
  capsule.SetHeight(1);
  capsule.SetCenter({0, 0.5f, 0});
  auto& rb = m.AddComponent<Rigidbody>();
  rb.freezeRotation = true;
  auto& agent = m.AddComponent<NavMeshAgent>();
  agent.speed = 3.5f;
  m.AddComponent<SandboxFollower>();
  m.AddComponent<FigureRenderer>().material = look.member;
  m.AddComponent<Animator>().SetBool("isRunning", true);
}

GameObject& Crowd(World& world, const Look& look) {
  GameObject& origin = world.Create("CrowdOrigin");
  // At x = 0.8 the leader, whose box is 0.6 wide, keeps to the bridge (0.4 to 3.15) beside the
  // hole, and passes clear of the left gate, which ends at x = 0.
  origin.transform().SetPosition({0.8f, 0, 0});
  auto& mover = origin.AddComponent<SandboxMover>();
  mover.speed = 6.65f;
  mover.stopZ = kTrackEnd - 20;
  // SandboxFollower looks the leader up by this name; under another name the members would get no
  // destination.
  GameObject& leader = world.Create("Leader", &origin);
  leader.AddComponent<FigureRenderer>().material = look.leader;
  leader.AddComponent<Animator>().SetBool("isRunning", true);
  auto& sensor = leader.AddComponent<BoxCollider>();
  sensor.SetCenter({0, 0.5f, 0});
  sensor.SetSize({0.6f, 1, 0.6f});
  leader.AddComponent<Rigidbody>().isKinematic = true;
  Label(world, leader, {0, 2.2f, 0}, std::to_string(kMembers), nullptr);
  // A sunflower spiral behind the leader: even spacing without a grid's straight lines.
  for (int i = 0; i < kMembers; ++i) {
    // The turn is the golden angle in radians, and the radius grows with the square root of i + 1,
    // to 0.32 * sqrt(300) = 5.54 for the last member. The 0.4 keeps x within 2.22 of the origin,
    // so between -1.42 and 3.02 on the road; fabs folds the front half back, so z stays between
    // -1.5 and -7.04, short of the road's start at -10.
    const float r = 0.32f * std::sqrt(static_cast<float>(i) + 1), a = 2.39996f * static_cast<float>(i);
    Member(world, origin, look, {r * math::Cos(a) * 0.4f, 0, -1.5f - std::fabs(r * math::Sin(a))});
  }
  return origin;
}

}  // namespace

void BuildSandbox(World& world) {
  const Look look;
  world.Create("Sandbox");
  GameObject& road = world.Create("Road");
  RoadPiece(world, road, look, -kHalfWidth, kHalfWidth, -10, kGapFrom);
  RoadPiece(world, road, look, 0.4f, kHalfWidth, kGapFrom, kGapTo);  // the bridge beside the hole
  RoadPiece(world, road, look, -kHalfWidth, kHalfWidth, kGapTo, kTrackEnd);

  GameObject& origin = Crowd(world, look);

  TriggerBox(world, look, "left gate", {-kHalfWidth / 2, 1, 35}, {kHalfWidth, 2, 0.4f}, false);
  TriggerBox(world, look, "right gate", {kHalfWidth / 2, 1, 90}, {kHalfWidth, 2, 0.4f}, false);
  TriggerBox(world, look, "whole road", {0, 1, 140}, {2 * kHalfWidth, 2, 0.4f}, false);
  // Bars 5.5 long reach 2.75 from the middle, so they turn within the road's half width of 3.15.
  for (float z : {110.f, 170.f, 200.f}) TriggerBox(world, look, "spinner", {0, 0.6f, z}, {5.5f, 0.5f, 0.4f}, true);

  Ramp(world, look);
  // The 0.8 crates start 1 apart in height, so 0.2 clear of each other, and each 0.1 further along
  // z, which makes the stack lean.
  for (int i = 0; i < 4; ++i) DynamicBody(world, look, {2.0f, 0.6f + 1.0f * static_cast<float>(i), 45.0f + 0.1f * static_cast<float>(i)}, false);
  // Two crates over the hole fall through it.
  DynamicBody(world, look, {-1.6f, 2, 63}, false, "over the hole");
  DynamicBody(world, look, {-2.2f, 3, 65}, true, "over the hole");

  GameObject& camera = world.Create("MainCamera");
  camera.AddComponent<Camera>().farClip = 300;
  auto& follow = camera.AddComponent<SandboxCamera>();
  follow.target = origin.transform();
  camera.transform().SetPosition({0, 9, -11});
  // The same direction SandboxCamera works out from its defaults: look-ahead {0, 0, 6} less offset
  // {0, 9, -11} is {0, -9, 17}.
  camera.transform().SetRotation(Quaternion::LookRotation({0, -9, 17}));
  world.Create("Sun").AddComponent<Light>();
}

}  // namespace td
