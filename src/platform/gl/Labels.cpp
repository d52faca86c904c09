// 3D labels (TextMesh): glyph quads from the font atlas around each label's centre, upright
// and turned to the camera, with an outline drawn from the atlas in the shader.
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "platform/gl/RendererImpl.h"

namespace td {

// Records the vertex layout once in the vertex array; the buffer has no storage until DrawText
// fills it.
void Renderer::Impl::SetUpText() {
  glGenVertexArrays(1, &textVao);
  glBindVertexArray(textVao);
  glGenBuffers(1, &textVbo);
  glBindBuffer(GL_ARRAY_BUFFER, textVbo);
  auto attr = [](GLuint index, int count, size_t offset) {
    glEnableVertexAttribArray(index);
    // The call ties the attribute to the buffer bound at that moment, so textVbo must be bound
    // first; the pointer is then a byte offset into it.
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, sizeof(gl::TextVertex), reinterpret_cast<void*>(offset));
  };
  attr(0, 3, offsetof(gl::TextVertex, center));
  attr(1, 2, offsetof(gl::TextVertex, corner));
  attr(2, 2, offsetof(gl::TextVertex, uv));
  attr(3, 4, offsetof(gl::TextVertex, color));
  attr(4, 1, offsetof(gl::TextVertex, onTop));
  glBindVertexArray(0);
}

// Appends to `text`, which Frame empties beforehand, and measures with `font`, so BuildFont must
// have succeeded.
void Renderer::Impl::CollectText(World& world) {
  std::vector<std::pair<const char*, const char*>> lines;
  for (TextMesh* label : world.Tracked<TextMesh>()) {
    if (!label->enabled() || label->text.empty() || !label->gameObject().activeInHierarchy()) continue;
    Vector3 center = label->transform().position();
    float lineHeight = label->characterSize * label->transform().lossyScale().y * label->displayScale;
    float s = lineHeight / font->FontSize;
    // Lines first, to centre the block on the object.
    lines.clear();
    const char* begin = label->text.c_str();
    const char* end = begin + label->text.size();
    for (const char* p = begin;;) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      lines.emplace_back(p, nl ? nl : end);
      if (!nl) break;
      p = nl + 1;
    }
    // Heights are measured upwards from the centre: two lines of 0.5 start at 0.5 and at 0.
    float blockTop = lineHeight * static_cast<float>(lines.size()) * 0.5f;
    for (size_t li = 0; li < lines.size(); ++li) {
      auto [lb, le] = lines[li];
      float width = font->CalcTextSizeA(font->FontSize, 1e9f, 0, lb, le).x * s;
      float x = -width * 0.5f;
      float top = blockTop - lineHeight * static_cast<float>(li);
      for (const char* p = lb; p < le;) {
        unsigned int c = 0;
        int n = ImTextCharFromUtf8(&c, p, le);
        // At least one byte is always consumed, so the loop ends even if the decoder reports none.
        p += n > 0 ? n : 1;
        const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(c));
        if (!g) continue;
        // A blank such as a space gets no quad, but its advance still moves the next glyph.
        if (g->Visible) AddGlyph(*g, center, x, top, s, label->color, label->alwaysOnTop);
        x += g->AdvanceX * s;
      }
    }
  }
}

void Renderer::Impl::AddGlyph(const ImFontGlyph& g, Vector3 center, float x, float top, float s, Color color,
                              bool onTop) {
  // The outline reaches past the glyph's box: widen the quad by the padding.
  float pad = 3;
  float x0 = x + (g.X0 - pad) * s, x1 = x + (g.X1 + pad) * s;
  // Glyph boxes count downwards from the top of the line and the world counts upwards, hence the
  // subtraction: Y0 = 10 with s = 0.01 puts the padded edge 0.07 below the top.
  float y0 = top - (g.Y0 - pad) * s, y1 = top - (g.Y1 + pad) * s;
  // The texture box grows by the same three texels as the quad, so the glyph keeps its size. The
  // atlas padding must stay larger than this, or neighbouring glyphs would show.
  float du = pad / atlasSize.x, dv = pad / atlasSize.y;
  float u0 = g.U0 - du, u1 = g.U1 + du, v0 = g.V0 - dv, v1 = g.V1 + dv;
  auto vertex = [&](float cx, float cy, float u, float v) {
    // Corners stay offsets from the centre, because the camera's axes are not known until
    // DrawText.
    text.push_back({{center.x, center.y, center.z}, {cx, cy}, {u, v}, {color.r, color.g, color.b, color.a}, onTop ? 1.0f : 0.0f});
  };
  // Two triangles sharing the diagonal from x0, y0 to x1, y1, written out in full as there is no
  // index buffer.
  vertex(x0, y0, u0, v0);
  vertex(x1, y0, u1, v0);
  vertex(x1, y1, u1, v1);
  vertex(x0, y0, u0, v0);
  vertex(x1, y1, u1, v1);
  vertex(x0, y1, u0, v1);
}

void Renderer::Impl::DrawText(const Matrix4x4& viewProjection, const Camera& camera) {
  if (text.empty()) return;
  glBindVertexArray(textVao);
  glBindBuffer(GL_ARRAY_BUFFER, textVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(text.size() * sizeof(gl::TextVertex)), text.data(), GL_STREAM_DRAW);
  glEnable(GL_DEPTH_TEST);
  // Depth is tested but not written, so the clear parts of one quad cannot hide a label drawn
  // later behind it. The mask is put back at the end.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(textProgram);
  // Labels turn about the vertical only (upright billboards): a camera looking down on the
  // track would otherwise tip a label's top into the gate or tower it is painted on.
  Quaternion r = camera.transform().rotation();
  Vector3 right = r * Vector3::right();
  right.y = 0;
  // A camera rolled onto its side has a right vector with almost no horizontal part; normalising
  // that would be meaningless, so the world's right stands in.
  right = right.sqrMagnitude() > 1e-6f ? right.normalized() : Vector3::right();
  Vector3 up = Vector3::up();
  glUniformMatrix4fv(textUniforms.viewProjection, 1, GL_FALSE, viewProjection.m);
  glUniform3f(textUniforms.cameraRight, right.x, right.y, right.z);
  glUniform3f(textUniforms.cameraUp, up.x, up.y, up.z);
  glUniform2f(textUniforms.texel, 1 / atlasSize.x, 1 / atlasSize.y);
  glActiveTexture(GL_TEXTURE0);
  // Unit 0 is the one LinkPrograms gave the atlas sampler.
  glBindTexture(GL_TEXTURE_2D, atlasTexture);
  TimedDraw([&] { glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(text.size())); });
  glDepthMask(GL_TRUE);
}

}  // namespace td
