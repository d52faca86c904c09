#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/ui/HitTest.h"

namespace td {

namespace {

constexpr const char* kKeyNames[] = {"f", "escape", "left", "right", "a", "d", "space",
                                     "enter", "f11", "pad-left", "pad-right", "pad-a", "pad-start"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count));

// What only the app acts on, never the game: these never reach the key queries.
bool AppKey(Key key) { return key == Key::Escape || key == Key::F11 || key == Key::PadStart; }
bool PressKey(Key key) { return key == Key::Space || key == Key::Enter || key == Key::PadA; }

}  // namespace

const char* KeyName(Key key) { return kKeyNames[static_cast<int>(key)]; }

bool KeyFromName(std::string_view name, Key& key) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    if (lower == kKeyNames[k]) {
      key = static_cast<Key>(k);
      return true;
    }
  return false;
}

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
  events_.push_back({EventType::Cancel, {}});
}
void Input::KeyDown(Key key) {
  Heard(InputEvent::Type::Key, {}, key);
  if (AppKey(key)) appSignals_.push_back({AppSignal::Type::Key, key, true});
  pendingKeys_.push_back({key, true});
}
void Input::KeyUp(Key key) {
  Heard(InputEvent::Type::KeyUp, {}, key);
  pendingKeys_.push_back({key, false});
}
void Input::SetPadAxis(float x) {
  Heard(InputEvent::Type::PadAxis, {x, 0});
  padAxis_ = std::clamp(x, -1.0f, 1.0f);
}
void Input::SetFocus(bool focused) {
  Heard(InputEvent::Type::Focus, {focused ? 1.0f : 0.0f, 0});
  appSignals_.push_back({AppSignal::Type::Focus, Key::F, focused});
}
void Input::SetMinimized(bool minimized) {
  Heard(InputEvent::Type::Minimize, {minimized ? 1.0f : 0.0f, 0});
  appSignals_.push_back({AppSignal::Type::Minimize, Key::F, minimized});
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
    case InputEvent::Type::KeyUp: KeyUp(event.key); break;
    case InputEvent::Type::PadAxis: SetPadAxis(event.value.x); break;
    case InputEvent::Type::Focus: SetFocus(event.value.x != 0); break;
    case InputEvent::Type::Minimize: SetMinimized(event.value.x != 0); break;
    case InputEvent::Type::WindowSize: SetWindowSize(event.value); break;
  }
}

Vector2 Input::ToReference(Vector2 windowPixels) const { return ui::ScaleFor(windowSize_).ToReference(windowPixels); }
Vector2 Input::ToWindow(Vector2 reference) const { return ui::ScaleFor(windowSize_).ToWindow(reference); }

Button* Input::pressedButton() const { return owner_ == Owner::Button ? pressedButton_.get() : nullptr; }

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
  heldLastFrame_ = false;
  ApplyKeys(world);

  beganThisFrame_ = endedThisFrame_ = false;
  canceledThisFrame_ = std::exchange(cancelOnResume_, false);
  lastSnapshotPosition_ = touch_.position;
  while (!events_.empty() && Apply(world, events_.front())) events_.pop_front();
  SteerByKeys(world);

  const bool gameTouch = owner_ == Owner::Game || owner_ == Owner::Keys || endedThisFrame_ || canceledThisFrame_;
  touchCount_ = gameTouch ? 1 : 0;
  if (!gameTouch) return;
  touch_.fingerId = 0;
  touch_.deltaPosition = beganThisFrame_ ? Vector2{0, 0} : touch_.position - lastSnapshotPosition_;
  if (beganThisFrame_)
    touch_.phase = TouchPhase::Began;
  else if (endedThisFrame_)
    touch_.phase = TouchPhase::Ended;
  else if (canceledThisFrame_)
    touch_.phase = TouchPhase::Canceled;
  else if (touch_.deltaPosition.x != 0 || touch_.deltaPosition.y != 0)
    touch_.phase = TouchPhase::Moved;
  else
    touch_.phase = TouchPhase::Stationary;
}

void Input::ApplyKeys(World& world) {
  for (bool& down : keysDown_) down = false;
  for (const KeyEvent& e : pendingKeys_) {
    bool& held = keysHeld_[static_cast<int>(e.key)];
    if (!e.down) {
      held = false;
      continue;
    }
    held = true;
    if (AppKey(e.key)) continue;
    keysDown_[static_cast<int>(e.key)] = true;
    // Nothing is pressed behind a full-screen ad.
    if (PressKey(e.key) && !(cover_ && cover_->coversScreen()))
      if (Button* primary = ui::PrimaryButton(world)) {
        ++buttonPresses_;
        primary->Press();
      }
  }
  pendingKeys_.clear();
}

float Input::SteerAxis() const {
  auto held = [this](Key k) { return keysHeld_[static_cast<int>(k)] ? 1.0f : 0.0f; };
  const float keys = held(Key::Right) + held(Key::D) + held(Key::PadRight) - held(Key::Left) - held(Key::A) - held(Key::PadLeft);
  return std::clamp(keys + padAxis_, -1.0f, 1.0f);
}

void Input::SteerByKeys(World& world) {
  const float axis = SteerAxis();
  if (owner_ == Owner::Keys) {
    if (axis == 0) {
      endedThisFrame_ = true;
      owner_ = Owner::None;
      return;
    }
    touch_.position.x += axis * kKeySteerSpeed * world.time().unscaledDeltaTime();
    return;
  }
  // A finger (or a touch that ended this frame) comes first.
  if (axis == 0 || owner_ != Owner::None || endedThisFrame_ || canceledThisFrame_) return;
  owner_ = Owner::Keys;
  beganThisFrame_ = true;
  touch_.position = kKeySteerAnchor;
}

void Input::HeldFrame(World& world, float) {
  // As the hold begins the game's touch is taken away and a half-pressed button let go, as a
  // phone does when another screen takes over.
  if (!std::exchange(heldLastFrame_, true)) {
    if (owner_ == Owner::Game || owner_ == Owner::Keys) cancelOnResume_ = true;
    if (owner_ != Owner::Cover) {
      owner_ = Owner::None;
      pressedButton_ = nullptr;
    }
  }
  beganThisFrame_ = endedThisFrame_ = canceledThisFrame_ = false;
  const bool covered = cover_ && cover_->coversScreen();
  if (!covered) {
    // Held by the pause: its panel's buttons (and the keys that press them) work, nothing else.
    ApplyKeys(world);
    for (bool& down : keysDown_) down = false;
    while (!events_.empty()) {
      Apply(world, events_.front(), false);
      events_.pop_front();
    }
    return;
  }
  // Held keys follow their releases; no press reaches the game behind the cover.
  for (const KeyEvent& e : pendingKeys_)
    if (!e.down) keysHeld_[static_cast<int>(e.key)] = false;
  pendingKeys_.clear();
  // With the game's touch gone no event waits for a game frame; once the cover is down (its
  // close button was pressed) the rest waits for the game, which may hold buttons again.
  while (!events_.empty() && cover_ && cover_->coversScreen()) {
    Apply(world, events_.front());
    events_.pop_front();
  }
}

bool Input::Apply(World& world, const Event& event, bool gameRuns) {
  switch (event.type) {
    case EventType::Down:
      if (owner_ == Owner::Keys) {
        // A finger takes over from the keys: their drag ends first.
        endedThisFrame_ = true;
        owner_ = Owner::None;
        return false;
      }
      if (owner_ != Owner::None) return true;  // a second press without a release: keep the first
      // The game must see this frame's Ended before a new Began.
      if (endedThisFrame_ || canceledThisFrame_) return false;
      if (cover_ && cover_->coversScreen()) {
        owner_ = Owner::Cover;
      } else if (Button* button = ui::HitTest(world, event.position, windowSize_)) {
        owner_ = Owner::Button;
        pressedButton_ = button;
      } else if (!gameRuns) {
        owner_ = Owner::Swallowed;
      } else {
        owner_ = Owner::Game;
        beganThisFrame_ = true;
        touch_.position = ToReference(event.position);
      }
      return true;
    case EventType::Move:
      if (owner_ == Owner::Game) touch_.position = ToReference(event.position);
      return true;
    case EventType::Up:
      if (owner_ == Owner::Game) {
        if (beganThisFrame_) return false;  // let the game see the Began frame first
        touch_.position = ToReference(event.position);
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
      } else if (owner_ == Owner::Keys) {
        return true;  // a release without its press (the keys hold touch 0)
      }
      owner_ = Owner::None;
      return true;
    case EventType::Cancel:
      if (owner_ == Owner::Keys) return true;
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
