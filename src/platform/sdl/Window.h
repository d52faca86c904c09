#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context.
//
// Implements: a portrait window sized to fit the display at 9:16 (720 x 1280 on a display that
// has room, larger on a big one), resizable, with a high-DPI drawable; fullscreen on request;
// the GL context the Renderer draws into; our own event structs for the main loop: pointer,
// keys (down and up, Alt+Enter as F11), focus and minimising, game controllers (SDL's game
// controller API: the d-pad, A and Start as keys, the left stick's sideways tilt);
// screenshots to PNG. Leaves out: input state (the input system builds its touch list from
// these events), audio. Positions and sizes are drawable pixels.
//
// Without a display SDL's "offscreen" video driver (SDL_VIDEODRIVER=offscreen) still gives a
// software GL context; tests and screenshots use it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Math.h"

namespace td {

struct WindowOptions {
  std::string title = "Troop Dash";
  // Requested size in window points; 0 picks a 9:16 size that fits the display: 720 x 1280
  // where it fits, smaller on a small display, larger on a big one.
  int width = 0;
  int height = 0;
  // No window on screen (tests, screenshots): the GL context still renders.
  bool hidden = false;
};

struct WindowEvent {
  enum class Type {
    Quit,
    Resized,
    MouseDown,
    MouseUp,
    MouseMove,
    FingerDown,
    FingerMove,
    FingerUp,
    KeyDown,
    KeyUp,
    FocusGained,
    FocusLost,
    Minimized,
    Restored,
    PadAxis,
  };
  Type type = Type::Quit;
  // Window pixels, y down (mouse and finger events); the new size for Resized.
  Vector2 position;
  Vector2 size;
  // Mouse: 1 left, 2 middle, 3 right.
  int button = 0;
  // Finger id from the touch device.
  int64_t fingerId = 0;
  // KeyDown and KeyUp: the game's key (a controller's buttons too).
  Key key = Key::F;
  bool repeat = false;
  // PadAxis: the left stick's sideways tilt, -1 to 1, 0 inside the dead zone.
  float axis = 0;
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
  // A connected game controller can rumble.
  bool canRumble() const;
  // Desktop fullscreen on or off; a Resized event follows.
  void ToggleFullscreen();
  // Sets the window's size in points (tests, scenario windows); a Resized event follows.
  void SetSize(int width, int height);

  struct Impl;

 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace td
