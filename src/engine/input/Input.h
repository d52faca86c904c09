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
//  - key-down queries (true in the one frame after the key went down) and held keys;
//  - steering keys (Left/Right, A/D, a pad's d-pad and left stick): while one is held and no
//    finger is down, touch 0 is a finger dragged sideways at a steady speed, so everything that
//    follows a drag follows the keys alike;
//  - Space, Enter and a pad's A press the topmost clickable button marked primary (PLAY, NEXT,
//    a panel's main button);
//  - what only the app acts on (Escape, the fullscreen key, a pad's Start, focus and
//    minimising), kept in order for the app to take before the frame.
// Positions: events come in window pixels; the game reads touch positions and movement in
// reference units of the canvas (the 720-wide layout, Canvas.h), so a drag moves the crowd
// alike at every window size.
// Leaves out:
//  - more than one finger (the game only ever reads touch 0);
//  - text input.
//
// Events may arrive any time between frames; they are queued and applied in order at the
// snapshot. A press and a release inside one frame still show the game a Began frame and an
// Ended frame: the release waits for the next snapshot.

#include <deque>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/World.h"

namespace td {

class Button;

enum class TouchPhase { Began,
                        Moved,
                        Stationary,
                        Ended,
                        Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // reference units of the canvas, origin top-left, y downwards
  Vector2 deltaPosition;  // reference units moved since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// F is the development key (an extra push at the finish); F11 toggles fullscreen (Alt+Enter
// arrives as F11); the Pad keys are a game controller's buttons.
enum class Key { F,
                 Escape,
                 Left,
                 Right,
                 A,
                 D,
                 Space,
                 Enter,
                 F11,
                 PadLeft,
                 PadRight,
                 PadA,
                 PadStart,
                 Count };

// "escape", "left", "pad-a" ...: the names scripts and replay files use.
const char* KeyName(Key key);
// Case does not matter; false for a name that is no key.
bool KeyFromName(std::string_view name, Key& key);

// A steering key held down drags touch 0 sideways at this speed: a steady drag that crosses the
// road in about a second. [reference units a second]
inline constexpr float kKeySteerSpeed = 540;
// Where such a drag starts, inside the band that holds no button. [reference units]
inline constexpr Vector2 kKeySteerAnchor{360, 400};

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
  enum class Type { Down,
                    Move,
                    Up,
                    Cancel,
                    Key,
                    WindowSize,
                    KeyUp,
                    Focus,
                    Minimize,
                    PadAxis };
  Type type = Type::Down;
  // Pointer position or window size, in window pixels; Focus and Minimize: x is 1 for gained
  // or minimised, 0 for lost or restored; PadAxis: x is the stick's sideways tilt, -1 to 1.
  Vector2 value;
  Key key = Key::F;  // Key (down) and KeyUp
};

// What the app acts on before a frame, in the order it came.
struct AppSignal {
  enum class Type { Key,
                    Focus,
                    Minimize };
  Type type = Type::Key;
  Key key = Key::F;  // Key: Escape, F11 or PadStart went down
  bool on = false;   // Focus: gained; Minimize: minimised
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
  void KeyUp(Key key);
  // A game controller's left stick, sideways. [Limit: -1..1]
  void SetPadAxis(float x);
  void SetFocus(bool focused);
  void SetMinimized(bool minimized);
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
  bool GetKey(Key key) const { return keysHeld_[static_cast<int>(key)]; }
  // Window pixels to reference units of the canvas at the current window size, and back.
  Vector2 ToReference(Vector2 windowPixels) const;
  Vector2 ToWindow(Vector2 reference) const;
  // The world's input, or an empty one when the world has none (pure-logic tests).
  static const Input& Of(World& world);

  // Buttons pressed through the pointer since the input was made (the scenario runner's tap
  // reads it to learn whether its press landed).
  int buttonPresses() const { return buttonPresses_; }
  // The button a finger holds down now (its pressed look), or nullptr.
  Button* pressedButton() const;
  // Escape, F11 and Start presses, focus and minimising since the last call, in order.
  std::vector<AppSignal> TakeAppSignals() { return std::exchange(appSignals_, {}); }

  void InputSnapshot(World& world) override;
  // Held frames: presses go to the cover; the game sees nothing until it runs again.
  void HeldFrame(World& world, float unscaledDt) override;

 private:
  enum class EventType { Down,
                         Move,
                         Up,
                         Cancel };
  struct Event {
    EventType type;
    Vector2 position;
  };
  struct KeyEvent {
    Key key;
    bool down;
  };
  // Keys: a steering key's drag. Swallowed: a press outside every button while the game is held
  // by the pause; it reaches nothing until it is released.
  enum class Owner { None,
                     Game,
                     Button,
                     Cover,
                     Keys,
                     Swallowed };

  // Applies one event; false when it must wait for the next snapshot. `gameRuns`: false in a
  // frame held by the pause, when a press reaches buttons only.
  bool Apply(World& world, const Event& event, bool gameRuns = true);
  // The keys that went down or up since the last frame; presses the primary button on Space,
  // Enter and a pad's A.
  void ApplyKeys(World& world);
  // Touch 0 from the steering keys, when no finger holds it.
  void SteerByKeys(World& world);
  float SteerAxis() const;
  void Heard(InputEvent::Type type, Vector2 value, Key key = Key::F) {
    if (listener_) listener_({type, value, key});
  }

  std::function<void(const InputEvent&)> listener_;
  std::deque<Event> events_;
  std::vector<KeyEvent> pendingKeys_;
  std::vector<AppSignal> appSignals_;
  bool keysDown_[static_cast<int>(Key::Count)] = {};
  bool keysHeld_[static_cast<int>(Key::Count)] = {};
  float padAxis_ = 0;
  bool heldLastFrame_ = false;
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
