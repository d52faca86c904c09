/*
 * Turns a gate's event code and operand into the text shown on its first child.
 */
#include "crowd/CheckZone.h"

#include <string>

namespace td {

std::string CheckZone::Label(int event, int value) {
  // Every code other than 2, 3 and 4 gets a plus, the fall markers 5 and 6 included.
  const char* prefix = event == gate::kMultiply ? "x" : event == gate::kDivide ? "/"
                                                    : event == gate::kSubtract ? "-"
                                                                               : "+";
  return prefix + std::to_string(value);
}

void CheckZone::Start() {
  if (transform().childCount() == 0) return;
  Text = transform().GetChild(0).gameObject().GetComponent<TextMesh>();
  if (Text) Text->text = Label(Event, Value);
}

}  // namespace td
