#include "engine/scene/World.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace td {

namespace detail {
GameObject* ResolveObject(const World* world, ObjectId id) {
  if (!world || id.generation == 0 || id.index >= world->slots_.size()) return nullptr;
  const auto& slot = world->slots_[id.index];
  return slot.generation == id.generation ? slot.object.get() : nullptr;
}
Transform* TransformOf(GameObject* object) { return &object->transform(); }
Component* ComponentOf(GameObject* object, int32_t index) {
  if (index < 0 || index >= object->componentCount()) return nullptr;
  return &object->componentAt(index);
}
void RemapForClone(const World* world, ObjectId& id) {
  if (!world || !world->cloneMap_ || !ResolveObject(world, id)) return;
  const auto& map = *world->cloneMap_;
  auto it = std::lower_bound(map.begin(), map.end(), id.index, [](const auto& entry, uint32_t index) { return entry.first < index; });
  if (it != map.end() && it->first == id.index) id = it->second;
}
World* WorldOf(GameObject& object) { return &object.world(); }
ObjectId IdOf(const GameObject& object) { return object.id(); }
GameObject& OwnerOf(Component& component) { return *component.owner_; }
int32_t IndexOf(const Component& component) { return component.index_; }
}  // namespace detail

World::World() : routines_(time_) {}

// Tearing the world down calls no handler: the services the components would talk to may
// already be gone.
World::~World() = default;

// ---- objects ----

GameObject& World::NewObject(std::string name, GameObject* parent, bool isTemplate) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.object = std::make_unique<GameObject>(*this, ObjectId{index, slot.generation}, std::move(name));
  GameObject& object = *slot.object;
  object.isTemplate_ = isTemplate || (parent && parent->isTemplate_);
  if (parent) {
    object.transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&object.transform_);
  } else if (object.isTemplate_) {
    templates_.push_back(&object);
  } else {
    roots_.push_back(&object.transform_);
  }
  object.activeInHierarchy_ = !object.isTemplate_ && (!parent || parent->activeInHierarchy_);
  if (!object.isTemplate_) ++liveObjects_;
  return object;
}

GameObject& World::Create(std::string name, GameObject* parent) {
  return NewObject(std::move(name), parent, false);
}

GameObject& World::CreateTemplate(std::string name) { return NewObject(std::move(name), nullptr, true); }

GameObject& World::CloneTree(const GameObject& original, GameObject* parent, CloneMap& map) {
  GameObject& clone = NewObject(original.name_, parent, false);
  clone.tag_ = original.tag_;
  clone.activeSelf_ = original.activeSelf_;
  clone.activeInHierarchy_ = clone.activeSelf_ && (!parent || parent->activeInHierarchy_);
  clone.transform_.localPosition_ = original.transform_.localPosition_;
  clone.transform_.localRotation_ = original.transform_.localRotation_;
  clone.transform_.localScale_ = original.transform_.localScale_;
  ++clone.transform_.version_;
  map.emplace_back(original.id_.index, clone.id_);
  for (const Transform* child : original.transform_.children_) CloneTree(child->gameObject(), &clone, map);
  return clone;
}

void World::CopyComponents(const GameObject& original, GameObject& clone) {
  clone.components_.reserve(original.components_.size());
  for (const auto& component : original.components_) clone.Attach(component->Clone());
  for (size_t i = 0; i < original.transform_.children_.size(); ++i)
    CopyComponents(original.transform_.children_[i]->gameObject(),
                   clone.transform_.children_[i]->gameObject());
}

GameObject& World::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation) {
  // The whole clone exists, its references already pointing into it, before the first Awake.
  BeginBatch();
  // The map of the clone in progress; a gate makes thousands of clones in a row, so the last
  // one's buckets are used again (a clone made while another is being copied gets its own).
  CloneMap own;
  CloneMap& map = cloneMap_ ? own : cloneScratch_;
  map.clear();
  GameObject& clone = CloneTree(original, nullptr, map);
  std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  clone.transform_.localPosition_ = position;
  clone.transform_.localRotation_ = rotation;
  clone.transform_.localScale_ = original.transform_.lossyScale();
  ++clone.transform_.version_;
  cloneMap_ = &map;
  CopyComponents(original, clone);
  cloneMap_ = nullptr;
  EndBatch();
  return clone;
}

GameObject& World::Instantiate(const GameObject& original) {
  return Instantiate(original, original.transform_.position(), original.transform_.rotation());
}

void World::Destroy(GameObject& object) {
  if (object.destroyed_) return;
  object.destroyed_ = true;
  destroyQueue_.push_back(object.id_);
}

void World::DontDestroyOnLoad(GameObject& object) { object.transform_.root().owner_->survivesLoads_ = true; }

// ---- components and activation ----

World::ClassRecord& World::RecordOf(const Component& component) {
  auto [it, fresh] = classes_.try_emplace(&typeid(component));
  if (fresh) {
    it->second.kind = component.behaviourKind();
    if (auto list = tracked_.find(std::type_index(typeid(component))); list != tracked_.end()) it->second.tracked = &list->second;
  }
  return it->second;
}

// A component of a class known to keep the empty Update (or LateUpdate) does not join that
// pass's list: it would only run the empty call once and leave it.
void World::Attached(Component& component) {
  components_.push_back(&component);
  ClassRecord& record = RecordOf(component);
  ++record.live;
  if (record.tracked) record.tracked->push_back(&component);
  if (!record.noUpdate) updating_.push_back(&component);
  if (!record.noLateUpdate) lateUpdating_.push_back(&component);
  if (!component.owner_->activeInHierarchy_) return;  // Awake waits for the first activation
  if (batchDepth_ > 0) {
    pendingAwake_.push_back(&component);
  } else {
    AwakeComponent(component);
  }
}

void World::AwakeComponent(Component& c) {
  if (c.awoken_ || c.dying_ || !c.owner_->activeInHierarchy_) return;
  c.awoken_ = true;
  c.Awake();
  if (c.enabled_ && c.owner_->activeInHierarchy_ && !c.dying_) {
    c.OnEnable();
    QueueStart(c);
  }
}

void World::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStart_.push_back(&c);
}

void World::RunPendingStarts() {
  // Starts may create objects whose own Start then joins the next round of this loop, so a
  // clone's Start always runs after the handler that made it has returned.
  while (!pendingStart_.empty()) {
    std::vector<Component*> batch;
    batch.swap(pendingStart_);
    for (Component* c : batch) {
      c->startQueued_ = false;
      if (c->dying_ || c->started_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      c->Start();
    }
  }
}

void World::EndBatch() {
  if (--batchDepth_ > 0) return;
  while (!pendingAwake_.empty()) {
    std::vector<Component*> batch;
    batch.swap(pendingAwake_);
    for (Component* c : batch) AwakeComponent(*c);
    if (pendingAwake_.empty()) {  // keep the room for the next clone
      batch.clear();
      pendingAwake_.swap(batch);
    }
  }
}

void World::PropagateActive(GameObject& object, bool parentActive, std::vector<GameObject*>& changed) {
  const bool now = parentActive && object.activeSelf_;
  if (now != object.activeInHierarchy_) {
    object.activeInHierarchy_ = now;
    changed.push_back(&object);
  }
  for (Transform* child : object.transform_.children_) PropagateActive(child->gameObject(), now, changed);
}

void World::ActivationChanged(GameObject& object) {
  const Transform* parent = object.transform_.parent_;
  std::vector<GameObject*> changed;
  PropagateActive(object, !parent || parent->owner_->activeInHierarchy_, changed);
  bool anyDeactivated = false;
  for (GameObject* o : changed) {
    const size_t count = o->components_.size();
    for (size_t i = 0; i < count; ++i) {
      Component& c = *o->components_[i];
      if (c.dying_) continue;
      if (o->activeInHierarchy_) {
        if (!c.awoken_) {
          if (batchDepth_ > 0) {
            pendingAwake_.push_back(&c);
          } else {
            AwakeComponent(c);
          }
        } else if (c.enabled_) {
          c.OnEnable();
          QueueStart(c);
        }
      } else {
        anyDeactivated = true;
        if (c.awoken_ && c.enabled_) c.OnDisable();
      }
    }
  }
  if (anyDeactivated) routines_.EndRoutinesOfInactive();
}

// ---- destruction ----

void World::FlushDestroyed() {
  if (destroyQueue_.empty()) return;
  // OnDestroy handlers may destroy more objects: keep going until the queue stays empty.
  while (!destroyQueue_.empty()) {
    std::vector<ObjectId> queue;
    queue.swap(destroyQueue_);
    for (ObjectId id : queue)
      if (GameObject* object = detail::ResolveObject(this, id)) DestroyNow(*object);
  }
  auto dying = [](const Component* c) { return c->dying_; };
  auto leaving = [this](const Component* c) {
    if (c->dying_) --RecordOf(*c).live;
    return c->dying_;
  };
  components_.erase(std::remove_if(components_.begin(), components_.end(), leaving), components_.end());
  updating_.erase(std::remove_if(updating_.begin(), updating_.end(), dying), updating_.end());
  lateUpdating_.erase(std::remove_if(lateUpdating_.begin(), lateUpdating_.end(), dying), lateUpdating_.end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dying), pendingStart_.end());
  for (auto& [type, list] : tracked_) list.erase(std::remove_if(list.begin(), list.end(), dying), list.end());
  pendingAwake_.erase(std::remove_if(pendingAwake_.begin(), pendingAwake_.end(), dying), pendingAwake_.end());
  // Only now, with no list left pointing at them, are the objects freed.
  graveyard_.clear();
}

void World::DestroyNow(GameObject& root) {
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it)
      stack.push_back(&(*it)->gameObject());
  }
  for (GameObject* o : subtree) {
    o->destroyed_ = true;
    routines_.EndRoutinesOf(*o);
    for (auto& c : o->components_) {
      if (c->dying_) continue;
      if (c->awoken_ && c->enabled_ && o->activeInHierarchy_) c->OnDisable();
      if (c->awoken_) c->OnDestroy();
      c->dying_ = true;
    }
  }
  Transform& t = root.transform_;
  auto detach = [&t](std::vector<Transform*>& list) { list.erase(std::remove(list.begin(), list.end(), &t), list.end()); };
  if (t.parent_) {
    detach(t.parent_->children_);
  } else if (root.isTemplate_) {
    templates_.erase(std::remove(templates_.begin(), templates_.end(), &root), templates_.end());
  } else {
    detach(roots_);
  }
  for (GameObject* o : subtree) Release(*o);
}

void World::Release(GameObject& object) {
  Slot& slot = slots_[object.id_.index];
  if (!object.isTemplate_) --liveObjects_;
  if (++slot.generation == 0) slot.generation = 1;
  freeSlots_.push_back(object.id_.index);
  graveyard_.push_back(std::move(slot.object));
}

// ---- lookups ----

const std::vector<Component*>& World::TrackedList(std::type_index type) const {
  auto [it, fresh] = tracked_.try_emplace(type);
  if (fresh) {
    for (Component* c : components_)
      if (std::type_index(typeid(*c)) == type) it->second.push_back(c);
    for (auto& [info, record] : classes_)
      if (std::type_index(*info) == type) record.tracked = &it->second;
  }
  return it->second;
}

GameObject* World::FindDepthFirst(const std::function<bool(const GameObject&)>& match) const {
  std::vector<Transform*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (match(*t->owner_)) return t->owner_;
    for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

GameObject* World::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  const bool absolute = path.front() == '/';
  if (absolute) path.remove_prefix(1);
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  auto resolve = [&](Transform& start) -> GameObject* {
    Transform* t = rest.empty() ? &start : start.Find(rest);
    return t ? t->owner_ : nullptr;
  };
  if (absolute) {
    for (Transform* root : roots_)
      if (root->owner_->name_ == first)
        if (GameObject* found = resolve(*root)) return found;
    return nullptr;
  }
  GameObject* result = nullptr;
  FindDepthFirst([&](const GameObject& o) {
    if (o.name_ != first) return false;
    result = resolve(const_cast<Transform&>(o.transform_));
    return result != nullptr;
  });
  return result;
}

GameObject* World::FindByName(std::string_view name) const {
  return FindDepthFirst([name](const GameObject& o) { return o.name_ == name; });
}

GameObject* World::FindWithTag(std::string_view tag) const {
  return FindDepthFirst([tag](const GameObject& o) { return o.tag_ == tag; });
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> found;
  FindDepthFirst([&](const GameObject& o) {
    if (o.tag_ == tag) found.push_back(const_cast<GameObject*>(&o));
    return false;
  });
  return found;
}

// ---- scenes ----

void World::RegisterScene(int index, std::string name, SceneBuilder builder) {
  scenes_[index] = SceneEntry{std::move(name), std::move(builder)};
}

int World::SceneIndex(std::string_view name) const {
  for (const auto& [index, entry] : scenes_)
    if (entry.name == name) return index;
  return -1;
}

void World::LoadScene(int index) { requestedScene_ = index; }

void World::LoadSceneNow(int index) { PerformSceneLoad(index); }

void World::PerformSceneLoad(int index) {
  auto it = scenes_.find(index);
  if (it == scenes_.end()) {
    std::fprintf(stderr, "troopdash: no scene with index %d is registered; the current scene stays\n", index);
    return;
  }
  for (Transform* root : std::vector<Transform*>(roots_))
    if (!root->owner_->survivesLoads_) Destroy(*root->owner_);
  for (GameObject* t : std::vector<GameObject*>(templates_)) Destroy(*t);
  FlushDestroyed();
  // The new scene's physics steps fall on its own frames, not on where the last scene's left
  // off: a scene plays the same whatever ran before it.
  fixedAccumulator_ = 0;
  sceneIndex_ = index;
  ++sceneLoads_;
  // Every object of the new scene exists before the first Awake runs.
  BeginBatch();
  const SceneBuilder builder = it->second.builder;
  builder(*this);
  EndBatch();
}

// ---- frame ----

void World::RemoveSystem(FrameSystem& system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), &system), systems_.end());
}

void World::SendTriggerEnter(GameObject& target, Collider& other) {
  if (target.isTemplate_ || !target.activeInHierarchy_) return;
  // Contacts reach disabled behaviours too, so that one can switch itself back on in response.
  const size_t count = target.components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component& c = *target.components_[i];
    if (c.awoken_ && !c.dying_) c.OnTriggerEnter(other);
  }
}

void World::RunFixedSteps() {
  // At most a third of a second of catch-up; a longer stall is dropped, not replayed.
  constexpr int kMaxSteps = 17;
  constexpr double kStep = Time::kFixedDeltaTime;
  fixedAccumulator_ += time_.deltaTime_;
  int steps = 0;
  while (fixedAccumulator_ + 1e-9 >= kStep) {
    if (steps == kMaxSteps) {
      fixedAccumulator_ = 0;
      break;
    }
    fixedAccumulator_ -= kStep;
    time_.inFixedStep_ = true;
    for (FrameSystem* s : systems_) s->FixedStep(*this, Time::kFixedDeltaTime);
    time_.inFixedStep_ = false;
    RunPendingStarts();
    ++steps;
  }
}

// Components created by a handler join the list behind the count taken here: they first run
// in the next frame. A component whose handler turned out to be the empty default leaves the
// list after the loop, the others keep their order.
// One pass of a per-frame call over its list, in the order components joined it. The count is
// taken first: a component added during the pass waits for the next frame. A component whose
// class has no such call says so the first time (the base call sets its flag) and leaves the
// list after the pass.
// Its class is noted too (`known`), so that the class's later components never join the list.
void World::RunPass(std::vector<Component*>& list, void (Component::*call)(), bool Component::*none,
                    bool ClassRecord::*known) {
  const size_t count = list.size();
  bool empty = false;
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    if (!c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
    (c->*call)();
    empty |= c->*none;
  }
  if (!empty) return;
  const std::type_info* lastClass = nullptr;
  auto leaves = [&](const Component* c) {
    if (!(c->*none)) return false;
    if (const std::type_info* info = &typeid(*c); info != lastClass) {
      lastClass = info;
      RecordOf(*c).*known = true;
    }
    return true;
  };
  list.erase(std::remove_if(list.begin(), list.end(), leaves), list.end());
}

void World::RunUpdates() { RunPass(updating_, &Component::Update, &Component::noUpdate_, &ClassRecord::noUpdate); }

void World::RunLateUpdates() {
  RunPass(lateUpdating_, &Component::LateUpdate, &Component::noLateUpdate_, &ClassRecord::noLateUpdate);
}

bool World::gameHeld() const {
  return std::any_of(systems_.begin(), systems_.end(), [](const FrameSystem* s) { return s->HoldsGame(); });
}

void World::Frame(float unscaledDt) {
  ++appFrames_;
  lastUpdateMs_ = 0;
  if (gameHeld()) {
    const float dt = std::clamp(unscaledDt, 0.0f, Time::kMaxFrameTime);
    for (FrameSystem* s : systems_) s->HeldFrame(*this, dt);
    return;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point begin = Clock::now();
  time_.Advance(unscaledDt);                                                // 1
  RunPendingStarts();                                                       // 2
  RunFixedSteps();                                                          // 3
  for (FrameSystem* s : systems_) s->InputSnapshot(*this);                  // 4
  RunUpdates();                                                             // 5
  routines_.ResumeTimed();                                                  // 6
  for (FrameSystem* s : systems_) s->MoveAgents(*this, time_.deltaTime());  // 7
  RunPendingStarts();                                                       // 8
  RunLateUpdates();
  const Clock::time_point renderBegins = Clock::now();
  for (FrameSystem* s : systems_) s->Render(*this);  // 9
  const Clock::duration rendering = Clock::now() - renderBegins;
  routines_.ResumeEndOfFrame();  // 10
  FlushDestroyed();              // 11
  if (requestedScene_ >= 0) {    // 12
    const int index = std::exchange(requestedScene_, -1);
    PerformSceneLoad(index);
  }
  for (FrameSystem* s : systems_) s->FrameEnded(*this);
  lastUpdateMs_ = std::chrono::duration<double, std::milli>(Clock::now() - begin - rendering).count();
}

}  // namespace td
