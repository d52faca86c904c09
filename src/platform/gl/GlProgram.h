#pragma once
// The renderer's shader programs: sources from the .glsl files in shaders/ (embedded at build
// time), each compiled behind the one preamble that says which GLSL they are written in.

#include <string>

namespace td::gl {

// The first lines of every shader. The shaders themselves are written in the common part of
// GLSL 3.30 and GLSL ES 3.00 (float literals with a point, no implicit conversions), so a GLSL
// ES build changes only this: its version and a default float precision.
extern const char* const kShaderPreamble;

// The embedded source of shaders/NAME.glsl ("mesh.vert"), or nullptr.
const char* ShaderSource(const char* name);

// Links the GL program of shaders/VERTEX.glsl and shaders/FRAGMENT.glsl; 0 with `error` set (the
// shader's name and the compiler's log) when one does not compile or they do not link.
unsigned LinkProgram(const char* vertex, const char* fragment, std::string& error);

}  // namespace td::gl
