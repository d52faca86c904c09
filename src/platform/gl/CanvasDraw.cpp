// The canvas (ui/): painted into Dear ImGui's draw lists by CanvasPainter, drawn here on top
// of the scene with the font atlas both share.
#include <epoxy/gl.h>
#include <imgui.h>

#include "engine/ui/CanvasPainter.h"
#include "platform/gl/RendererImpl.h"

namespace td {

namespace {
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// The atlas is rasterised large once; canvas text and labels are scaled down from it.
constexpr float kAtlasFontPixels = 56;
}  // namespace

void Renderer::Impl::SetUpCanvas() {
  glGenVertexArrays(1, &canvasVao);
  glBindVertexArray(canvasVao);
  glGenBuffers(1, &canvasVbo);
  glGenBuffers(1, &canvasIbo);
  glBindBuffer(GL_ARRAY_BUFFER, canvasVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, canvasIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
}

bool Renderer::Impl::BuildFont(std::string& error) {
  // Latin with its extensions (the game's words), arrows, geometric shapes (the video mark, the
  // wheel's pointer), and the symbol and dingbat blocks (stars, notes, a hand, ticks and crosses).
  static const ImWchar ranges[] = {0x0020, 0x024F, 0x2190, 0x21FF, 0x25A0, 0x25FF, 0x2600, 0x26FF, 0x2700, 0x27BF, 0};
  ImFontConfig config;
  config.OversampleH = 1;
  config.OversampleV = 1;
  // The label outline samples up to 5.5 texels around a glyph: keep neighbours farther apart.
  atlas = std::make_unique<ImFontAtlas>();
  atlas->TexGlyphPadding = 8;
  font = atlas->AddFontFromFileTTF(kFontPath, kAtlasFontPixels, &config, ranges);
  if (!font) {
    error = std::string(kFontPath) + ": cannot load the font";
    return false;
  }
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // One channel of coverage, as the font rasteriser makes it: the shaders read it as the alpha of
  // white, which is what the four-channel form would have held, without its conversion at start.
  atlas->GetTexDataAsAlpha8(&pixels, &w, &h);
  glGenTextures(1, &atlasTexture);
  glBindTexture(GL_TEXTURE_2D, atlasTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(atlasTexture)));
  atlasSize = {static_cast<float>(w), static_cast<float>(h)};

  imgui = ImGui::CreateContext(atlas.get());
  ImGui::SetCurrentContext(imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
#ifndef __EMSCRIPTEN__
  // WebGL 2 has no base-vertex draw: without this flag every command starts at vertex 0 (a
  // canvas stays far below the 65 536 vertices that 16-bit indices reach).
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
#endif
  io.FontDefault = font;
  return true;
}

void Renderer::Impl::DrawCanvas(World& world, Vector2 size) {
  ImGui::SetCurrentContext(imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {size.x, size.y};
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  ui::PaintCanvases(world, *ImGui::GetBackgroundDrawList(), *font, size);
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  if (!data || data->CmdListsCount == 0) return;

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(canvasProgram);
  glUniform2f(canvasScreen, size.x, size.y);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(canvasVao);
  glBindBuffer(GL_ARRAY_BUFFER, canvasVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, canvasIbo);
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, list->VtxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawVert)), list->VtxBuffer.Data,
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, list->IdxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      ImVec4 clip = cmd.ClipRect;
      if (clip.z <= clip.x || clip.w <= clip.y) continue;
      glScissor(static_cast<GLint>(clip.x), static_cast<GLint>(size.y - clip.w), static_cast<GLsizei>(clip.z - clip.x),
                static_cast<GLsizei>(clip.w - clip.y));
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
      TimedDraw([&] {
#ifdef __EMSCRIPTEN__
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                       sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
#else
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                                 sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                 reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)),
                                 static_cast<GLint>(cmd.VtxOffset));
#endif
      });
    }
  }
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace td
