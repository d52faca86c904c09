#pragma once
// What the road pieces and the obstacle templates are built from alike: the road's measures,
// one set of looks (the renderer batches by look, so a second identical set would draw apart)
// and the helpers that place a node, a drawn part and a box volume.

#include <memory>

#include "content/CrowdContent.h"
#include "content/TrackContent.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Math.h"

namespace td {

class BoxCollider;

namespace content::track {

inline constexpr float kHalfWidth = kRoadHalfWidth;
inline constexpr float kSlabDepth = 0.5f;
inline constexpr float kHalfLength = kPieceLength * 0.5f;
inline constexpr float kSlotLength = kPieceLength - 1.57f;  // the generator's pitch, without its sign

struct Looks {
  std::shared_ptr<Material> road, edge, startLine, finishLine, arch, steel, blade, hazard, hub, cone, wall, ramp,
      tower, robot, pengu, electric, fightLine, enemy;
};

Looks MakeLooks();

GameObject& Node(World& world, GameObject& parent, const char* name, Vector3 position, Vector3 eulerDegrees = {});
// A drawn part: a child whose scale sizes the unit mesh.
GameObject& Shape(World& world, GameObject& parent, const char* name, Mesh mesh, const std::shared_ptr<Material>& look,
                  Vector3 position, Vector3 size, Vector3 eulerDegrees = {});
BoxCollider& Box(GameObject& object, Vector3 center, Vector3 size, bool trigger);

// The 23 obstacle templates, by slot of the track builder's EngelTemplates.
ObstacleTemplates ObstacleTemplatesWith(World& world, const Looks& l);

}  // namespace content::track
}  // namespace td
