#pragma once
// Holds the crowd still behind the start screen until the start button is pressed or a finger
// is dragged more than 70 pixels.

#include "engine/input/Input.h"
#include "engine/scene/World.h"

namespace td {

class Move;

class GameStart : public Behaviour<GameStart> {
 public:
  TD_COMPONENT(GameStart)

  Ref<GameObject> StartPanel;
  Ref<Move> move;
  bool isConnected = true;  // start gestures count only while set
  bool isDragging = false;
  Vector2 startTouch;  // pixels
  Vector2 swipeDelta;  // pixels
  bool isStarted = false;
  Touch touch{};

  void Awake() override;
  void Update() override;
  void TapToGo();
  // What the authoring tools do when they reset the component; never called during play.
  void Reset();

 private:
  bool StartScreenShown() const;
  void StartRun();
};

}  // namespace td
