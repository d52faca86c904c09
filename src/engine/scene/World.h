#pragma once
// The world: every scene object of the loaded scene, the templates it was built with, the
// frame loop, timed routines, scene loading and the platform services.
//
// One frame, in this order (Frame() follows it line by line):
//   1. advance time: unscaled frame time, scaled = unscaled x time scale
//   2. pending Start calls
//   3. fixed steps of 0.02 s of scaled time, as many as the accumulated scaled time allows:
//      each system's FixedStep (sync transforms into physics, step, deliver trigger contacts),
//      then pending Start calls
//   4. input snapshot
//   5. Update of every enabled component of every active object, in creation order
//   6. timed routines whose wait has elapsed (seconds on scaled time, next-frame waits)
//   7. navigation agents move
//   8. pending Start calls; LateUpdate of every enabled component
//   9. render
//  10. routines waiting for the end of the frame
//  11. destruction: objects destroyed this frame leave their parents and the scene now; until
//      here they are still children, still counted, found by position and still touched
//  12. a requested scene load: every object not marked to survive loads is destroyed; the new
//      scene's objects are all created first, then their Awake handlers run in build order
//
// Loops over objects and components take their count first: what is created during a step
// joins from the next step on, and what is destroyed is skipped only once it is gone.
//
// A held frame: while a system holds the game (a full-screen ad covers the app, as it does on a
// phone, where the ad takes the screen from the app), a frame runs none of the steps above. No
// time passes, scaled or unscaled; no Start, physics step, Update, routine, agent, destruction
// or scene load happens. Only each system's HeldFrame runs, in the systems' order: the input
// hands presses to what covers the screen, the ad counts down, the window draws it. Whether a
// frame is held is decided once, as it begins.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Time.h"

namespace td {

class Collider;
class World;

// A platform service that takes part in the frame at fixed places (physics, input, navigation,
// rendering). Every hook is optional.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void FixedStep(World& /*world*/, float /*dt*/) {}   // step 3
  virtual void InputSnapshot(World& /*world*/) {}             // step 4
  virtual void MoveAgents(World& /*world*/, float /*dt*/) {}  // step 7
  virtual void Render(World& /*world*/) {}                    // step 9
  // After step 12, with the new scene in place (a renderer may drop its caches here).
  virtual void FrameEnded(World& /*world*/) {}
  // True while this system keeps the game from advancing (see "A held frame" above).
  virtual bool HoldsGame() const { return false; }
  // The whole of a held frame. [Limit: 0 <= unscaledDt <= 1/3] seconds of the app's clock.
  virtual void HeldFrame(World& /*world*/, float /*unscaledDt*/) {}
};

using SceneBuilder = std::function<void(World&)>;

// A read-only view of World::Tracked's list: T* in creation order.
template <class T>
class TrackedComponents {
 public:
  explicit TrackedComponents(const std::vector<Component*>& list) : list_(&list) {}
  class Iterator {
   public:
    explicit Iterator(std::vector<Component*>::const_iterator it) : it_(it) {}
    T* operator*() const { return static_cast<T*>(*it_); }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return it_ != other.it_; }

   private:
    std::vector<Component*>::const_iterator it_;
  };
  Iterator begin() const { return Iterator(list_->begin()); }
  Iterator end() const { return Iterator(list_->end()); }
  size_t size() const { return list_->size(); }
  T* operator[](size_t i) const { return static_cast<T*>((*list_)[i]); }

 private:
  const std::vector<Component*>* list_;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- objects ----
  // A new object of the live scene, a root unless `parent` is given (under a template it is
  // part of that template).
  GameObject& Create(std::string name, GameObject* parent = nullptr);
  // A new template root, kept outside the live scene.
  GameObject& CreateTemplate(std::string name);
  // Deep copy of `original` (objects, components and their fields) placed at a world position
  // and rotation as a new root. Awake runs on the clone's active components before this
  // returns; Start runs later, after the caller has returned.
  GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation);
  GameObject& Instantiate(const GameObject& original);
  // The object and its descendants leave at the end of the frame; a second call does nothing.
  void Destroy(GameObject& object);
  // The object's root stays when another scene is loaded.
  void DontDestroyOnLoad(GameObject& object);

  // ---- lookups (live scene only, templates never; objects destroyed this frame included) ----
  // "/A/B/C" from the scene's roots by names; without a leading slash, a name anywhere.
  GameObject* Find(std::string_view path) const;
  GameObject* FindByName(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // Components of a class on active objects (or on all live objects), in creation order.
  // A shared instance's first caller may scan a gate's thousands of members: a Behaviour class
  // is told by its kind, without a cast (as GameObject::GetComponent does).
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    if (!MayHold<T>()) return nullptr;
    for (Component* c : components_)
      if (T* t = GameObject::As<T>(*c); t && (includeInactive || c->gameObject().activeInHierarchy())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> found;
    if (!MayHold<T>()) return found;
    for (Component* c : components_)
      if (T* t = GameObject::As<T>(*c); t && (includeInactive || c->gameObject().activeInHierarchy()))
        found.push_back(t);
    return found;
  }
  // The live components of exactly class T (a subclass is not included), in creation order,
  // active or not, enabled or not (callers filter), templates never; those of objects destroyed this frame stay
  // until the frame's end, as with FindComponents. The world keeps the list as components come
  // and go, so a renderer reads its meshes every frame without a scan of every component; the
  // first call for a class starts keeping it.
  template <class T>
  TrackedComponents<T> Tracked() const {
    return TrackedComponents<T>(TrackedList(std::type_index(typeid(T))));
  }
  // The scene's root objects, in creation order.
  const std::vector<Transform*>& roots() const { return roots_; }
  size_t objectCount() const { return liveObjects_; }

  // ---- scenes ----
  void RegisterScene(int index, std::string name, SceneBuilder builder);
  // -1 when no scene of that name is registered.
  int SceneIndex(std::string_view name) const;
  // Loads at the end of the current frame (step 12).
  void LoadScene(int index);
  // Loads now; for the first scene of a launch, outside any frame.
  void LoadSceneNow(int index);
  int sceneIndex() const { return sceneIndex_; }
  // A load was asked for in this frame and happens at its end.
  bool sceneLoadPending() const { return requestedScene_ >= 0; }

  // ---- frame ----
  void Frame(float unscaledDt);
  // Whether a system holds the game now: the next frame would be a held one.
  bool gameHeld() const;
  // Frames of the app, held ones included (time().frameCount() counts the game's frames only).
  uint64_t appFrameCount() const { return appFrames_; }
  // Scenes loaded so far (a reload of the same scene counts).
  uint64_t sceneLoadCount() const { return sceneLoads_; }
  // Wall milliseconds the last frame spent outside the render systems (0 for a held frame):
  // the game's own update, for the frame statistics.
  double lastUpdateMs() const { return lastUpdateMs_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  RoutineScheduler& routines() { return routines_; }

  // ---- services ----
  void AddSystem(FrameSystem& system) { systems_.push_back(&system); }
  void RemoveSystem(FrameSystem& system);
  template <class S>
  void Provide(S* service) {
    services_[std::type_index(typeid(S))] = service;
  }
  template <class S>
  S* Service() const {
    auto it = services_.find(std::type_index(typeid(S)));
    return it == services_.end() ? nullptr : static_cast<S*>(it->second);
  }

  // ---- contacts ----
  // OnTriggerEnter(other) on every enabled component of `target`, if it is live and active.
  void SendTriggerEnter(GameObject& target, Collider& other);
  // Pending Start calls; the physics system runs them after delivering a step's contacts.
  void RunPendingStarts();

  // ---- shared instances ----
  // The stored reference of a class's shared instance; it outlives scene loads but reads as
  // empty once its object is gone. SharedInstance.h is the one helper that uses it.
  Ref<Component>& sharedInstanceSlot(std::type_index type) { return sharedInstances_[type]; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend GameObject* detail::ResolveObject(const World*, ObjectId);
  friend void detail::RemapForClone(const World*, ObjectId&);

  struct Slot {
    std::unique_ptr<GameObject> object;
    uint32_t generation = 1;
  };
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  // What the world knows of a component's exact class: its World::Tracked list, if one is kept,
  // and whether the class keeps the empty Update (or LateUpdate), which one of its components
  // said by running it. Found by the address of the class's type_info, without hashing its name:
  // a gate attaches tens of thousands of components in one frame.
  struct ClassRecord {
    std::vector<Component*>* tracked = nullptr;
    const void* kind = nullptr;  // Component::behaviourKind
    size_t live = 0;             // live components of the class
    bool noUpdate = false;
    bool noLateUpdate = false;
  };
  // False when no live component can be a T: a lookup need not scan them all (the gate's first
  // vibration looks for a shared instance that does not exist yet among 70 000 components).
  template <class T>
  bool MayHold() const {
    if constexpr (std::is_base_of_v<Behaviour<T>, T>) {
      for (const auto& [info, record] : classes_)
        if (record.kind == Behaviour<T>::Kind() && record.live > 0) return true;
      return false;
    } else {
      return true;
    }
  }

  GameObject& NewObject(std::string name, GameObject* parent, bool isTemplate);
  // Template object index -> clone id, sorted by index once the clone's objects exist.
  using CloneMap = std::vector<std::pair<uint32_t, ObjectId>>;
  GameObject& CloneTree(const GameObject& original, GameObject* parent, CloneMap& map);
  void CopyComponents(const GameObject& original, GameObject& clone);
  void Attached(Component& component);
  void AwakeComponent(Component& component);
  void QueueStart(Component& component);
  void ActivationChanged(GameObject& object);
  void PropagateActive(GameObject& object, bool parentActive, std::vector<GameObject*>& changed);
  void BeginBatch() { ++batchDepth_; }
  void EndBatch();
  void FlushDestroyed();
  void DestroyNow(GameObject& object);
  void Release(GameObject& object);
  void PerformSceneLoad(int index);
  void RunFixedSteps();
  void RunUpdates();
  void RunLateUpdates();
  void RunPass(std::vector<Component*>& list, void (Component::*call)(), bool Component::*none,
               bool ClassRecord::*known);
  GameObject* FindDepthFirst(const std::function<bool(const GameObject&)>& match) const;
  const std::vector<Component*>& TrackedList(std::type_index type) const;
  ClassRecord& RecordOf(const Component& component);

  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  size_t liveObjects_ = 0;
  std::vector<Transform*> roots_;
  std::vector<GameObject*> templates_;
  // Every live component in creation order: the order of Update and LateUpdate.
  std::vector<Component*> components_;
  // The components in creation order, less those whose class keeps the empty Update (or
  // LateUpdate): most components of a crowd have only one of the two, or neither.
  std::vector<Component*> updating_, lateUpdating_;
  std::vector<Component*> pendingStart_;
  // World::Tracked's lists by exact class; a cache of components_, hence mutable.
  mutable std::unordered_map<std::type_index, std::vector<Component*>> tracked_;
  // By type_info address; one class may have more than one such address (across shared
  // libraries), which only costs it a second record.
  mutable std::unordered_map<const std::type_info*, ClassRecord> classes_;
  std::vector<Component*> pendingAwake_;
  int batchDepth_ = 0;
  std::vector<ObjectId> destroyQueue_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;

  std::unordered_map<int, SceneEntry> scenes_;
  int sceneIndex_ = -1;
  int requestedScene_ = -1;

  Time time_;
  uint64_t appFrames_ = 0;
  uint64_t sceneLoads_ = 0;
  double lastUpdateMs_ = 0;
  double fixedAccumulator_ = 0;
  RoutineScheduler routines_;
  std::vector<FrameSystem*> systems_;
  std::unordered_map<std::type_index, void*> services_;
  std::unordered_map<std::type_index, Ref<Component>> sharedInstances_;
  // While cloning: template object index -> clone id, for Ref remapping.
  const CloneMap* cloneMap_ = nullptr;
  CloneMap cloneScratch_;
};

}  // namespace td
