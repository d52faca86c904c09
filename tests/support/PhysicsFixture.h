#pragma once
// A world with the real physics and navigation services wired in, as the app wires them:
// for platform tests and for game tests that need contacts or agents.

#include <memory>
#include <string>
#include <vector>

#include "platform/detour/DetourNavigation.h"
#include "engine/physics/Collider.h"
#include "platform/bullet/BulletPhysics.h"
#include "engine/scene/World.h"

namespace td::test {

struct PhysicsWorld {
  // Services first: the world's objects may still talk to them while it is torn down.
  BulletPhysics physics;
  DetourNavigation navigation;
  World world;

  PhysicsWorld() {
    world.Provide<Physics>(&physics);
    world.AddSystem(physics);
    world.Provide<Navigation>(&navigation);
    world.AddSystem(navigation);
  }
};

// Writes "receiver<-other" for every contact its object receives.
class ContactLog : public Behaviour<ContactLog> {
 public:
  TD_COMPONENT(ContactLog)
  std::shared_ptr<std::vector<std::string>> log;
  void OnTriggerEnter(Collider& other) override {
    log->push_back(gameObject().name() + "<-" + other.gameObject().name());
  }
};

inline ContactLog& LogContacts(GameObject& object, std::shared_ptr<std::vector<std::string>> log) {
  auto& c = object.AddComponent<ContactLog>();
  c.log = std::move(log);
  return c;
}

}  // namespace td::test
