/*
 * A press must pass every check before the listener hears it and the operation runs.
 */
#include "engine/ui/Button.h"

namespace td {

void Button::Press() {
  if (!clickable() || !operation_) return;
  Component* target = target_.get();
  if (!target) return;
  if (ButtonListener* listener = world().Service<ButtonListener>()) listener->ButtonPressed(*this);
  operation_(*target);
}

}  // namespace td
