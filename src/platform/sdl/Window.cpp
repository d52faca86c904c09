// SDL2 window with an OpenGL 3.3 core context (loaded through libepoxy); in the browser a WebGL 2
// context on the page's canvas, sized by the page at its device pixel ratio.
#include "platform/sdl/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace td {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool controllers = false;  // SDL's game controller subsystem is up
  std::vector<SDL_GameController*> pads;
  float padAxis = 0;  // the last tilt reported

  ~Impl() {
    for (SDL_GameController* pad : pads) SDL_GameControllerClose(pad);
    if (controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    // SDL video stays up for the next window (Open).
  }

  // Window points to drawable pixels (they differ on high-density screens).
  Vector2 PointScale() const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    return {ww > 0 ? float(dw) / float(ww) : 1.0f, wh > 0 ? float(dh) / float(wh) : 1.0f};
  }

  Vector2 DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }

  // Our event for an SDL one; false for those the game does not take (or handles here, as a
  // controller plugged in or out).
  bool Translate(const SDL_Event& e, Vector2 scale, Vector2 size, WindowEvent& w);
  bool WindowChange(const SDL_WindowEvent& e, WindowEvent& w) const;
  static bool MouseButton(const SDL_MouseButtonEvent& e, Vector2 scale, WindowEvent& w);
  static bool MouseMotion(const SDL_MouseMotionEvent& e, Vector2 scale, WindowEvent& w);
  static void Finger(const SDL_TouchFingerEvent& e, Vector2 size, WindowEvent& w);
  void AddPad(int deviceIndex);
  void RemovePad(SDL_JoystickID which);
  bool PadTilt(Sint16 value, WindowEvent& w);
};

namespace {

// A 9:16 size that fits the usable display: the reference 720 x 1280 where it fits, smaller on
// a small display, and on a big one as large as a phone held at arm's length would look
// (the layout is the same 9:16 column at any size).
void FitToDisplay(int& width, int& height) {
  width = 720;
  height = 1280;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  float scale = std::min(static_cast<float>(usable.w) * 0.95f / 720.0f, static_cast<float>(usable.h) * 0.92f / 1280.0f);
  width = std::max(90, static_cast<int>(720 * scale));
  height = std::max(160, static_cast<int>(1280 * scale));
}

// Our key for an SDL key (Alt+Enter is the fullscreen key, as F11); false for the others.
bool KeyOf(const SDL_Keysym& sym, Key& key) {
  switch (sym.sym) {
    case SDLK_f: key = Key::F; return true;
    case SDLK_ESCAPE: key = Key::Escape; return true;
    case SDLK_LEFT: key = Key::Left; return true;
    case SDLK_RIGHT: key = Key::Right; return true;
    case SDLK_a: key = Key::A; return true;
    case SDLK_d: key = Key::D; return true;
    case SDLK_SPACE: key = Key::Space; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: key = (sym.mod & KMOD_ALT) ? Key::F11 : Key::Enter; return true;
    case SDLK_F11: key = Key::F11; return true;
    default: return false;
  }
}

bool PadKeyOf(Uint8 button, Key& key) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: key = Key::PadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: key = Key::PadRight; return true;
    case SDL_CONTROLLER_BUTTON_A: key = Key::PadA; return true;
    case SDL_CONTROLLER_BUTTON_START: key = Key::PadStart; return true;
    default: return false;
  }
}

// The stick's tilt past a dead zone of a quarter, rescaled so that steering starts gently.
float StickTilt(Sint16 raw) {
  constexpr float kDeadZone = 0.25f;
  const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  if (std::fabs(v) < kDeadZone) return 0;
  return (v > 0 ? v - kDeadZone : v + kDeadZone) / (1 - kDeadZone);
}

}  // namespace

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  auto impl = std::make_unique<Impl>();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot start SDL video: ") + SDL_GetError();
      return nullptr;
    }
    // One load of the GL library that is never undone: closing the last window would unload
    // the driver otherwise, leaving its allocations behind without a name for the leak checker,
    // and a next window (tests, screenshots) would load it all again.
    SDL_GL_LoadLibrary(nullptr);
  }
#ifdef __EMSCRIPTEN__
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  int width = options.width, height = options.height;
  if (width <= 0 || height <= 0) {
    // Hidden windows exist for screenshots, which are taken at the reference size.
    if (options.hidden) {
      width = 720;
      height = 1280;
    } else {
      FitToDisplay(width, height);
    }
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                 (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, flags);
  if (!impl->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) {
    error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl->window, impl->context);
#ifndef __EMSCRIPTEN__
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is not available (found " + std::to_string(epoxy_gl_version()) + ")";
    return nullptr;
  }
  // The browser paces frames itself (the page's animation frames).
  SDL_GL_SetSwapInterval(options.hidden ? 0 : 1);
#endif
  // Controllers steer and press; without the subsystem the game plays on with mouse and keys.
  // Those already plugged in arrive as added-device events at the first poll.
  impl->controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

std::vector<WindowEvent> Window::PollEvents() {
  std::vector<WindowEvent> events;
  const Vector2 scale = impl_->PointScale();
  const Vector2 size = sizePixels();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    WindowEvent w;
    if (impl_->Translate(e, scale, size, w)) events.push_back(w);
  }
  return events;
}

bool Window::Impl::Translate(const SDL_Event& e, Vector2 scale, Vector2 size, WindowEvent& w) {
  switch (e.type) {
    case SDL_QUIT:
      w.type = WindowEvent::Type::Quit;
      return true;
    case SDL_WINDOWEVENT:
      return WindowChange(e.window, w);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return MouseButton(e.button, scale, w);
    case SDL_MOUSEMOTION:
      return MouseMotion(e.motion, scale, w);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      Finger(e.tfinger, size, w);
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!KeyOf(e.key.keysym, w.key)) return false;
      w.type = e.type == SDL_KEYDOWN ? WindowEvent::Type::KeyDown : WindowEvent::Type::KeyUp;
      w.repeat = e.key.repeat != 0;
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      AddPad(e.cdevice.which);
      return false;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemovePad(e.cdevice.which);
      return false;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (!PadKeyOf(e.cbutton.button, w.key)) return false;
      w.type = e.type == SDL_CONTROLLERBUTTONDOWN ? WindowEvent::Type::KeyDown : WindowEvent::Type::KeyUp;
      return true;
    case SDL_CONTROLLERAXISMOTION:
      return e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX && PadTilt(e.caxis.value, w);
    default:
      return false;
  }
}

bool Window::Impl::WindowChange(const SDL_WindowEvent& e, WindowEvent& w) const {
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      w.type = WindowEvent::Type::Resized;
      w.size = DrawableSize();
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: w.type = WindowEvent::Type::FocusGained; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: w.type = WindowEvent::Type::FocusLost; return true;
    case SDL_WINDOWEVENT_MINIMIZED: w.type = WindowEvent::Type::Minimized; return true;
    case SDL_WINDOWEVENT_RESTORED: w.type = WindowEvent::Type::Restored; return true;
#ifdef __EMSCRIPTEN__
    // A hidden page (another tab, a locked phone) is the browser's minimised window.
    case SDL_WINDOWEVENT_HIDDEN: w.type = WindowEvent::Type::Minimized; return true;
    case SDL_WINDOWEVENT_SHOWN: w.type = WindowEvent::Type::Restored; return true;
#endif
    default: return false;
  }
}

// SDL also turns touches into mouse events; the finger events carry them already.
bool Window::Impl::MouseButton(const SDL_MouseButtonEvent& e, Vector2 scale, WindowEvent& w) {
  if (e.which == SDL_TOUCH_MOUSEID) return false;
  w.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Type::MouseDown : WindowEvent::Type::MouseUp;
  w.button = e.button;
  w.position = {static_cast<float>(e.x) * scale.x, static_cast<float>(e.y) * scale.y};
  return true;
}

bool Window::Impl::MouseMotion(const SDL_MouseMotionEvent& e, Vector2 scale, WindowEvent& w) {
  if (e.which == SDL_TOUCH_MOUSEID) return false;
  w.type = WindowEvent::Type::MouseMove;
  w.position = {static_cast<float>(e.x) * scale.x, static_cast<float>(e.y) * scale.y};
  return true;
}

void Window::Impl::Finger(const SDL_TouchFingerEvent& e, Vector2 size, WindowEvent& w) {
  w.type = e.type == SDL_FINGERDOWN ? WindowEvent::Type::FingerDown
           : e.type == SDL_FINGERUP ? WindowEvent::Type::FingerUp
                                    : WindowEvent::Type::FingerMove;
  w.fingerId = static_cast<int64_t>(e.fingerId);
  // Finger positions come normalised to the window.
  w.position = {e.x * size.x, e.y * size.y};
}

void Window::Impl::AddPad(int deviceIndex) {
  if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) pads.push_back(pad);
}

void Window::Impl::RemovePad(SDL_JoystickID which) {
  for (auto it = pads.begin(); it != pads.end(); ++it)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == which) {
      SDL_GameControllerClose(*it);
      pads.erase(it);
      break;
    }
}

// Only a change of the tilt past the dead zone is news (sticks report every jitter).
bool Window::Impl::PadTilt(Sint16 value, WindowEvent& w) {
  const float tilt = StickTilt(value);
  if (std::fabs(tilt - padAxis) < 0.05f && (tilt == 0) == (padAxis == 0)) return false;
  padAxis = tilt;
  w.type = WindowEvent::Type::PadAxis;
  w.axis = tilt;
  return true;
}

Vector2 Window::sizePixels() const { return impl_->DrawableSize(); }

void Window::Present() { SDL_GL_SwapWindow(impl_->window); }

bool Window::canRumble() const {
  for (SDL_GameController* pad : impl_->pads)
    if (SDL_GameControllerHasRumble(pad)) return true;
  return false;
}

void Window::ToggleFullscreen() {
  const bool on = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(impl_->window, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::SetSize(int width, int height) { SDL_SetWindowSize(impl_->window, width, height); }

std::string Window::videoDriver() const {
  const char* name = SDL_GetCurrentVideoDriver();
  return name ? name : "";
}

bool Window::SaveScreenshot(const std::string& pngPath, std::string& error) {
  Vector2 size = sizePixels();
  int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  if (w <= 0 || h <= 0) {
    error = "the window has no pixels to save";
    return false;
  }
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run bottom-up; a PNG's run top-down. Alpha is forced opaque: the framebuffer's
  // alpha is whatever blending left there.
  std::vector<unsigned char> flipped(pixels.size());
  size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) std::memcpy(&flipped[y * row], &pixels[(h - 1 - y) * row], row);
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  if (!stbi_write_png(pngPath.c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
    error = pngPath + ": cannot write the screenshot";
    return false;
  }
  return true;
}

}  // namespace td
