#pragma once
// Components: the behaviour attached to scene objects.
//
// The engine calls the handlers at their place in the frame (World.h has the order):
//   Awake          when the component is created on an active object (or its object first
//                  becomes active); for a clone or a new scene, after the whole clone or scene
//                  exists, so lookups already find it
//   Start          before the component's first Update, never inside the code that created it
//   Update         every frame, while enabled and active, in creation order
//   LateUpdate     every frame after all Update calls and routines
//   OnTriggerEnter when one of the object's colliders starts to touch another, with that other
//                  collider
// OnEnable, OnDisable and OnDestroy are for the platform's own components (bodies, agents) that
// must join or leave a service.
//
// A component class derives from Behaviour<Self>, which gives it the copy that cloning a
// template needs; its fields are copied as they stand, Refs into the template remapped.

#include <memory>
#include <string_view>

#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace td {

class Collider;
class GameObject;
class Transform;
class Time;
class World;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;

  virtual void Awake() {}
  virtual void Start() {}
  // The empty defaults note that they ran: the frame loop then leaves the component out.
  virtual void Update() { noUpdate_ = true; }
  virtual void LateUpdate() { noLateUpdate_ = true; }
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  virtual std::unique_ptr<Component> Clone() const = 0;
  // Class name for diagnostics and the scenario runner's inspect.
  virtual std::string_view typeName() const = 0;
  // The class a Behaviour was declared as (one address per class), null for other components:
  // lets a lookup by such a class compare addresses instead of casting.
  virtual const void* behaviourKind() const { return nullptr; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  Time& time() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // Starts a timed routine owned by this component; it runs at once up to its first wait.
  void StartRoutine(Routine routine);

  template <class T>
  T* GetComponent() const;

 protected:
  // Copies the designer's settings, never the engine's bookkeeping.
  Component(const Component& other) : enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;

 private:
  friend class GameObject;
  friend class World;
  friend int32_t detail::IndexOf(const Component&);
  friend GameObject& detail::OwnerOf(Component&);

  GameObject* owner_ = nullptr;
  int32_t index_ = -1;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool dying_ = false;
  bool noUpdate_ = false;
  bool noLateUpdate_ = false;
};

template <class Self>
class Behaviour : public Component {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
  // A component is a Self exactly when its kind is this one: a class that derives from Self
  // inherits Self's kind, and no other Behaviour can derive from Self (it would hold two
  // Components).
  static const void* Kind() { return &kKind; }
  const void* behaviourKind() const override { return &kKind; }

 private:
  static inline const char kKind = 0;
};

// Declares the class name that inspect and diagnostics show.
#define TD_COMPONENT(Name) \
  std::string_view typeName() const override { return #Name; }

}  // namespace td

// Component and GameObject are one idea split in two headers; either include gives both.
#include "engine/scene/GameObject.h"
