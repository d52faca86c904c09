#pragma once
// A gate: a trigger volume with an event code and an operand, labelled "+10", "x2", "/3", "-5".
// Codes: 1 addition, 2 multiplication, 3 division, 4 subtraction, 5 fall start, 6 fall end;
// the leader applies them (Player).

#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

namespace td {

class CheckZone : public Behaviour<CheckZone> {
 public:
  TD_COMPONENT(CheckZone)

  int Event = 1;
  int Value = 0;
  Ref<TextMesh> Text;  // the label on the gate's first child

  // The track generator writes Event and Value into the fresh clone before this runs.
  void Start() override;

  static std::string Label(int event, int value);
};

}  // namespace td
