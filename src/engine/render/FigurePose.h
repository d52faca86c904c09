#pragma once
// The little person's pose: where each of its six parts sits for a given animator state and
// pose time. Pure maths, shared by the renderer and its tests.

#include <array>

#include "engine/render/MeshData.h"
#include "engine/scene/Math.h"

namespace td::render {

enum class Pose { Standing,
                  Running,
                  Punching,
                  Dancing };

enum class Shade { Body,
                   Skin,
                   Legs };

struct PartPlacement {
  Part part;
  Shade shade;
  Matrix4x4 local;  // in the figure's space: feet at the origin, 1 unit tall, facing +z
};

inline constexpr int kFigureParts = 6;

std::array<PartPlacement, kFigureParts> PoseFigure(Pose pose, float poseSeconds);

}  // namespace td::render
