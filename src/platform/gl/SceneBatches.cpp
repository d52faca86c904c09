// The 3D scene's instance records: MeshRenderers, figures and burst pieces gathered into
// batches, blob shadows beside them, all written to the instance buffer in one go; then the
// opaque and see-through batches, the sky behind them and the shadows over the ground.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/FigurePose.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "platform/gl/RendererImpl.h"

namespace td {

namespace gl {

namespace {

// What the shader takes from the material (its uniforms), and whether it blends.
bool SameLook(const Material& a, const Material& b) {
  auto same = [](Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
  return a.pattern == b.pattern && a.mainTextureOffset.x == b.mainTextureOffset.x &&
         a.mainTextureOffset.y == b.mainTextureOffset.y && a.patternScale == b.patternScale &&
         same(a.secondColor, b.secondColor) && a.unlit == b.unlit && (a.color.a < 0.999f) == (b.color.a < 0.999f);
}

}  // namespace

template <class Record>
Batch<Record>& BatchList<Record>::For(int mesh, const Material* material) {
  auto [it, fresh] = index_.try_emplace(Key(mesh, material), 0);
  if (fresh) it->second = BatchOfLook(mesh, material);
  return batches_[it->second];
}

// The batch this look claimed this frame, else the one it had last frame (whose list keeps its
// capacity), else a new one at the end.
template <class Record>
size_t BatchList<Record>::BatchOfLook(int mesh, const Material* material) {
  size_t lastFrames = batches_.size();
  for (size_t i = 0; i < batches_.size(); ++i) {
    Batch<Record>& b = batches_[i];
    if (b.mesh != mesh || !SameLook(b.look, *material)) continue;
    if (b.claimed) return i;
    if (lastFrames == batches_.size()) lastFrames = i;
  }
  if (lastFrames == batches_.size()) batches_.push_back({mesh, *material, false, {}, 0});
  Batch<Record>& b = batches_[lastFrames];
  b.look = *material;
  b.claimed = true;
  return lastFrames;
}

template <class Record>
void BatchList<Record>::StartFrame() {
  size_t kept = 0;
  for (Batch<Record>& b : batches_)
    if (!b.instances.empty()) {
      b.instances.clear();
      b.claimed = false;
      if (&batches_[kept] != &b) batches_[kept] = std::move(b);
      ++kept;
    }
  batches_.resize(kept);
  index_.clear();
}

template class BatchList<MeshInstance>;
template class BatchList<FigureInstance>;

void InstanceBuffer::Create() { glGenBuffers(1, &id_); }

void InstanceBuffer::Destroy() { glDeleteBuffers(1, &id_); }

void InstanceBuffer::Write(size_t firstByte, const void* data, size_t bytes) {
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(firstByte), static_cast<GLsizeiptr>(bytes), data);
}

void InstanceBuffer::Orphan(size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, id_);
  if (bytes > capacity_) capacity_ = std::max({bytes, capacity_ * 2, size_t{64} << 10});
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
}

void SurfaceUniforms::Find(GLuint program) {
  auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
  *this = {at("uViewProjection"), at("uLightDir"), at("uLightColor"), at("uAmbient"), at("uCameraPos"),
           at("uFogColor"), at("uFog"), at("uPattern"), at("uOffset"), at("uPatternScale"), at("uSecond"),
           at("uUnlit")};
}

Frustum::Frustum(const Matrix4x4& vp) {
  for (int i = 0; i < 6; ++i) {
    int row = i / 2;
    float sign = i % 2 == 0 ? 1.0f : -1.0f;
    for (int c = 0; c < 4; ++c) planes[i][c] = vp.at(3, c) + sign * vp.at(row, c);
    float len = std::sqrt(planes[i][0] * planes[i][0] + planes[i][1] * planes[i][1] + planes[i][2] * planes[i][2]);
    for (float& v : planes[i]) v /= len > 0 ? len : 1;
  }
}

bool Frustum::Sees(Vector3 c, float radius) const {
  for (const auto& p : planes)
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
  return true;
}

}  // namespace gl

namespace {

using gl::FigureInstance;
using gl::MeshInstance;

MeshInstance MakeMeshInstance(const Matrix4x4& m, Color c) {
  MeshInstance i;
  std::memcpy(i.model, m.m, sizeof i.model);
  i.color[0] = c.r;
  i.color[1] = c.g;
  i.color[2] = c.b;
  i.color[3] = c.a;
  return i;
}

// The figure's placement as rows, and its colour and pose.
FigureInstance MakeFigureInstance(const Matrix4x4& m, Color c, float pose, float poseSeconds, float shadowRadius,
                                  float shadowAlpha) {
  FigureInstance f;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) f.rows[row * 4 + column] = m.at(row, column);
  f.color[0] = c.r;
  f.color[1] = c.g;
  f.color[2] = c.b;
  f.color[3] = c.a;
  f.pose[0] = pose;
  f.pose[1] = poseSeconds;
  f.pose[2] = shadowRadius;
  f.pose[3] = shadowAlpha;
  return f;
}

FigureInstance MakeShadow(Vector3 feet, float radius, float alpha) {
  return MakeFigureInstance(Matrix4x4::TRS(feet, Quaternion::identity(), Vector3::one()), {}, 0, 0, radius, alpha);
}

// Radius of a sphere round a matrix's unit-mesh bounds (columns are the scaled axes).
float BoundingRadius(const Matrix4x4& m, Bounds b) {
  auto column = [&](int c) { return Vector3{m.at(0, c), m.at(1, c), m.at(2, c)}; };
  Vector3 half = b.size * 0.5f;
  return (column(0) * half.x).magnitude() + (column(1) * half.y).magnitude() + (column(2) * half.z).magnitude();
}

render::Pose PoseOf(const Animator* animator) {
  if (!animator) return render::Pose::Standing;
  if (animator->GetBool("isDancing")) return render::Pose::Dancing;
  if (animator->GetBool("isPunching")) return render::Pose::Punching;
  if (animator->GetBool("isRunning")) return render::Pose::Running;
  return render::Pose::Standing;
}

// Every pose repeats after 10 seconds (its rates are multiples of a tenth of a hertz, the
// punches' left and right included), so the clock goes to the GPU folded into one period: a
// float of a long session would lose the pose's fine steps, and a phone's GPU sooner.
float FoldedPoseSeconds(float seconds) {
  constexpr float kPeriod = 10;
  return seconds < kPeriod ? seconds : static_cast<float>(std::fmod(static_cast<double>(seconds), double{kPeriod}));
}

template <class Record>
void Upload(gl::InstanceBuffer& buffer, const std::vector<Record>& records, size_t firstByte) {
  if (!records.empty()) buffer.Write(firstByte, records.data(), records.size() * sizeof(Record));
}

void PointMeshInstances(size_t firstByte) {
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(static_cast<GLuint>(2 + c), 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<void*>(firstByte + sizeof(float) * 4 * static_cast<size_t>(c)));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                        reinterpret_cast<void*>(firstByte + offsetof(MeshInstance, color)));
}

void PointFigureInstances(size_t firstByte) {
  for (int r = 0; r < 3; ++r)
    glVertexAttribPointer(static_cast<GLuint>(3 + r), 4, GL_FLOAT, GL_FALSE, sizeof(FigureInstance),
                          reinterpret_cast<void*>(firstByte + sizeof(float) * 4 * static_cast<size_t>(r)));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(FigureInstance),
                        reinterpret_cast<void*>(firstByte + offsetof(FigureInstance, color)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(FigureInstance),
                        reinterpret_cast<void*>(firstByte + offsetof(FigureInstance, pose)));
}

void SetMaterial(const gl::SurfaceUniforms& u, const Material& m) {
  glUniform1i(u.pattern, static_cast<int>(m.pattern));
  glUniform2f(u.offset, m.mainTextureOffset.x, m.mainTextureOffset.y);
  glUniform1f(u.patternScale, m.patternScale > 0 ? m.patternScale : 1);
  glUniform4f(u.second, m.secondColor.r, m.secondColor.g, m.secondColor.b, m.secondColor.a);
  glUniform1i(u.unlit, m.unlit ? 1 : 0);
}

constexpr float kFigureShadowAlpha = 0.42f;
constexpr float kMeshShadowAlpha = 0.35f;

}  // namespace

void Renderer::Impl::CollectMeshes(World& world, const gl::Frustum& view) {
  for (MeshRenderer* r : world.Tracked<MeshRenderer>()) {
    if (!r->enabled() || !r->gameObject().activeInHierarchy()) continue;
    const Material* material = r->material ? r->material.get() : &defaultMaterial;
    Matrix4x4 m = r->transform().localToWorldMatrix();
    Bounds bounds = r->meshBounds();
    if (!view.Sees(m.MultiplyPoint(bounds.center), BoundingRadius(m, bounds))) continue;
    Color color = material->color;
    // A flash mixes into this renderer's colour only, not into the material others share.
    if (r->tint.a > 0) color = Color::Lerp(color, r->tint.withAlpha(std::max(color.a, 0.85f)), std::min(r->tint.a, 1.0f));
    meshBatches.For(static_cast<int>(r->mesh), material).instances.push_back(MakeMeshInstance(m, color));
    if (r->blobShadow) {
      Vector3 s = r->transform().lossyScale();
      Vector3 p = r->transform().position();
      Vector3 feet{p.x, p.y - bounds.size.y * 0.5f * s.y, p.z};
      meshShadows.push_back(MakeShadow(feet, std::max(bounds.size.x * s.x, bounds.size.z * s.z) * 0.6f, kMeshShadowAlpha));
    }
  }
}

void Renderer::Impl::CollectFigures(World& world, const gl::Frustum& view) {
  for (FigureRenderer* f : world.Tracked<FigureRenderer>()) {
    if (!f->enabled() || !f->gameObject().activeInHierarchy()) continue;
    const Material* material = f->material ? f->material.get() : &defaultMaterial;
    Transform& t = f->transform();
    Matrix4x4 m = t.localToWorldMatrix() * Matrix4x4::TRS({}, Quaternion::identity(), {f->height, f->height, f->height});
    // A posed figure stays within a box of 1.2 around its middle (dancing arms included).
    if (!view.Sees(m.MultiplyPoint({0, 0.5f, 0}), BoundingRadius(m, {{}, {1.2f, 1.2f, 1.2f}}))) continue;
    const Animator* animator = f->GetComponent<Animator>();
    const float pose = static_cast<float>(PoseOf(animator));
    const float seconds = FoldedPoseSeconds(animator ? animator->poseTime() : 0);
    Vector3 scale = t.lossyScale();
    const float shadowRadius = 0.3f * f->height * std::max(scale.x, scale.z);
    figureBatches.For(0, material).instances.push_back(MakeFigureInstance(m, material->color, pose, seconds, shadowRadius, kFigureShadowAlpha));
  }
}

// Live particles join the batches as one more (box, material) pair: one draw while a burst
// lasts, nothing at all once it is over.
void Renderer::Impl::CollectParticles() {
  if (particles.alive() == 0) return;
  auto& batch = meshBatches.For(static_cast<int>(Mesh::Box), &particleMaterial);
  for (const ParticlePool::Particle& p : particles.slots()) {
    if (!p.live()) continue;
    const float s = p.sizeNow();
    Matrix4x4 m = Matrix4x4::TRS(p.position, Quaternion::AngleAxis(p.angleDegrees, p.spinAxis), {s, s, s});
    batch.instances.push_back(MakeMeshInstance(m, p.color));
  }
}

// The buffer holds the mesh batches, then the figure batches side by side (one shadow draw
// covers them all), then the meshes' shadows.
void Renderer::Impl::UploadInstances() {
  size_t bytes = 0;
  for (auto& b : meshBatches.all()) {
    b.firstByte = bytes;
    bytes += b.instances.size() * sizeof(MeshInstance);
  }
  figuresFirstByte = bytes;
  figureCount = 0;
  for (auto& b : figureBatches.all()) {
    b.firstByte = bytes;
    bytes += b.instances.size() * sizeof(FigureInstance);
    figureCount += b.instances.size();
  }
  meshShadowsFirstByte = bytes;
  bytes += meshShadows.size() * sizeof(FigureInstance);
  if (bytes == 0) return;
  instances.Orphan(bytes);
  for (const auto& b : meshBatches.all()) Upload(instances, b.instances, b.firstByte);
  for (const auto& b : figureBatches.all()) Upload(instances, b.instances, b.firstByte);
  Upload(instances, meshShadows, meshShadowsFirstByte);
}

void Renderer::Impl::SetLight(World& world, const Camera& camera) {
  const Light* light = nullptr;
  for (Light* l : world.Tracked<Light>())
    if (l->enabled() && l->gameObject().activeInHierarchy()) {
      light = l;
      break;
    }
  const Light fallback;
  const Light& use = light ? *light : fallback;
  const Vector3 d = use.direction.normalized();
  const Vector3 eye = camera.transform().position();
  for (GLuint program : {meshProgram, figureProgram}) {
    const gl::SurfaceUniforms& u = program == meshProgram ? meshUniforms : figureUniforms;
    glUseProgram(program);
    glUniform3f(u.lightDir, d.x, d.y, d.z);
    glUniform3f(u.lightColor, use.color.r * use.intensity, use.color.g * use.intensity, use.color.b * use.intensity);
    glUniform1f(u.ambient, use.ambient);
    glUniform3f(u.cameraPos, eye.x, eye.y, eye.z);
    glUniform3f(u.fogColor, camera.skyHorizon.r, camera.skyHorizon.g, camera.skyHorizon.b);
    glUniform2f(u.fog, camera.fogStart, camera.fogEnd);
  }
}

// Opaque batches write depth; see-through ones (gate panels) come after the sky, blended over
// what is behind and writing no depth, so the crowd shows through.
void Renderer::Impl::DrawOpaque(const Matrix4x4& viewProjection, bool seeThrough) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(seeThrough ? GL_FALSE : GL_TRUE);
  if (seeThrough) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glEnable(GL_CULL_FACE);
  // The meshes are wound clockwise on screen when seen from outside (MeshData.cpp).
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glBindBuffer(GL_ARRAY_BUFFER, instances.id());
  auto wanted = [seeThrough](const Material& m) { return (m.color.a < 0.999f) == seeThrough; };

  glUseProgram(meshProgram);
  glUniformMatrix4fv(meshUniforms.viewProjection, 1, GL_FALSE, viewProjection.m);
  for (const auto& b : meshBatches.all()) {
    if (b.instances.empty() || !wanted(b.look)) continue;
    SetMaterial(meshUniforms, b.look);
    const gl::GpuMesh& mesh = meshes[b.mesh];
    glBindVertexArray(mesh.vao);
    PointMeshInstances(b.firstByte);
    const auto count = static_cast<GLsizei>(b.instances.size());
    TimedDraw([&] { glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, count); });
    stats->instances += count;
    stats->triangles += mesh.triangles * count;
  }

  glUseProgram(figureProgram);
  glUniformMatrix4fv(figureUniforms.viewProjection, 1, GL_FALSE, viewProjection.m);
  glBindVertexArray(figureMesh.vao);
  for (const auto& b : figureBatches.all()) {
    if (b.instances.empty() || !wanted(b.look)) continue;
    SetMaterial(figureUniforms, b.look);
    PointFigureInstances(b.firstByte);
    const auto count = static_cast<GLsizei>(b.instances.size());
    TimedDraw([&] { glDrawElementsInstanced(GL_TRIANGLES, figureMesh.indexCount, GL_UNSIGNED_SHORT, nullptr, count); });
    stats->instances += count * render::kFigureParts;
    stats->triangles += figureMesh.triangles * count;
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
}

// The sky turns screen points back into view rays: (P V)^-1 = V^-1 P^-1, with the camera's
// placement for V^-1 and P inverted by hand (it is a perspective matrix).
void Renderer::Impl::DrawSky(const Camera& camera, const Matrix4x4& p) {
  Matrix4x4 inverseP;
  float a = p.at(0, 0), b = p.at(1, 1), c = p.at(2, 2), d = p.at(2, 3);
  inverseP.m[0] = 1 / a;
  inverseP.m[5] = 1 / b;
  // Rows of P: z' = c z + d w, w' = z  =>  z = w', w = (z' - c w') / d.
  inverseP.at(2, 2) = 0;
  inverseP.at(2, 3) = 1;
  inverseP.at(3, 2) = 1 / d;
  inverseP.at(3, 3) = -c / d;
  const Transform& t = camera.transform();
  const Matrix4x4 inverse = Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one()) * inverseP;

  // At the far plane, where nothing was drawn.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glUseProgram(skyProgram);
  glUniformMatrix4fv(skyUniforms.inverseViewProjection, 1, GL_FALSE, inverse.m);
  glUniform3f(skyUniforms.top, camera.skyTop.r, camera.skyTop.g, camera.skyTop.b);
  glUniform3f(skyUniforms.horizon, camera.skyHorizon.r, camera.skyHorizon.g, camera.skyHorizon.b);
  glBindVertexArray(skyVao);
  TimedDraw([] { glDrawArrays(GL_TRIANGLES, 0, 3); });
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
}

void Renderer::Impl::DrawShadows(const Matrix4x4& viewProjection) {
  if (meshShadows.empty() && figureCount == 0) return;
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Lifted towards the camera in depth so the disc never fights with the ground.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -4);
  glUseProgram(shadowProgram);
  glUniformMatrix4fv(shadowViewProjection, 1, GL_FALSE, viewProjection.m);
  glBindVertexArray(shadowMesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instances.id());
  auto draw = [&](size_t firstByte, size_t count) {
    if (count == 0) return;
    PointFigureInstances(firstByte);
    TimedDraw([&] {
      glDrawElementsInstanced(GL_TRIANGLES, shadowMesh.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
    });
  };
  draw(meshShadowsFirstByte, meshShadows.size());
  draw(figuresFirstByte, figureCount);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
}

}  // namespace td
