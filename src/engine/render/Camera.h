#pragma once
// The camera: its object's transform places it (looking along local +z, up local +y), with a
// left-handed perspective projection (x right, y up, z into the screen). The sky gradient
// behind the scene is the camera's background.

#include "engine/render/Color.h"
#include "engine/scene/World.h"

namespace td {

class Camera : public Behaviour<Camera> {
 public:
  TD_COMPONENT(Camera)
  // [Limit: 1..179] vertical field of view in degrees.
  float fieldOfView = 60;
  float nearClip = 0.3f;
  float farClip = 500;
  // Sky gradient: top of the screen to the horizon; fog fades far geometry to the horizon.
  Color skyTop = Color::Hex(0x2f8fe8);
  Color skyHorizon = Color::Hex(0xbfe6ff);
  // [Limit: >= 0] distance at which fog starts and where it is complete (0: no fog).
  float fogStart = 60;
  float fogEnd = 160;

  // The first active, enabled camera on an object named "MainCamera", else the first active,
  // enabled camera; nullptr when there is none.
  static Camera* main(World& world);

  // World to camera space (left-handed: +z in front of the camera).
  Matrix4x4 viewMatrix() const;
  // Camera space to clip space, depth mapped to -1..1 (OpenGL); aspect = width / height.
  Matrix4x4 projectionMatrix(float aspect) const;
  // A world point in window pixels (x right, y down from the top-left) and, in z, its
  // distance in front of the camera (negative: behind it).
  Vector3 WorldToScreenPoint(Vector3 world, Vector2 windowSizePixels) const;
};

}  // namespace td
