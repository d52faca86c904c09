/*
 * Spawns small unlit boxes as children of the burst's object, each with its own velocity and spin,
 * then moves them by hand every frame without physics bodies. Start fills the list that Update
 * walks until the age reaches the lifetime and the parent is destroyed.
 */
#include "content/ConfettiBurst.h"

#include "engine/device/Random.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace td {

namespace {
constexpr Color kFlakeColours[] = {{1, 0.3f, 0.35f, 1}, {1, 0.85f, 0.2f, 1}, {0.3f, 0.8f, 1, 1}, {0.45f, 0.95f, 0.4f, 1}, {0.9f, 0.45f, 1, 1}};
constexpr float kGravity = 9.81f;
}  // namespace

void ConfettiBurst::Start() {
  // Seeded from the object's index, so bursts still differ without a Random service: index 3 gives
  // 23774.
  Random fallback(static_cast<uint64_t>(gameObject().id().index) * 7919u + 17u);
  Random& random = world().Service<Random>() ? *world().Service<Random>() : fallback;
  // Built once and shared by every burst, so changing one of these materials recolours flakes
  // elsewhere.
  static const auto materials = [] {
    std::vector<std::shared_ptr<Material>> m;
    for (const Color& c : kFlakeColours) {
      m.push_back(Material::Make(c));
      m.back()->unlit = true;
    }
    return m;
  }();
  for (int i = 0; i < flakes; ++i) {
    GameObject& flake = world().Create("flake", &gameObject());
    flake.transform().SetLocalScale({0.14f, 0.02f, 0.09f});
    auto& look = flake.AddComponent<MeshRenderer>();
    look.material = materials[static_cast<size_t>(i) % materials.size()];
    // Out in every direction across, mostly upwards.
    const float angle = random.Value() * 6.2831853f;
    const float out = 1.5f + random.Value() * 2.5f;
    // Braces evaluate left to right, keeping each flake's six draws in a fixed order for a given
    // seed.
    flakes_.push_back({flake.transform(), {math::Cos(angle) * out, 5.0f + random.Value() * 4.0f, math::Sin(angle) * out}, {random.Value() * 720 - 360, random.Value() * 720 - 360, random.Value() * 720 - 360}});
  }
}

void ConfettiBurst::Update() {
  const float dt = world().time().deltaTime();
  age_ += dt;
  if (age_ >= lifeSeconds) {
    world().Destroy(gameObject());
    return;
  }
  for (Flake& f : flakes_) {
    if (!f.transform) continue;
    f.velocity.y -= kGravity * 0.35f * dt;  // flakes flutter down slower than they fall
    // Dividing keeps the drag factor positive however long the frame; at 1/60 s about 98% of the
    // speed remains.
    f.velocity = f.velocity * (1.0f / (1.0f + 1.2f * dt));
    f.transform->SetPosition(f.transform->position() + f.velocity * dt);
    f.transform->Rotate(f.spin.normalized(), f.spin.magnitude() * dt);
  }
}

}  // namespace td
