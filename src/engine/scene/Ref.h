#pragma once
// Weak references to scene objects, their transforms and their components.
//
// A Ref names its object by slot and generation, never by address, so it reads as empty once
// the object has been destroyed (at the end of the frame of its Destroy) and can never dangle.
// A component is named by its object and its position among the object's components, which
// never changes: components leave only with their object.
//
// Copying a Ref while a template is being cloned maps a reference to an object inside the
// template onto the matching object of the clone, so a template's internal wiring (a tower's
// label, a button's target) comes out pointing into the clone.

#include <cstdint>
#include <type_traits>

namespace td {

class World;
class GameObject;
class Transform;
class Component;

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: no object
  friend bool operator==(ObjectId, ObjectId) = default;
};

namespace detail {
GameObject* ResolveObject(const World* world, ObjectId id);
Transform* TransformOf(GameObject* object);
Component* ComponentOf(GameObject* object, int32_t index);
// Maps an id into the clone under construction, when one is.
void RemapForClone(const World* world, ObjectId& id);
World* WorldOf(GameObject& object);
ObjectId IdOf(const GameObject& object);
GameObject& OwnerOf(Component& component);
int32_t IndexOf(const Component& component);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T& target) { Bind(&target); }
  Ref(T* target) { Bind(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : world_(other.world_), id_(other.id_), component_(other.component_) {
    detail::RemapForClone(world_, id_);
  }
  Ref(const Ref& other) : world_(other.world_), id_(other.id_), component_(other.component_) {
    detail::RemapForClone(world_, id_);
  }
  Ref& operator=(const Ref& other) {
    world_ = other.world_;
    id_ = other.id_;
    component_ = other.component_;
    detail::RemapForClone(world_, id_);
    return *this;
  }

  T* get() const {
    GameObject* object = detail::ResolveObject(world_, id_);
    if (!object) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return object;
    } else if constexpr (std::is_same_v<T, Transform>) {
      return detail::TransformOf(object);
    } else {
      return static_cast<T*>(detail::ComponentOf(object, component_));
    }
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = Ref(); }
  // The object the reference names, while it exists.
  GameObject* object() const { return detail::ResolveObject(world_, id_); }
  ObjectId id() const { return id_; }
  friend bool operator==(const Ref& a, const Ref& b) {
    return a.world_ == b.world_ && a.id_ == b.id_ && a.component_ == b.component_;
  }

  // The downcast of a reference whose component is known to be a U (shared instances).
  template <class U>
  Ref<U> StaticCast() const {
    Ref<U> r;
    r.world_ = world_;
    r.id_ = id_;
    r.component_ = component_;
    return r;
  }

 private:
  template <class U>
  friend class Ref;

  void Bind(T* target) {
    if (!target) return;
    if constexpr (std::is_same_v<T, GameObject>) {
      world_ = detail::WorldOf(*target);
      id_ = detail::IdOf(*target);
    } else if constexpr (std::is_same_v<T, Transform>) {
      BindObject(target->gameObject());
    } else {
      BindObject(detail::OwnerOf(*target));
      component_ = detail::IndexOf(*target);
    }
  }
  void BindObject(GameObject& object) {
    world_ = detail::WorldOf(object);
    id_ = detail::IdOf(object);
  }

  World* world_ = nullptr;
  ObjectId id_;
  int32_t component_ = -1;
};

}  // namespace td
