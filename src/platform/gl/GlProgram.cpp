/*
 * Builds GL programs from embedded shader text. LinkProgram has Compile make each stage, which
 * finds its source by name through ShaderSource and puts the preamble in front. Any failure
 * deletes what was made so far, sets the error and returns 0. A GL context must be current.
 */
#include "platform/gl/GlProgram.h"

#include <epoxy/gl.h>

#include <cstring>

#include "platform/gl/Shaders.h"

namespace td::gl {

#ifdef __EMSCRIPTEN__
// WebGL 2 reads the same shaders as GLSL ES 3.00, with default precisions.
const char* const kShaderPreamble =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2D;\n";
#else
const char* const kShaderPreamble = "#version 330 core\n";
#endif

const char* ShaderSource(const char* name) {
  for (const ShaderFile& file : kShaderFiles)
    if (std::strcmp(file.name, name) == 0) return file.source;
  return nullptr;
}

namespace {

GLuint Compile(GLenum type, const char* name, std::string& error) {
  const char* source = ShaderSource(name);
  if (!source) {
    error = std::string("shader ") + name + ": no such file in shaders/";
    return 0;
  }
  GLuint shader = glCreateShader(type);
  // GLSL wants its version line before any other code, so the preamble is the first string; null
  // lengths mean that both end in a NUL.
  const char* parts[] = {kShaderPreamble, source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader ") + name + ": " + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

unsigned LinkProgram(const char* vertex, const char* fragment, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // A shader attached to a program is only marked for deletion and goes when the program does, so
  // neither path below has to release it.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shaders ") + vertex + " and " + fragment + " do not link: " + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace td::gl
