// What the window makes of SDL's events: the game's keys (Alt+Enter as the fullscreen key), a
// controller's buttons and stick, focus and minimising. Events are pushed into SDL's queue of a
// hidden offscreen window, as the system would deliver them.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/Window.h"

namespace td {
namespace {

std::unique_ptr<Window> Hidden() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowOptions options;
  options.hidden = true;
  options.width = 360;
  options.height = 640;
  std::string error;
  auto window = Window::Open(options, error);
  EXPECT_TRUE(window) << error;
  window->PollEvents();  // whatever opening the window queued
  return window;
}

void PushKey(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void PushWindow(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  SDL_PushEvent(&e);
}

void PushPad(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = button;
  SDL_PushEvent(&e);
}

void PushStick(Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  SDL_PushEvent(&e);
}

TEST(WindowEvents, KeysControllersFocusAndMinimisingReachTheGameAsItsOwnEvents) {
  auto window = Hidden();
  ASSERT_TRUE(window);
  PushKey(SDL_KEYDOWN, SDLK_LEFT);
  PushKey(SDL_KEYUP, SDLK_LEFT);
  PushKey(SDL_KEYDOWN, SDLK_d);
  PushKey(SDL_KEYDOWN, SDLK_RETURN);
  PushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
  PushKey(SDL_KEYDOWN, SDLK_F11);
  PushKey(SDL_KEYDOWN, SDLK_q);  // not one of the game's keys
  PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START);
  PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
  PushPad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  PushStick(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  PushStick(SDL_CONTROLLER_AXIS_LEFTX, 32700);  // jitter: no news
  PushStick(SDL_CONTROLLER_AXIS_LEFTY, 32767);  // not the steering axis
  PushStick(SDL_CONTROLLER_AXIS_LEFTX, 4000);   // inside the dead zone
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindow(SDL_WINDOWEVENT_MINIMIZED);
  PushWindow(SDL_WINDOWEVENT_RESTORED);
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);

  using T = WindowEvent::Type;
  struct Seen {
    T type;
    Key key;
  };
  const std::vector<Seen> expected = {
      {T::KeyDown, Key::Left},
      {T::KeyUp, Key::Left},
      {T::KeyDown, Key::D},
      {T::KeyDown, Key::Enter},
      {T::KeyDown, Key::F11},
      {T::KeyDown, Key::F11},
      {T::KeyDown, Key::PadStart},
      {T::KeyDown, Key::PadA},
      {T::KeyUp, Key::PadRight},
      {T::PadAxis, Key::F},
      {T::PadAxis, Key::F},
      {T::FocusLost, Key::F},
      {T::Minimized, Key::F},
      {T::Restored, Key::F},
      {T::FocusGained, Key::F},
  };
  std::vector<WindowEvent> events;
  for (const WindowEvent& ev : window->PollEvents())
    if (ev.type != T::Resized && ev.type != T::MouseMove) events.push_back(ev);
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(events[i].type, expected[i].type) << i;
    if (expected[i].type == T::KeyDown || expected[i].type == T::KeyUp) {
      EXPECT_EQ(events[i].key, expected[i].key) << i;
    }
  }
  EXPECT_FLOAT_EQ(events[9].axis, 1.0f) << "full tilt";
  EXPECT_FLOAT_EQ(events[10].axis, 0.0f) << "back inside the dead zone";
}

}  // namespace
}  // namespace td
