#include "crowd/GateArithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "crowd/CheckZone.h"

namespace td::gate {

namespace {

// Removal runs over the crowd origin's children by position while the index p, as a float, is
// at most `divide` + 1; positions 0 and 1 hold the label and the leader, so the members at 2 ..
// floor(divide + 1) go.
Outcome Divide(int value, int troops) {
  const float t = static_cast<float>(troops);
  const float v = static_cast<float>(value);
  Outcome o;
  o.figure = t / v * (v - 1.0f);
  // A negative operand (only an authored gate can hold one) makes the quotient positive and
  // would empty the crowd without a failure: it changes nothing, like the other operands below 1.
  if (value < 0) return o;
  if (troops >= value) {
    if (o.figure + 1.0f < 0.0f) return o;
    const float last = std::floor(o.figure + 1.0f);  // NaN for 0 / 0: nothing goes
    if (!(last >= 2.0f)) return o;
    o.removed = last >= static_cast<float>(troops + 1) ? troops : static_cast<int>(last) - 1;
  } else if (t > 1.0f && t - 2.0f > 0.0f) {
    // Fewer members than the operand: keep the four newest.
    o.removed = std::max(0, troops - 4);
  }
  return o;
}

}  // namespace

Outcome Apply(int event, int value, int troops) {
  Outcome o;
  switch (event) {
    case kAdd:
      o.added = std::max(0, value);
      break;
    case kMultiply: {
      // 32-bit arithmetic that wraps rather than overflowing into undefined behaviour.
      const int n = static_cast<int>(static_cast<uint32_t>(troops) * (static_cast<uint32_t>(value) - 1u));
      o.figure = static_cast<float>(n);
      // A factor below 1 gives n <= 0, unless a very negative one wraps the product round to a
      // positive count: such a gate does nothing, as every operand below 1 does.
      if (value >= 1) o.added = std::max(0, n);
      break;
    }
    case kDivide:
      return Divide(value, troops);
    case kSubtract: {
      // Keeps at least one member.
      const int r = troops > value ? value : troops - 1;
      o.removed = std::clamp(r, 0, troops);
      break;
    }
    default:
      break;
  }
  return o;
}

}  // namespace td::gate
