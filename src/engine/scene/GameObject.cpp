/*
 * Keeps an object's own active flag and takes ownership of its components, telling the world of
 * either change unless the object is a template.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/World.h"

namespace td {

GameObject::GameObject(World& world, ObjectId id, std::string name)
    : world_(&world), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!isTemplate_) world_->ActivationChanged(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  // The size before push_back is the new component's slot: 0 for the first.
  c.index_ = static_cast<int32_t>(components_.size());
  components_.push_back(std::move(component));
  if (!isTemplate_) world_->Attached(c);
}

}  // namespace td
