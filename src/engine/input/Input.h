#pragma once
// Input: the touch list and the keys the game reads, snapshotted once per frame (step 4).
//
// Implements:
//  - touch 0 from one pointer (the left mouse button or the first finger in window mode, the
//    scenario runner in headless mode); phases Began, Moved, Stationary, Ended, Canceled;
//    position and per-frame movement in window pixels, y growing downwards (as the window
//    reports it, not upwards as phones do);
//  - a press that lands on an active, enabled canvas button belongs to that button: it never
//    enters the touch list, and the button is pressed when the pointer is released over the
//    same button, as a finger would;
//  - a screen cover (a full-screen ad) takes every press while it is up; while it holds the
//    game (held frames), the game's own touch is cancelled and a button half-pressed before it
//    came up is let go, as a phone does when another screen takes over;
//  - key-down queries: true in the one frame after the key went down.
// Leaves out:
//  - more than one finger (the game only ever reads touch 0);
//  - held-key queries and text input.
//
// Events may arrive any time between frames; they are queued and applied in order at the
// snapshot. A press and a release inside one frame still show the game a Began frame and an
// Ended frame: the release waits for the next snapshot.

#include <deque>
#include <functional>
#include <vector>

#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/World.h"

namespace td {

class Button;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // window pixels, origin top-left, y downwards
  Vector2 deltaPosition;  // window pixels moved since the last frame
  TouchPhase phase = TouchPhase::Began;
};

enum class Key { F, Escape, Count };

// Something drawn over the whole screen that takes the pointer while it is up (the ad overlay).
class ScreenCover {
 public:
  virtual ~ScreenCover() = default;
  virtual bool coversScreen() const = 0;
  // A release at `position` (window pixels) while covered.
  virtual void PointerReleased(Vector2 position, Vector2 windowSize) = 0;
};

// One thing that reached the input from outside, as it came (a recording writes these down
// and a replay posts them again).
struct InputEvent {
  enum class Type { Down, Move, Up, Cancel, Key, WindowSize };
  Type type = Type::Down;
  Vector2 value;  // pointer position or window size, in window pixels
  Key key = Key::F;
};

class Input final : public FrameSystem {
 public:
  // ---- events, in window pixels; from the window or a script ----
  void PointerDown(Vector2 position);
  void PointerMove(Vector2 position);
  void PointerUp(Vector2 position);
  // The system took the pointer away (focus lost, window closed mid-drag).
  void PointerCancel();
  void KeyDown(Key key);
  void SetWindowSize(Vector2 sizePixels);
  Vector2 windowSize() const { return windowSize_; }
  void SetScreenCover(ScreenCover* cover) { cover_ = cover; }
  // Every event above, in order, as it arrives (a recording listens here).
  void SetListener(std::function<void(const InputEvent&)> listener) { listener_ = std::move(listener); }
  // Posts an event as its own call above would (a replay plays them back here).
  void Post(const InputEvent& event);

  // ---- what the game reads ----
  int touchCount() const { return touchCount_; }
  // [Limit: 0 <= index < touchCount()]
  Touch GetTouch(int index) const;
  bool GetKeyDown(Key key) const { return keysDown_[static_cast<int>(key)]; }
  // The world's input, or an empty one when the world has none (pure-logic tests).
  static const Input& Of(World& world);

  // Buttons pressed through the pointer since the input was made (the scenario runner's tap
  // reads it to learn whether its press landed).
  int buttonPresses() const { return buttonPresses_; }

  void InputSnapshot(World& world) override;
  // Held frames: presses go to the cover; the game sees nothing until it runs again.
  void HeldFrame(World& world, float unscaledDt) override;

 private:
  enum class EventType { Down, Move, Up, Cancel };
  struct Event {
    EventType type;
    Vector2 position;
  };
  enum class Owner { None, Game, Button, Cover };

  // Applies one event; false when it must wait for the next snapshot.
  bool Apply(World& world, const Event& event);

  void Heard(InputEvent::Type type, Vector2 value, Key key = Key::F) {
    if (listener_) listener_({type, value, key});
  }

  std::function<void(const InputEvent&)> listener_;
  std::deque<Event> events_;
  std::vector<Key> pendingKeys_;
  bool keysDown_[static_cast<int>(Key::Count)] = {};
  Vector2 windowSize_{720, 1280};
  ScreenCover* cover_ = nullptr;

  Owner owner_ = Owner::None;
  Ref<Button> pressedButton_;
  Touch touch_;
  int touchCount_ = 0;
  bool beganThisFrame_ = false;
  bool endedThisFrame_ = false;
  bool canceledThisFrame_ = false;
  bool cancelOnResume_ = false;  // the game's touch was taken away during held frames
  Vector2 lastSnapshotPosition_;
  int buttonPresses_ = 0;
};

}  // namespace td
