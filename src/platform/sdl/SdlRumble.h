#pragma once
// SdlRumble: vibration as a rumble of the first connected gamepad.
//
// Implements: opening SDL's game-controller subsystem and the first controller found; a rumble
// of both motors for the asked milliseconds. A controller plugged in later is picked up at the
// next vibration.
// Leaves out: several controllers, rumble strength (the game only gives a duration).

#include <memory>

namespace td {

class SdlRumble {
 public:
  SdlRumble();
  ~SdlRumble();
  SdlRumble(const SdlRumble&) = delete;
  SdlRumble& operator=(const SdlRumble&) = delete;

  void Rumble(int ms);

 private:
  struct Controller;
  std::unique_ptr<Controller> controller_;
  bool subsystem_ = false;
};

}  // namespace td
