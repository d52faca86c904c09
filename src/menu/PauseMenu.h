#pragma once
// The pause: a button on the run's screen and a panel that resumes the run, restarts the level
// (the run starts again at once) or goes back to the start screen. The hold itself is the
// engine's (GamePause.h): Escape, the pad's Start, losing focus and minimising reach it from the
// app, the pause button from here; this component says when a run can be paused and shows the
// panel.

#include "engine/scene/GamePause.h"
#include "engine/scene/World.h"

namespace td {

class GameStart;
class MainMenu;

class PauseMenu : public Behaviour<PauseMenu>, public PauseHandler {
 public:
  TD_COMPONENT(PauseMenu)

  // Set in the scene.
  Ref<GameObject> PausePanel;
  Ref<GameObject> PauseButton;
  Ref<GameStart> gstart;
  Ref<MainMenu> menu;

  void Awake() override;
  void Start() override;
  void Update() override;

  // The buttons.
  void Pause();
  void Resume();
  void RestartLevel();
  void BackToStart();

  bool CanPause() const override;
  void ShowPaused(bool paused) override;

 private:
  GamePause* pause() const { return world().Service<GamePause>(); }
};

}  // namespace td
