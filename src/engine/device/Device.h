#pragma once
// Device: vibration and network reachability.
//
// Implements:
//  - Vibrate(ms): always recorded (scenarios and tests read the list), and handed to a rumble
//    backend when one is installed (a connected gamepad in window mode); whether anything
//    could feel it (the settings hide the vibration button where nothing can);
//  - reachability: any network interface up that is not a loopback (or what the system source
//    installed with SetSystemReachability answers: the browser's online state), looked up at
//    most once a second; SetReachable forces an answer (--offline, the scenario runner's
//    network command);
//  - PinReachability: one answer for a whole frame, so every question inside it agrees (and a
//    recording writes down the one answer the frame saw).
// Leaves out:
//  - telling a mobile network from a local one (the game only asks "none, or any").

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace td {

class Device {
 public:
  using Rumble = std::function<void(int ms)>;

  // [Limit: ms >= 0] milliseconds of vibration
  void Vibrate(int ms);
  const std::vector<int>& vibrations() const { return vibrations_; }
  void SetRumble(Rumble rumble) { rumble_ = std::move(rumble); }
  // Whether anything would feel a vibration now (a phone, a controller that rumbles); without
  // an answer installed, nothing can.
  void SetCanVibrate(std::function<bool()> can) { canVibrate_ = std::move(can); }
  bool canVibrate() const { return canVibrate_ && canVibrate_(); }

  bool isReachable() const;
  // Where the system's answer comes from; empty: the network interfaces.
  void SetSystemReachability(std::function<bool()> ask) {
    ask_ = std::move(ask);
    cached_.reset();
  }
  // nullopt: ask the system again.
  void SetReachable(std::optional<bool> forced) { forced_ = forced; }
  std::optional<bool> forcedReachability() const { return forced_; }
  // Asks the system (or the forced answer) once, and answers that until the next call; a
  // forced answer set meanwhile still wins.
  bool PinReachability();

 private:
  std::vector<int> vibrations_;
  Rumble rumble_;
  std::function<bool()> canVibrate_;
  std::function<bool()> ask_;
  std::optional<bool> forced_;
  std::optional<bool> pinned_;
  mutable std::optional<bool> cached_;
  mutable std::chrono::steady_clock::time_point cachedAt_;
};

// True when some interface other than a loopback is up.
bool AnyNonLoopbackInterfaceUp();

}  // namespace td
