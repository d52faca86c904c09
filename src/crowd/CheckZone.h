#pragma once
// A gate: a trigger volume with an event code and an operand, labelled "+10", "x2", "/3", "-5".
// The leader applies the codes (Player, with crowd/GateArithmetic.h).

#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

namespace td {

namespace gate {
// The codes of a gate's Event. The level table's operations become 1 to 4; the fall markers of
// a gap's piece carry 5 and 6.
enum Event : int { kAdd = 1,
                   kMultiply = 2,
                   kDivide = 3,
                   kSubtract = 4,
                   kFallStart = 5,
                   kFallEnd = 6 };
// Addition and multiplication grow the crowd: their gates invite, the others warn.
inline bool Gains(int event) { return event == kAdd || event == kMultiply; }
}  // namespace gate

class CheckZone : public Behaviour<CheckZone> {
 public:
  TD_COMPONENT(CheckZone)

  int Event = gate::kAdd;
  int Value = 0;
  Ref<TextMesh> Text;  // the label on the gate's first child

  // The track generator writes Event and Value into the fresh clone before this runs.
  void Start() override;

  static std::string Label(int event, int value);
};

}  // namespace td
