#pragma once
// A button: its object's rectangle (RectTransform.h) pressed by a finger calls a bound public
// operation of a component. The target is held weakly: once its object is gone, a press does
// nothing. The button draws nothing itself; an Image on the same object gives it its look.

#include <functional>

#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"

namespace td {

class Button;

// Hears every press that reaches a button's operation (the click a player hears). Offered as a
// world service, at most one; told before the operation runs, which may load another scene.
class ButtonListener {
 public:
  virtual ~ButtonListener() = default;
  virtual void ButtonPressed(Button& button) = 0;
};

class Button : public Behaviour<Button> {
 public:
  TD_COMPONENT(Button)
  bool interactable = true;
  // The screen's main button (PLAY, NEXT, a panel's OK): Space, Enter and a pad's A press the
  // topmost clickable one.
  bool primary = false;

  template <class T>
  void Bind(T& target, void (T::*operation)()) {
    target_ = Ref<Component>(static_cast<Component&>(target));
    operation_ = [operation](Component& c) { (static_cast<T&>(c).*operation)(); };
  }
  // Active in the hierarchy, enabled and interactable.
  bool clickable() const { return interactable && isActiveAndEnabled(); }
  // Calls the bound operation while the button is clickable and its target exists.
  void Press();

 private:
  Ref<Component> target_;
  std::function<void(Component&)> operation_;
};

namespace ui {

// The topmost clickable button whose rectangle holds the point (window pixels, y down), or
// nullptr; "topmost" is the one drawn last (hierarchy order under the canvas).
Button* HitTest(World& world, Vector2 windowPixels, Vector2 windowSizePixels);

// The topmost clickable button marked primary, or nullptr.
Button* PrimaryButton(World& world);

// The object's rectangle in window pixels (its parents' layout included). An object outside
// the canvas gets an empty rectangle at the origin.
Rect RectOf(World& world, GameObject& object, Vector2 windowSizePixels);

}  // namespace ui
}  // namespace td
