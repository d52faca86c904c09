#include "platform/bullet/BulletPhysics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/ColliderShape.h"
#include "engine/physics/ContactGrid.h"
#include "engine/physics/PoseChain.h"
#include "engine/physics/Rigidbody.h"

namespace td {

namespace {

constexpr float kGravity = -9.81f;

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

// `l`: the collider's description as the contact grid keeps it; `t`: its object's transform.
ShapeKey KeyOf(const ColliderShape& l, const Transform& t) {
  ShapeKey k;
  k.shape = l.shape;
  k.center = l.center;
  k.size = l.size;
  k.radius = l.radius;
  k.height = l.height;
  k.direction = l.shape == Collider::Shape::Capsule ? std::clamp(l.direction, 0, 2) : 0;
  k.scale = t.lossyScale();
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

bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i)
    if (a.m[i] != b.m[i]) return false;
  return true;
}

}  // namespace

struct BulletPhysics::Impl {
  // Static scenery only: its Bullet object and what it was placed from.
  struct Scenery {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    ShapeKey key;
    Matrix4x4 placed;
    PoseChain pose;  // as the static object was last placed
    ColliderShape local;
  };
  // Kept small: a gate adds thousands of members at once, none of them scenery.
  struct ColliderRec {
    Collider* collider = nullptr;
    const Transform* transform = nullptr;  // the collider's object's, as long as the collider lives
    const Transform* parentSeen = nullptr;
    std::unique_ptr<Scenery> scenery;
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
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld bullet{&dispatcher, &broadphase, &solver, &config};

  std::vector<ColliderRec> colliders;  // by slot, in step with the contact grid's
  ContactGrid contacts;
  std::vector<BodyRec> bodies;

  Impl() {
    bullet.setGravity(btVector3(0, 0, 0));  // gravity is part of our own velocity law
    bullet.setForceUpdateAllAabbs(false);
  }

  ~Impl() {
    for (auto& b : bodies)
      if (b.body) bullet.removeRigidBody(b.body.get());
    for (auto& c : colliders)
      if (c.scenery) bullet.removeCollisionObject(c.scenery->object.get());
  }

  // ---- registry ----

  void AddCollider(Collider& c) {
    if (c.slot_.value >= 0) return;
    c.slot_.value = static_cast<int>(colliders.size());
    ColliderRec rec;
    rec.collider = &c;
    rec.transform = &c.transform();
    rec.parentSeen = rec.transform->parent();
    colliders.push_back(std::move(rec));
    contacts.Add(c);
  }

  void ColliderChanged(Collider& c) {
    const int slot = c.slot_.value;
    if (slot < 0 || slot >= static_cast<int>(colliders.size()) || colliders[slot].collider != &c) return;
    contacts.Reshape(static_cast<uint32_t>(slot));
  }

  void RemoveCollider(Collider& c) {
    const int slot = c.slot_.value;
    if (slot < 0 || slot >= static_cast<int>(colliders.size()) || colliders[slot].collider != &c) return;
    if (colliders[slot].scenery) bullet.removeCollisionObject(colliders[slot].scenery->object.get());
    contacts.Remove(static_cast<uint32_t>(slot));
    if (slot != static_cast<int>(colliders.size()) - 1) {
      colliders[slot] = std::move(colliders.back());
      colliders[slot].collider->slot_.value = slot;
    }
    colliders.pop_back();
    c.slot_.value = -1;
    StartOverIfEmpty();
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
    StartOverIfEmpty();
  }

  // Bullet's broadphase tree, its proxy numbers and the solver's seed carry over from every
  // object that was ever in it and set the order contacts are solved in: with the world empty
  // (a scene load took everything), they start over, so a scene plays alike whatever went
  // before it.
  void StartOverIfEmpty() {
    if (!colliders.empty() || !bodies.empty()) return;
    broadphase.resetPool(&dispatcher);
    solver.reset();
  }

  // The colliders under an object whose body came or went find their body again. Every member
  // a gate adds comes through here: its components are read in place, and a Behaviour (never a
  // collider: a Collider is a Component of its own) is passed over without a cast.
  void Relink(GameObject& object) {
    for (int k = 0; k < object.componentCount(); ++k) {
      Component& component = object.componentAt(k);
      if (component.behaviourKind()) continue;
      auto* c = dynamic_cast<Collider*>(&component);
      if (!c) continue;
      const int slot = c->slot_.value;
      if (slot < 0 || slot >= static_cast<int>(colliders.size()) || colliders[slot].collider != c) continue;
      contacts.Relink(static_cast<uint32_t>(slot));
      colliders[slot].parentSeen = c->transform().parent();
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
      if (c->slot_.value >= 0 && !c->isTrigger())
        keys.push_back(KeyOf(contacts.shape(static_cast<uint32_t>(c->slot_.value)), c->transform()));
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
      const Transform* parent = c.transform->parent();
      if (parent == c.parentSeen) continue;
      c.parentSeen = parent;
      contacts.Relink(static_cast<uint32_t>(slot));
    }
  }

  void SyncScenery() {
    for (size_t slot = 0; slot < colliders.size(); ++slot) {
      ColliderRec& c = colliders[slot];
      // The body first: a member's collider is no scenery, and the collider itself need not be read.
      const ColliderShape& local = contacts.shape(static_cast<uint32_t>(slot));
      const bool scenery = contacts.body(static_cast<uint32_t>(slot)) == nullptr && !local.trigger;
      if (!scenery) {
        if (c.scenery) {
          bullet.removeCollisionObject(c.scenery->object.get());
          c.scenery.reset();
        }
        continue;
      }
      const Transform& t = *c.transform;
      if (c.scenery && local == c.scenery->local && c.scenery->pose.Same(t)) continue;  // still where it was put
      const Matrix4x4 m = t.localToWorldMatrix();
      const ShapeKey key = KeyOf(local, t);
      if (c.scenery && !(key == c.scenery->key)) {
        bullet.removeCollisionObject(c.scenery->object.get());
        c.scenery.reset();
      }
      if (!c.scenery) {
        c.scenery = std::make_unique<Scenery>();
        Scenery& s = *c.scenery;
        s.local = local;
        s.pose.Remember(t);
        s.key = key;
        s.shape = MakeShape(key);
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.shape.get());
        s.object->setCollisionFlags(s.object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        s.object->setFriction(0.6f);
        Place(c, local, m);
        // Static and kinematic objects land in groups that ignore each other unless told.
        bullet.addCollisionObject(s.object.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      } else {
        c.scenery->local = local;
        c.scenery->pose.Remember(t);
        if (!SameMatrix(m, c.scenery->placed)) {
          Place(c, local, m);
          bullet.updateSingleAabb(c.scenery->object.get());
        }
      }
    }
  }

  static void Place(ColliderRec& c, const ColliderShape& local, const Matrix4x4& m) {
    c.scenery->placed = m;
    const Transform& t = *c.transform;
    const Vector3 origin = m.MultiplyPoint(local.center);
    c.scenery->object->setWorldTransform(btTransform(Bt(t.rotation()), Bt(origin)));
  }

  void Step(World& world, float dt) {
    RefreshBodyLinks();
    PrepareBodies(dt);
    SyncScenery();
    bullet.stepSimulation(dt, 0, dt);
    ReadBackBodies();
    contacts.FindOverlaps();
    // Handlers may switch colliders off or add new ones: deliver from our own copy. Objects
    // destroyed by a handler stay until the end of the frame, so both colliders still exist.
    const std::vector<ContactGrid::Pair> deliver = contacts.fresh();
    for (const ContactGrid::Pair& p : deliver) {
      world.SendTriggerEnter(p.a->gameObject(), *p.b);
      world.SendTriggerEnter(p.b->gameObject(), *p.a);
    }
  }
};

BulletPhysics::BulletPhysics() : impl_(std::make_unique<Impl>()) {}
BulletPhysics::~BulletPhysics() = default;

void BulletPhysics::AddCollider(Collider& collider) { impl_->AddCollider(collider); }
void BulletPhysics::RemoveCollider(Collider& collider) { impl_->RemoveCollider(collider); }
void BulletPhysics::ColliderChanged(Collider& collider) { impl_->ColliderChanged(collider); }
void BulletPhysics::AddBody(Rigidbody& body) { impl_->AddBody(body); }
void BulletPhysics::RemoveBody(Rigidbody& body) { impl_->RemoveBody(body); }

void BulletPhysics::FixedStep(World& world, float dt) { impl_->Step(world, dt); }

int BulletPhysics::overlappingPairs() const { return impl_->contacts.overlapping(); }
int BulletPhysics::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int BulletPhysics::bulletObjectCount() const { return impl_->bullet.getNumCollisionObjects(); }

}  // namespace td
