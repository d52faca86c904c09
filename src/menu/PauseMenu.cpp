/*
 * Turns button presses into calls on the world's GamePause service, and registers itself as the
 * handler that tells the service whether a run can be paused and shows the panel. A level restart
 * spans two lives of this component: RestartLevel leaves a request in the service, and a later
 * Start takes it and begins the run.
 */
#include "menu/PauseMenu.h"

#include "crowd/GameStart.h"
#include "crowd/Move.h"
#include "menu/MainMenu.h"

namespace td {

void PauseMenu::Awake() {
  if (PausePanel) PausePanel->SetActive(false);
  if (PauseButton) PauseButton->SetActive(false);
  if (GamePause* p = pause()) p->SetHandler(*this);
}

void PauseMenu::Start() {
  GamePause* p = pause();
  if (p && p->TakeRestart() && gstart) gstart->TapToGo();
}

// The button shows while the crowd runs; the run-end panels have their own ways on.
void PauseMenu::Update() {
  if (!PauseButton) return;
  const Move* move = gstart ? gstart->move.get() : nullptr;
  const bool running = gstart && gstart->isStarted && move && move->enabled();
  if (PauseButton->activeSelf() != running) PauseButton->SetActive(running);
}

void PauseMenu::Pause() {
  if (GamePause* p = pause()) p->Pause();
}

void PauseMenu::Resume() {
  if (GamePause* p = pause()) p->Resume();
}

void PauseMenu::RestartLevel() {
  GamePause* p = pause();
  // Once a scene load is pending, further presses do nothing, so a double tap cannot leave a
  // second request.
  if (!p || !menu || world().sceneLoadPending()) return;
  p->Resume();
  p->RequestRestart();
  menu->Restart();
}

void PauseMenu::BackToStart() {
  GamePause* p = pause();
  if (!p || !menu || world().sceneLoadPending()) return;
  p->Resume();
  menu->Restart();
}

bool PauseMenu::CanPause() const { return gstart && gstart->isStarted; }

void PauseMenu::ShowPaused(bool paused) {
  if (PausePanel) PausePanel->SetActive(paused);
}

}  // namespace td
