#pragma once
// The browser build's <epoxy/gl.h>. WebGL 2 is OpenGL ES 3.0, whose entry points emscripten links
// directly: no loader. web.cmake puts this folder on the browser build's include path and
// emscripten's GLES 3 header before every file (-include GLES3/gl3.h), so the GL adapters name
// one header in both builds. Goes with the desktop's libepoxy if a loader ever runs in a page.
