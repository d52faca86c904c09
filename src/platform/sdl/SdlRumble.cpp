/*
 * Opens a gamepad lazily on a vibration request and keeps its handle for later ones, doing nothing
 * if the subsystem failed to start.
 */
#include "platform/sdl/SdlRumble.h"

#include <SDL.h>

namespace td {

struct SdlRumble::Controller {
  SDL_GameController* handle = nullptr;
};

SdlRumble::SdlRumble() : controller_(std::make_unique<Controller>()) {
  subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlRumble::~SdlRumble() {
  // The handle must be closed while its subsystem is still up.
  if (controller_->handle) SDL_GameControllerClose(controller_->handle);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlRumble::Rumble(int ms) {
  if (!subsystem_ || ms <= 0) return;
  // An unplugged pad leaves a non-null handle; clearing it lets the search below run in this same
  // call.
  if (controller_->handle && !SDL_GameControllerGetAttached(controller_->handle)) {
    SDL_GameControllerClose(controller_->handle);
    controller_->handle = nullptr;
  }
  if (!controller_->handle) {
    for (int i = 0; i < SDL_NumJoysticks() && !controller_->handle; ++i)
      if (SDL_IsGameController(i)) controller_->handle = SDL_GameControllerOpen(i);
  }
  if (controller_->handle) SDL_GameControllerRumble(controller_->handle, 0xFFFF, 0xFFFF, static_cast<Uint32>(ms));
}

}  // namespace td
