#pragma once
// Hears the gates that act on the crowd, for whatever shows and plays them (a flash, the change
// rising from the crowd, a sound). Offered as a world service, at most one; the leader tells it
// right after the operation, in the same contact. It only listens: nothing it does reaches the
// crowd, its count or its timings.

namespace td {

class GameObject;

class GateListener {
 public:
  virtual ~GateListener() = default;
  // `gate` carries the CheckZone that acted; `event` is 1 to 4, `value` its operand.
  virtual void GateActed(GameObject& gate, int event, int value) = 0;
};

}  // namespace td
