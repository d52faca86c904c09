/*
 * Passes a component's shortcuts on to its owner and world, and turns a changed enabled flag into
 * OnEnable or OnDisable once it has awoken on an active, non-template object.
 */
#include "engine/scene/Component.h"

#include "engine/scene/World.h"

namespace td {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored first, so the handlers already read the new state.
  enabled_ = enabled;
  // Before Awake, and on templates, the flag is only a setting.
  if (!awoken_ || owner_->isTemplate() || !owner_->activeInHierarchy()) return;
  if (enabled) {
    OnEnable();
    owner_->world().QueueStart(*this);
  } else {
    OnDisable();
  }
}

// Without an owner, as before Attach, the answer is false.
bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && !owner_->isTemplate() && owner_->activeInHierarchy();
}

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
Time& Component::time() const { return owner_->world().time(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

void Component::StartRoutine(Routine routine) { owner_->world().routines().Start(*this, std::move(routine)); }

}  // namespace td
