#pragma once
// GamePause: the player's pause. While it is on, the game is held exactly as a full-screen ad
// holds it (World.h, "A held frame"): no game time, physics, routines or loads; the pause
// panel's buttons still work. The panel belongs to the level scene: a component there offers
// itself as the handler, says whether a run is under way to be paused, and shows or hides its
// panel when told. Without a handler (the boot scene, the sandbox) nothing can be paused.

#include <utility>

#include "engine/scene/Ref.h"
#include "engine/scene/World.h"

namespace td {

class PauseHandler {
 public:
  virtual ~PauseHandler() = default;
  // A run is under way that the player would want to come back to.
  virtual bool CanPause() const = 0;
  // The pause began or ended: show or hide the panel.
  virtual void ShowPaused(bool paused) = 0;
};

class GamePause final : public FrameSystem {
 public:
  // `handler` is a component that implements PauseHandler; held weakly, so a scene load drops it.
  template <class T>
  void SetHandler(T& handler) {
    handler_ = Ref<Component>(static_cast<Component&>(handler));
  }
  bool paused() const { return paused_; }
  // Pauses when a run can be paused; true when the game is paused afterwards.
  bool Pause();
  void Resume();

  // A restart from the pause panel: the next scene's handler starts its run at once. Taking it
  // clears it.
  void RequestRestart() { restart_ = true; }
  bool TakeRestart() { return std::exchange(restart_, false); }

  bool HoldsGame() const override { return paused_; }

 private:
  PauseHandler* handler() const;

  Ref<Component> handler_;
  bool paused_ = false;
  bool restart_ = false;
};

}  // namespace td
