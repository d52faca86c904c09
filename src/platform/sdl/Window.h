#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context.
//
// Implements: a portrait window (720 x 1280 reference) sized to fit the display at 9:16,
// resizable; the GL context the Renderer draws into; our own event structs for the main
// loop; screenshots to PNG. Leaves out: input state (the input system builds its touch list
// from these events), audio, high-DPI scaling (sizes are window pixels, the drawable size).
//
// Without a display SDL's "offscreen" video driver (SDL_VIDEODRIVER=offscreen) still gives a
// software GL context; tests and screenshots use it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Math.h"

namespace td {

struct WindowOptions {
  std::string title = "Troop Dash";
  // Requested size in pixels; 0 picks the largest 9:16 size that fits the display (at most
  // 720 x 1280).
  int width = 0;
  int height = 0;
  // No window on screen (tests, screenshots): the GL context still renders.
  bool hidden = false;
};

enum class NamedKey { None, Escape, Enter, Space, Backspace, Tab, Left, Right, Up, Down };

struct WindowEvent {
  enum class Type { Quit, Resized, MouseDown, MouseUp, MouseMove, FingerDown, FingerMove, FingerUp, KeyDown };
  Type type = Type::Quit;
  // Window pixels, y down (mouse and finger events); the new size for Resized.
  Vector2 position;
  Vector2 size;
  // Mouse: 1 left, 2 middle, 3 right.
  int button = 0;
  // Finger id from the touch device.
  int64_t fingerId = 0;
  // KeyDown: a lowercase letter or digit ('f'), else 0 with namedKey set.
  char key = 0;
  NamedKey namedKey = NamedKey::None;
  bool repeat = false;
};

class Window {
 public:
  // Nullptr with `error` set when no window or GL 3.3 context can be made.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Every event since the last call, in order.
  std::vector<WindowEvent> PollEvents();
  // Drawable size in pixels.
  Vector2 sizePixels() const;
  // Shows the frame drawn since the last Present.
  void Present();
  // The frame drawn so far (call after the Renderer's Render, before Present) as a PNG.
  bool SaveScreenshot(const std::string& pngPath, std::string& error);
  // The name of SDL's video driver in use ("x11", "offscreen", ...).
  std::string videoDriver() const;

  struct Impl;

 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace td
