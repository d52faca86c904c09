#include "platform/bullet/BulletPhysics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Overlap.h"
#include "engine/physics/PoseChain.h"
#include "engine/physics/Rigidbody.h"

namespace td {

namespace {

constexpr float kGravity = -9.81f;
// Contact grid cell (world units): about a member's size, so that a crowd spreads over cells.
constexpr float kCell = 2.0f;
// A collider covering more cells than this (a fall plane under the whole track) is tested
// against the others directly instead of being copied into every cell.
constexpr int kMaxCellsPerCollider = 64;

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 Td(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Quaternion Td(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

float Comp(Vector3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Everything that decides a collider's solid shape; a change rebuilds it.
struct ShapeKey {
  Collider::Shape shape = Collider::Shape::Box;
  Vector3 center, size, scale;
  float radius = 0, height = 0;
  int direction = 0;
  friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

// A collider's own description, as set on the component: with its placement it decides the
// collider's world shape.
struct LocalShape {
  Collider::Shape shape = Collider::Shape::Box;
  Vector3 center, size;
  float radius = 0, height = 0;
  int direction = 0;
  bool trigger = false;
  friend bool operator==(const LocalShape&, const LocalShape&) = default;
};

LocalShape LocalShapeOf(const Collider& c) {
  LocalShape l;
  l.shape = c.shape();
  l.center = c.center;
  l.trigger = c.isTrigger();
  switch (l.shape) {
    case Collider::Shape::Box: l.size = static_cast<const BoxCollider&>(c).size; break;
    case Collider::Shape::Sphere: l.radius = static_cast<const SphereCollider&>(c).radius; break;
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      l.radius = cap.radius;
      l.height = cap.height;
      l.direction = cap.direction;
      break;
    }
  }
  return l;
}

ShapeKey KeyOf(const Collider& c) {
  const LocalShape l = LocalShapeOf(c);
  ShapeKey k;
  k.shape = l.shape;
  k.center = l.center;
  k.size = l.size;
  k.radius = l.radius;
  k.height = l.height;
  k.direction = l.shape == Collider::Shape::Capsule ? std::clamp(l.direction, 0, 2) : 0;
  k.scale = c.transform().lossyScale();
  return k;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k) {
  const Vector3 s{std::fabs(k.scale.x), std::fabs(k.scale.y), std::fabs(k.scale.z)};
  switch (k.shape) {
    case Collider::Shape::Box:
      return std::make_unique<btBoxShape>(Bt(Vector3::Scale(k.size, s) * 0.5f));
    case Collider::Shape::Sphere:
      return std::make_unique<btSphereShape>(std::fabs(k.radius) * std::max({s.x, s.y, s.z}));
    case Collider::Shape::Capsule: {
      float across = 0;
      for (int i = 0; i < 3; ++i)
        if (i != k.direction) across = std::max(across, Comp(s, i));
      const float r = std::fabs(k.radius) * across;
      const float cylinder = std::max(0.f, std::fabs(k.height) * Comp(s, k.direction) - 2 * r);
      if (k.direction == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (k.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
  }
  return nullptr;
}

overlap::WorldShape WorldShapeOf(const Collider& c, const Matrix4x4& m) {
  switch (c.shape()) {
    case Collider::Shape::Box: return overlap::Box(m, c.center, static_cast<const BoxCollider&>(c).size);
    case Collider::Shape::Sphere:
      return overlap::Sphere(m, c.center, static_cast<const SphereCollider&>(c).radius);
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      return overlap::Capsule(m, c.center, cap.radius, cap.height, cap.direction);
    }
  }
  return {};
}

bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i)
    if (a.m[i] != b.m[i]) return false;
  return true;
}

}  // namespace

struct BulletPhysics::Impl {
  struct ColliderRec {
    Collider* collider = nullptr;
    uint32_t id = 0;  // never reused, so a stale pair can never match a new collider
    const Transform* parentSeen = nullptr;
    // Static scenery only: its Bullet object.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    ShapeKey key;
    Matrix4x4 placed;
    PoseChain sceneryPose;  // as the static object was last placed
    LocalShape sceneryShape;
    // The contact pass: what the world shape was computed from.
    PoseChain contactPose;
    LocalShape contactShape;
    bool relinked = true;     // new, or its body changed: looked at again whatever its pose
    // Its place in the contact grid: the cells it covers, or the list of big colliders.
    bool inGrid = false, big = false, listedAsTrigger = false;
    int64_t x0 = 0, x1 = -1, z0 = 0, z1 = -1;
  };
  // What the contact pass reads of every collider it passes, by slot beside `colliders`: a
  // few cache lines where the whole record is many.
  struct Contact {
    overlap::WorldShape world;
    Rigidbody* body = nullptr;
    const GameObject* object = nullptr;
    uint32_t movedStep = 0;  // the contact step in which its world shape last changed
    bool trigger = false;
    bool waiting = false;    // its body waits to be placed by its navigation agent
  };
  struct BodyRec {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    std::vector<ShapeKey> keys;
    float mass = 0;
    bool frozen = false;
  };
  struct Pair {
    uint64_t key;
    Collider* a;
    Collider* b;
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld bullet{&dispatcher, &broadphase, &solver, &config};

  std::vector<ColliderRec> colliders;
  std::vector<Contact> contacts;
  std::vector<BodyRec> bodies;
  uint32_t nextId = 1;

  // The contact grid, kept from step to step: per cell the triggers and the other colliders
  // over it, by slot; colliders too big for cells in a list of their own.
  struct GridCell {
    std::vector<uint32_t> triggers, others;
  };
  std::unordered_map<uint64_t, GridCell> grid;
  std::vector<uint32_t> bigColliders;
  uint32_t contactStep = 0;
  std::vector<uint32_t> moved;
  std::vector<uint32_t> removedIds;  // colliders gone since the last contact step
  std::vector<Pair> found, carried, current, previous, fresh;

  Impl() {
    bullet.setGravity(btVector3(0, 0, 0));  // gravity is part of our own velocity law
    bullet.setForceUpdateAllAabbs(false);
  }

  ~Impl() {
    for (auto& b : bodies)
      if (b.body) bullet.removeRigidBody(b.body.get());
    for (auto& c : colliders)
      if (c.object) bullet.removeCollisionObject(c.object.get());
  }

  // ---- registry ----

  void AddCollider(Collider& c) {
    if (c.slot_.value >= 0) return;
    c.slot_.value = static_cast<int>(colliders.size());
    ColliderRec rec;
    rec.collider = &c;
    rec.id = nextId++;
    rec.parentSeen = c.transform().parent();
    colliders.push_back(std::move(rec));
    Contact contact;
    contact.body = c.attachedRigidbody();
    contact.object = &c.gameObject();
    contacts.push_back(contact);
  }

  void RemoveCollider(Collider& c) {
    const int slot = c.slot_.value;
    if (slot < 0 || slot >= static_cast<int>(colliders.size()) || colliders[slot].collider != &c) return;
    if (colliders[slot].object) bullet.removeCollisionObject(colliders[slot].object.get());
    removedIds.push_back(colliders[slot].id);
    Unlist(static_cast<uint32_t>(slot));
    const uint32_t last = static_cast<uint32_t>(colliders.size()) - 1;
    if (static_cast<uint32_t>(slot) != last) {
      Unlist(last);
      colliders[slot] = std::move(colliders.back());
      contacts[slot] = contacts.back();
      colliders[slot].collider->slot_.value = slot;
      List(static_cast<uint32_t>(slot));
    }
    colliders.pop_back();
    contacts.pop_back();
    c.slot_.value = -1;
  }

  void AddBody(Rigidbody& rb) {
    if (rb.slot_.value >= 0) return;
    rb.slot_.value = static_cast<int>(bodies.size());
    BodyRec rec;
    rec.rb = &rb;
    bodies.push_back(std::move(rec));
    Relink(rb.gameObject());
  }

  void RemoveBody(Rigidbody& rb) {
    const int slot = rb.slot_.value;
    if (slot < 0 || slot >= static_cast<int>(bodies.size()) || bodies[slot].rb != &rb) return;
    LeaveBullet(bodies[slot]);
    if (slot != static_cast<int>(bodies.size()) - 1) {
      bodies[slot] = std::move(bodies.back());
      bodies[slot].rb->slot_.value = slot;
    }
    bodies.pop_back();
    rb.slot_.value = -1;
    Relink(rb.gameObject());
  }

  // The colliders under an object whose body came or went find their body again.
  void Relink(GameObject& object) {
    for (Collider* c : object.GetComponents<Collider>()) {
      const int slot = c->slot_.value;
      if (slot < 0 || slot >= static_cast<int>(colliders.size()) || colliders[slot].collider != c) continue;
      contacts[slot].body = c->attachedRigidbody();
      colliders[slot].parentSeen = c->transform().parent();
      colliders[slot].relinked = true;
    }
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) Relink(t.GetChild(i).gameObject());
  }

  // ---- dynamic bodies ----

  void LeaveBullet(BodyRec& b) {
    if (!b.body) return;
    bullet.removeRigidBody(b.body.get());
    b.body.reset();
    b.compound.reset();
    b.parts.clear();
    b.keys.clear();
  }

  std::vector<ShapeKey> SolidKeysOf(const Rigidbody& rb) const {
    std::vector<ShapeKey> keys;
    for (Collider* c : rb.gameObject().GetComponents<Collider>())
      if (c->slot_.value >= 0 && !c->isTrigger()) keys.push_back(KeyOf(*c));
    return keys;
  }

  void EnterBullet(BodyRec& b, std::vector<ShapeKey> keys) {
    Rigidbody& rb = *b.rb;
    b.keys = std::move(keys);
    b.compound = std::make_unique<btCompoundShape>();
    for (const ShapeKey& k : b.keys) {
      b.parts.push_back(MakeShape(k));
      btTransform local = btTransform::getIdentity();
      local.setOrigin(Bt(Vector3::Scale(k.center, k.scale)));
      b.compound->addChildShape(local, b.parts.back().get());
    }
    if (b.keys.empty()) {
      // A body without a solid collider still falls: give it a point-sized sphere.
      b.parts.push_back(std::make_unique<btSphereShape>(0.01f));
      b.compound->addChildShape(btTransform::getIdentity(), b.parts.back().get());
    }
    b.mass = std::max(rb.mass, 1e-4f);
    b.frozen = rb.freezeRotation;
    btVector3 inertia(0, 0, 0);
    if (!b.frozen) b.compound->calculateLocalInertia(b.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get(), inertia);
    info.m_linearDamping = 0;
    info.m_angularDamping = 0.05f;
    info.m_friction = 0.6f;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setActivationState(DISABLE_DEACTIVATION);
    if (b.frozen) b.body->setAngularFactor(0);
    b.body->setLinearVelocity(Bt(rb.velocity_));
    bullet.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }

  // The carry rule: the transform keeps the body's pose relative to its parent between steps,
  // so a parent that moved or turned since the last step has taken the body with it, and game
  // code that set the transform has placed it. Each step starts from that world pose; physics
  // then adds the body's own motion.
  static void TakePose(BodyRec& b) {
    const Transform& t = b.rb->transform();
    b.body->setWorldTransform(btTransform(Bt(t.rotation()), Bt(t.position())));
  }

  void PrepareBodies(float dt) {
    for (BodyRec& b : bodies) {
      Rigidbody& rb = *b.rb;
      if (!rb.isDynamic()) {
        if (b.body) {
          LeaveBullet(b);
          rb.velocity_ = {};
        }
        rb.pendingForce_ = {};
        rb.velocitySet_ = false;
        continue;
      }
      std::vector<ShapeKey> keys = SolidKeysOf(rb);
      if (b.body && (keys != b.keys || rb.freezeRotation != b.frozen)) {
        rb.velocity_ = Td(b.body->getLinearVelocity());
        rb.velocitySet_ = true;
        LeaveBullet(b);
      }
      if (!b.body) EnterBullet(b, std::move(keys));
      TakePose(b);
      if (std::max(rb.mass, 1e-4f) != b.mass) {
        b.mass = std::max(rb.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (!b.frozen) b.compound->calculateLocalInertia(b.mass, inertia);
        b.body->setMassProps(b.mass, inertia);
        b.body->updateInertiaTensor();
      }
      Vector3 v = rb.velocitySet_ ? rb.velocity_ : Td(b.body->getLinearVelocity());
      Vector3 accel = rb.pendingForce_ / b.mass;
      if (rb.useGravity) accel.y += kGravity;
      v = (v + accel * dt) * (1.0f / (1.0f + rb.drag * dt));
      b.body->setLinearVelocity(Bt(v));
      if (b.frozen) b.body->setAngularVelocity(btVector3(0, 0, 0));
      rb.pendingForce_ = {};
      rb.velocitySet_ = false;
    }
  }

  void ReadBackBodies() {
    for (BodyRec& b : bodies) {
      if (!b.body) continue;
      const btTransform& placed = b.body->getWorldTransform();
      Transform& t = b.rb->transform();
      t.SetPosition(Td(placed.getOrigin()));
      if (!b.frozen) t.SetRotation(Td(placed.getRotation()));
      b.rb->velocity_ = Td(b.body->getLinearVelocity());
    }
  }

  // ---- static scenery ----

  // A collider moved under another parent may belong to another body now.
  void RefreshBodyLinks() {
    for (size_t slot = 0; slot < colliders.size(); ++slot) {
      ColliderRec& c = colliders[slot];
      const Transform* parent = c.collider->transform().parent();
      if (parent == c.parentSeen) continue;
      c.parentSeen = parent;
      contacts[slot].body = c.collider->attachedRigidbody();
      c.relinked = true;
    }
  }

  void SyncScenery() {
    for (size_t slot = 0; slot < colliders.size(); ++slot) {
      ColliderRec& c = colliders[slot];
      const bool scenery = !c.collider->isTrigger() && contacts[slot].body == nullptr;
      if (!scenery) {
        if (c.object) {
          bullet.removeCollisionObject(c.object.get());
          c.object.reset();
          c.shape.reset();
        }
        continue;
      }
      const Transform& t = c.collider->transform();
      const LocalShape local = LocalShapeOf(*c.collider);
      if (c.object && local == c.sceneryShape && c.sceneryPose.Same(t)) continue;  // still where it was put
      c.sceneryShape = local;
      c.sceneryPose.Remember(t);
      const Matrix4x4 m = t.localToWorldMatrix();
      const ShapeKey key = KeyOf(*c.collider);
      if (c.object && !(key == c.key)) {
        bullet.removeCollisionObject(c.object.get());
        c.object.reset();
      }
      if (!c.object) {
        c.key = key;
        c.shape = MakeShape(key);
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setCollisionFlags(c.object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        c.object->setFriction(0.6f);
        Place(c, m);
        // Static and kinematic objects land in groups that ignore each other unless told.
        bullet.addCollisionObject(c.object.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      } else if (!SameMatrix(m, c.placed)) {
        Place(c, m);
        bullet.updateSingleAabb(c.object.get());
      }
    }
  }

  static void Place(ColliderRec& c, const Matrix4x4& m) {
    c.placed = m;
    const Transform& t = c.collider->transform();
    const Vector3 origin = m.MultiplyPoint(c.collider->center);
    c.object->setWorldTransform(btTransform(Bt(t.rotation()), Bt(origin)));
  }

  // ---- the contact pass ----

  static int64_t CellOf(float v) { return static_cast<int64_t>(std::floor(v / kCell)); }

  static bool MayPair(const Contact& p, const Contact& q) {
    if (!p.trigger && !q.trigger) return false;
    if (p.waiting || q.waiting) return false;
    if (!p.body && !q.body) return false;
    if (p.body == q.body) return false;  // two colliders of one body
    return p.object != q.object;
  }

  void TestPair(uint32_t i, uint32_t j) {
    const Contact& pc = contacts[i];
    const Contact& qc = contacts[j];
    if (!overlap::BoundsOverlap(pc.world, qc.world) || !MayPair(pc, qc) || !overlap::Overlap(pc.world, qc.world)) return;
    const ColliderRec& p = colliders[i];
    const ColliderRec& q = colliders[j];
    const bool ordered = p.id < q.id;
    const uint64_t lo = ordered ? p.id : q.id, hi = ordered ? q.id : p.id;
    found.push_back({(lo << 32) | hi, ordered ? p.collider : q.collider, ordered ? q.collider : p.collider});
  }

  // ---- the contact grid ----

  static uint64_t CellKey(int64_t x, int64_t z) {
    return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(z) & 0xffffffffu);
  }

  // Enters the collider at `slot` into the cells of its recorded range (or the big list).
  void List(uint32_t slot) {
    ColliderRec& c = colliders[slot];
    c.inGrid = true;
    c.listedAsTrigger = contacts[slot].trigger;
    if (c.big) {
      bigColliders.push_back(slot);
      return;
    }
    for (int64_t x = c.x0; x <= c.x1; ++x)
      for (int64_t z = c.z0; z <= c.z1; ++z) {
        GridCell& cell = grid[CellKey(x, z)];
        (c.listedAsTrigger ? cell.triggers : cell.others).push_back(slot);
      }
  }

  void Unlist(uint32_t slot) {
    ColliderRec& c = colliders[slot];
    if (!c.inGrid) return;
    c.inGrid = false;
    auto drop = [slot](std::vector<uint32_t>& list) {
      auto it = std::find(list.begin(), list.end(), slot);
      if (it == list.end()) return;
      *it = list.back();
      list.pop_back();
    };
    if (c.big) {
      drop(bigColliders);
      return;
    }
    for (int64_t x = c.x0; x <= c.x1; ++x)
      for (int64_t z = c.z0; z <= c.z1; ++z) {
        auto it = grid.find(CellKey(x, z));
        if (it == grid.end()) continue;
        drop(c.listedAsTrigger ? it->second.triggers : it->second.others);
        if (it->second.triggers.empty() && it->second.others.empty()) grid.erase(it);
      }
  }

  // Moves a collider whose world shape changed to the cells it covers now.
  void Relist(uint32_t slot) {
    ColliderRec& c = colliders[slot];
    const Contact& contact = contacts[slot];
    const int64_t x0 = CellOf(contact.world.min.x), x1 = CellOf(contact.world.max.x);
    const int64_t z0 = CellOf(contact.world.min.z), z1 = CellOf(contact.world.max.z);
    const bool big = (x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCellsPerCollider;
    if (c.inGrid && contact.trigger == c.listedAsTrigger && big == c.big && (big || (x0 == c.x0 && x1 == c.x1 && z0 == c.z0 && z1 == c.z1)))
      return;
    Unlist(slot);
    c.big = big;
    c.x0 = x0;
    c.x1 = x1;
    c.z0 = z0;
    c.z1 = z1;
    List(slot);
  }

  // ---- the contact pass ----
  //
  // Incremental: only colliders whose world shape changed since the last step (moved, turned,
  // rescaled, resized, switched to or from a trigger, given another body, new) are tested, and
  // only against what shares a cell with them. A pair of colliders that both stayed as they
  // were keeps its state from the last step: scenery against scenery costs nothing.

  void UpdateShapes() {
    moved.clear();
    // The members of a crowd share a parent: its matrix is computed once.
    const Transform* lastParent = nullptr;
    Matrix4x4 parentMatrix;
    for (uint32_t slot = 0; slot < colliders.size(); ++slot) {
      ColliderRec& c = colliders[slot];
      Contact& contact = contacts[slot];
      const Transform& t = c.collider->transform();
      const LocalShape local = LocalShapeOf(*c.collider);
      const bool waiting = contact.body && contact.body->awaitingPlacement();
      if (!c.relinked && waiting == contact.waiting && local == c.contactShape && c.contactPose.Same(t)) continue;
      c.relinked = false;
      contact.waiting = waiting;
      c.contactShape = local;
      c.contactPose.Remember(t);
      contact.trigger = local.trigger;
      const Transform* parent = t.parent();
      if (parent && parent != lastParent) {
        lastParent = parent;
        parentMatrix = parent->localToWorldMatrix();
      }
      const Matrix4x4 m = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
      contact.world = WorldShapeOf(*c.collider, parent ? parentMatrix * m : m);
      contact.movedStep = contactStep;
      moved.push_back(slot);
      Relist(slot);
    }
  }

  // Tests the moved collider at `slot` against every collider it may touch. A pair of two
  // moved colliders is tested from the one with the lower slot only.
  void TestAround(uint32_t slot) {
    const ColliderRec& c = colliders[slot];
    auto consider = [&](uint32_t other) {
      if (other == slot || (other < slot && contacts[other].movedStep == contactStep)) return;
      TestPair(slot, other);
    };
    if (c.big) {
      for (uint32_t other = 0; other < colliders.size(); ++other) consider(other);
      return;
    }
    for (int64_t x = c.x0; x <= c.x1; ++x)
      for (int64_t z = c.z0; z <= c.z1; ++z) {
        const auto it = grid.find(CellKey(x, z));
        if (it == grid.end()) continue;
        for (uint32_t other : it->second.triggers) consider(other);
        if (contacts[slot].trigger)
          for (uint32_t other : it->second.others) consider(other);
      }
    for (uint32_t other : bigColliders) consider(other);
  }

  bool Unmoved(const Collider* c) const { return contacts[static_cast<size_t>(c->slot_.value)].movedStep != contactStep; }

  void FindOverlaps() {
    ++contactStep;
    UpdateShapes();
    found.clear();
    for (uint32_t slot : moved) TestAround(slot);
    // A pair sharing several cells was found once per cell.
    auto byKey = [](const Pair& a, const Pair& b) { return a.key < b.key; };
    std::sort(found.begin(), found.end(), byKey);
    found.erase(std::unique(found.begin(), found.end(), [](const Pair& a, const Pair& b) { return a.key == b.key; }),
                found.end());
    // Pairs of two colliders that are still there and did not move overlap as they did.
    std::sort(removedIds.begin(), removedIds.end());
    auto gone = [&](uint64_t id) { return std::binary_search(removedIds.begin(), removedIds.end(), static_cast<uint32_t>(id)); };
    carried.clear();
    for (const Pair& p : previous)
      if (!gone(p.key >> 32) && !gone(p.key & 0xffffffffu) && Unmoved(p.a) && Unmoved(p.b)) carried.push_back(p);
    removedIds.clear();
    current.clear();
    std::merge(carried.begin(), carried.end(), found.begin(), found.end(), std::back_inserter(current), byKey);
    fresh.clear();
    std::set_difference(current.begin(), current.end(), previous.begin(), previous.end(), std::back_inserter(fresh), byKey);
    previous.swap(current);
  }

  void Step(World& world, float dt) {
    RefreshBodyLinks();
    PrepareBodies(dt);
    SyncScenery();
    bullet.stepSimulation(dt, 0, dt);
    ReadBackBodies();
    FindOverlaps();
    // Handlers may switch colliders off or add new ones: deliver from our own copy. Objects
    // destroyed by a handler stay until the end of the frame, so both colliders still exist.
    const std::vector<Pair> deliver = fresh;
    for (const Pair& p : deliver) {
      world.SendTriggerEnter(p.a->gameObject(), *p.b);
      world.SendTriggerEnter(p.b->gameObject(), *p.a);
    }
  }
};

BulletPhysics::BulletPhysics() : impl_(std::make_unique<Impl>()) {}
BulletPhysics::~BulletPhysics() = default;

void BulletPhysics::AddCollider(Collider& collider) { impl_->AddCollider(collider); }
void BulletPhysics::RemoveCollider(Collider& collider) { impl_->RemoveCollider(collider); }
void BulletPhysics::AddBody(Rigidbody& body) { impl_->AddBody(body); }
void BulletPhysics::RemoveBody(Rigidbody& body) { impl_->RemoveBody(body); }

void BulletPhysics::FixedStep(World& world, float dt) { impl_->Step(world, dt); }

int BulletPhysics::overlappingPairs() const { return static_cast<int>(impl_->previous.size()); }
int BulletPhysics::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int BulletPhysics::bulletObjectCount() const { return impl_->bullet.getNumCollisionObjects(); }

}  // namespace td
