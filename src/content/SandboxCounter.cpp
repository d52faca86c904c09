/*
 * Raises the count on each trigger entry and rewrites the label, if there is one.
 */
#include "content/SandboxCounter.h"

#include "engine/render/TextMesh.h"

namespace td {

void SandboxCounter::OnTriggerEnter(Collider&) {
  ++count;
  Show();
}

void SandboxCounter::Show() {
  if (TextMesh* text = label.get()) text->text = caption + " " + std::to_string(count);
}

}  // namespace td
