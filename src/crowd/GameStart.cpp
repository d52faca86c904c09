#include "crowd/GameStart.h"

#include "crowd/Move.h"

namespace td {

namespace {
constexpr float kStartDragSquared = 4900;  // 70 pixels, in any direction
}  // namespace

void GameStart::Awake() {
  if (StartPanel) StartPanel->SetActive(true);
  if (GameObject* origin = world().Find("/PlayerOrigin")) move = origin->GetComponent<Move>();
  if (move) move->SetEnabled(false);
}

// A panel over the start screen (the gift, its connection request) hides it: no run starts
// under a panel.
bool GameStart::StartScreenShown() const { return !StartPanel || StartPanel->activeInHierarchy(); }

void GameStart::Update() {
  if (!isConnected || !StartScreenShown()) return;
  const Input& input = Input::Of(world());
  if (input.touchCount() > 0) {
    touch = input.GetTouch(0);
    if (touch.phase == TouchPhase::Began) {
      isDragging = true;
      startTouch = touch.position;
    } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
      Reset();
    }
  }
  swipeDelta = {};
  if (isDragging && input.touchCount() > 0) swipeDelta = input.GetTouch(0).position - startTouch;
  if (swipeDelta.sqrMagnitude() > kStartDragSquared) {
    StartRun();
    SetEnabled(false);
  }
}

void GameStart::TapToGo() {
  if (isConnected && StartScreenShown()) StartRun();
}

// Once only: after the finish or the failure has stopped the crowd, a swipe must not send it
// running on past the end.
void GameStart::StartRun() {
  if (isStarted) return;
  if (StartPanel) StartPanel->SetActive(false);
  if (move) move->SetEnabled(true);
  isStarted = true;
}

void GameStart::Reset() {
  swipeDelta = {};
  startTouch = {};
  isDragging = false;
}

}  // namespace td
