#include "engine/render/Camera.h"

#include <cmath>

namespace td {

Camera* Camera::main(World& world) {
  Camera* first = nullptr;
  for (Camera* camera : world.Tracked<Camera>()) {
    if (!camera->enabled() || !camera->gameObject().activeInHierarchy()) continue;
    if (camera->gameObject().name() == "MainCamera") return camera;
    if (!first) first = camera;
  }
  return first;
}

Matrix4x4 Camera::viewMatrix() const {
  // The camera's placement without scale: a scaled parent must not squash the view.
  const Transform& t = transform();
  return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one()).inverseAffine();
}

Matrix4x4 Camera::projectionMatrix(float aspect) const {
  float f = 1.0f / math::Tan(fieldOfView * 0.5f * math::kDegToRad);
  float n = nearClip, fa = farClip;
  Matrix4x4 p;
  p.m[0] = f / (aspect > 0 ? aspect : 1);
  p.m[5] = f;
  // Left-handed: +z in front, so w = z and depth runs -1 at the near plane to 1 at the far.
  p.at(2, 2) = (fa + n) / (fa - n);
  p.at(2, 3) = -2 * fa * n / (fa - n);
  p.at(3, 2) = 1;
  p.at(3, 3) = 0;
  return p;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, Vector2 windowSizePixels) const {
  Vector3 c = viewMatrix().MultiplyPoint(world);
  Matrix4x4 p = projectionMatrix(windowSizePixels.x / windowSizePixels.y);
  float w = c.z;
  if (std::fabs(w) < 1e-6f) w = 1e-6f;
  float ndcX = p.at(0, 0) * c.x / w;
  float ndcY = p.at(1, 1) * c.y / w;
  return {(ndcX + 1) * 0.5f * windowSizePixels.x, (1 - ndcY) * 0.5f * windowSizePixels.y, c.z};
}

}  // namespace td
