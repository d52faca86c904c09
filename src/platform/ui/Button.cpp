/*
 * Runs the operation only when clickable and its target resolves.
 */
#include "platform/ui/Button.h"

namespace td {

void Button::Press() {
  if (!clickable() || !operation_) return;
  if (Component* target = target_.get()) operation_(*target);
}

}  // namespace td
