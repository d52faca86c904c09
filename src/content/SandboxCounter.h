#pragma once
// Sandbox: counts the contacts its object's trigger receives and writes the count on a label.

#include <string>

#include "engine/scene/World.h"

namespace td {

class TextMesh;

class SandboxCounter : public Behaviour<SandboxCounter> {
 public:
  TD_COMPONENT(SandboxCounter)
  std::string caption;
  Ref<TextMesh> label;
  int count = 0;

  void Start() override { Show(); }
  void OnTriggerEnter(Collider& other) override;

 private:
  void Show();
};

}  // namespace td
