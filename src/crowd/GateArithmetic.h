#pragma once
// What a gate does to the crowd's size, as plain arithmetic: the leader applies it (Player) and
// the bot reckons with it when it picks a gate (Autoplay), so the two cannot disagree.

namespace td::gate {

// A gate's effect on a crowd of `troops` members, the count the leader took on entering it.
struct Outcome {
  int added = 0;    // members placed
  int removed = 0;  // members removed, oldest first
  // What the leader keeps of it: `multiply` (the members a multiplication adds, as computed,
  // wrapped in 32 bits) or `divide` (count / operand x (operand - 1), in single precision).
  float figure = 0;
};

// `event` is a gate code (crowd/CheckZone.h); any other code changes nothing.
Outcome Apply(int event, int value, int troops);

// The troop count the gate leaves.
inline int After(int event, int value, int troops) {
  const Outcome o = Apply(event, value, troops);
  return troops + o.added - o.removed;
}

}  // namespace td::gate
