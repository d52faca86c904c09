#pragma once
// Scene objects: a name, a tag, an active flag, a transform, components and children.
// Objects are created and destroyed only through their World, which owns them.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace td {

class World;

class GameObject {
 public:
  GameObject(World& world, ObjectId id, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself and every ancestor active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }
  ObjectId id() const { return id_; }
  // Kept outside the live scene: not updated, no contacts, only cloned.
  bool isTemplate() const { return isTemplate_; }
  // Destroy was called; the object leaves at the end of the frame.
  bool isDestroyed() const { return destroyed_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (T* t = As<T>(*c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_)
      if (T* t = As<T>(*c)) found.push_back(t);
    return found;
  }
  // This object's component first, then its descendants' in depth-first order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children_)
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  int componentCount() const { return static_cast<int>(components_.size()); }
  Component& componentAt(int index) const { return *components_[static_cast<size_t>(index)]; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class RoutineScheduler;

  // The component as a T, or null. Lookups run thousands of times a frame (a gate's members
  // are found by their components): a Behaviour class is told by its kind, without a cast.
  template <class T>
  static T* As(Component& c) {
    if constexpr (std::is_base_of_v<Behaviour<T>, T>) {
      return c.behaviourKind() == Behaviour<T>::Kind() ? static_cast<T*>(&c) : nullptr;
    } else {
      return dynamic_cast<T*>(&c);
    }
  }

  void Attach(std::unique_ptr<Component> component);

  World* world_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool isTemplate_ = false;
  bool destroyed_ = false;
  bool survivesLoads_ = false;
  // Routines owned by the object's components that have not ended: a destroyed object without
  // any (a gate's members) ends none, and the scheduler need not look through its list.
  uint32_t routinesOwned_ = 0;
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace td
