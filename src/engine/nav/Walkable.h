#pragma once
// A walkable box in the object's local space: the top of the box is part of the navigation
// mesh (road pieces carry one). Gaps between walkables stay holes in the mesh.

#include "engine/nav/Navigation.h"
#include "engine/physics/PoseChain.h"
#include "engine/scene/Component.h"

namespace td {

class Walkable : public Behaviour<Walkable> {
 public:
  TD_COMPONENT(Walkable)
  Vector3 center;
  Vector3 size{1, 0.2f, 1};

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class DetourNavigation;
  detail::ServiceSlot slot_;
  // What the navigation service last built from: a box that stayed as it was needs no new mesh.
  PoseChain seen_;
  Vector3 seenCenter_, seenSize_;
};

}  // namespace td
