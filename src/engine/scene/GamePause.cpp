/*
 * Starts a pause only when the handler allows it, but ends one even without a handler.
 */
#include "engine/scene/GamePause.h"

namespace td {

PauseHandler* GamePause::handler() const { return dynamic_cast<PauseHandler*>(handler_.get()); }

bool GamePause::Pause() {
  if (paused_) return true;
  PauseHandler* h = handler();
  if (!h || !h->CanPause()) return false;
  // Set first, so ShowPaused sees paused() as true.
  paused_ = true;
  h->ShowPaused(true);
  return true;
}

void GamePause::Resume() {
  if (!paused_) return;
  paused_ = false;
  if (PauseHandler* h = handler()) h->ShowPaused(false);
}

}  // namespace td
