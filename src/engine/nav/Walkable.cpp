/*
 * Keeps the box registered with the world's navigation service while enabled, if one exists.
 */
#include "engine/nav/Walkable.h"

#include "engine/scene/World.h"

namespace td {

void Walkable::OnEnable() {
  if (auto* nav = world().Service<Navigation>()) nav->AddWalkable(*this);
}

void Walkable::OnDisable() {
  if (auto* nav = world().Service<Navigation>()) nav->RemoveWalkable(*this);
}

}  // namespace td
