#include "engine/input/Input.h"

#include <utility>

#include "engine/ui/HitTest.h"

namespace td {

void Input::PointerDown(Vector2 position) {
  Heard(InputEvent::Type::Down, position);
  events_.push_back({EventType::Down, position});
}
void Input::PointerMove(Vector2 position) {
  Heard(InputEvent::Type::Move, position);
  events_.push_back({EventType::Move, position});
}
void Input::PointerUp(Vector2 position) {
  Heard(InputEvent::Type::Up, position);
  events_.push_back({EventType::Up, position});
}
void Input::PointerCancel() {
  Heard(InputEvent::Type::Cancel, {});
  events_.push_back({EventType::Cancel, touch_.position});
}
void Input::KeyDown(Key key) {
  Heard(InputEvent::Type::Key, {}, key);
  pendingKeys_.push_back(key);
}
void Input::SetWindowSize(Vector2 sizePixels) {
  Heard(InputEvent::Type::WindowSize, sizePixels);
  windowSize_ = sizePixels;
}

void Input::Post(const InputEvent& event) {
  switch (event.type) {
    case InputEvent::Type::Down: PointerDown(event.value); break;
    case InputEvent::Type::Move: PointerMove(event.value); break;
    case InputEvent::Type::Up: PointerUp(event.value); break;
    case InputEvent::Type::Cancel: PointerCancel(); break;
    case InputEvent::Type::Key: KeyDown(event.key); break;
    case InputEvent::Type::WindowSize: SetWindowSize(event.value); break;
  }
}

Touch Input::GetTouch(int index) const {
  (void)index;  // one pointer: index 0 is the only touch
  return touch_;
}

const Input& Input::Of(World& world) {
  static const Input none;
  const Input* input = world.Service<Input>();
  return input ? *input : none;
}

void Input::InputSnapshot(World& world) {
  for (bool& down : keysDown_) down = false;
  for (Key key : pendingKeys_) keysDown_[static_cast<int>(key)] = true;
  pendingKeys_.clear();

  beganThisFrame_ = endedThisFrame_ = false;
  canceledThisFrame_ = std::exchange(cancelOnResume_, false);
  lastSnapshotPosition_ = touch_.position;
  while (!events_.empty() && Apply(world, events_.front())) events_.pop_front();

  const bool gameTouch = owner_ == Owner::Game || endedThisFrame_ || canceledThisFrame_;
  touchCount_ = gameTouch ? 1 : 0;
  if (!gameTouch) return;
  touch_.fingerId = 0;
  touch_.deltaPosition = beganThisFrame_ ? Vector2{0, 0} : touch_.position - lastSnapshotPosition_;
  if (beganThisFrame_) touch_.phase = TouchPhase::Began;
  else if (endedThisFrame_) touch_.phase = TouchPhase::Ended;
  else if (canceledThisFrame_) touch_.phase = TouchPhase::Canceled;
  else if (touch_.deltaPosition.x != 0 || touch_.deltaPosition.y != 0) touch_.phase = TouchPhase::Moved;
  else touch_.phase = TouchPhase::Stationary;
}

void Input::HeldFrame(World& world, float) {
  pendingKeys_.clear();
  beganThisFrame_ = endedThisFrame_ = canceledThisFrame_ = false;
  if (owner_ == Owner::Game) cancelOnResume_ = true;
  if (owner_ != Owner::Cover) {
    owner_ = Owner::None;
    pressedButton_ = nullptr;
  }
  // With the game's touch gone no event waits for a game frame; once the cover is down (its
  // close button was pressed) the rest waits for the game, which may hold buttons again.
  while (!events_.empty() && cover_ && cover_->coversScreen()) {
    Apply(world, events_.front());
    events_.pop_front();
  }
}

bool Input::Apply(World& world, const Event& event) {
  switch (event.type) {
    case EventType::Down:
      if (owner_ != Owner::None) return true;  // a second press without a release: keep the first
      // The game must see this frame's Ended before a new Began.
      if (endedThisFrame_ || canceledThisFrame_) return false;
      if (cover_ && cover_->coversScreen()) {
        owner_ = Owner::Cover;
      } else if (Button* button = ui::HitTest(world, event.position, windowSize_)) {
        owner_ = Owner::Button;
        pressedButton_ = button;
      } else {
        owner_ = Owner::Game;
        beganThisFrame_ = true;
        touch_.position = event.position;
      }
      return true;
    case EventType::Move:
      if (owner_ == Owner::Game) touch_.position = event.position;
      return true;
    case EventType::Up:
      if (owner_ == Owner::Game) {
        if (beganThisFrame_) return false;  // let the game see the Began frame first
        touch_.position = event.position;
        endedThisFrame_ = true;
      } else if (owner_ == Owner::Button) {
        Button* over = ui::HitTest(world, event.position, windowSize_);
        if (over && over == pressedButton_.get()) {
          ++buttonPresses_;
          over->Press();
        }
        pressedButton_ = nullptr;
      } else if (owner_ == Owner::Cover && cover_) {
        cover_->PointerReleased(event.position, windowSize_);
      }
      owner_ = Owner::None;
      return true;
    case EventType::Cancel:
      if (owner_ == Owner::Game) {
        if (beganThisFrame_) return false;
        canceledThisFrame_ = true;
      }
      pressedButton_ = nullptr;
      owner_ = Owner::None;
      return true;
  }
  return true;
}

}  // namespace td
