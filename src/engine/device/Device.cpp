/*
 * Passes vibrations on and answers whether a network is there, taking the forced answer first,
 * then the pinned one, then a lookup that is cached.
 */
#include "engine/device/Device.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace td {

void Device::Vibrate(int ms) {
  vibrations_.push_back(ms);
  if (rumble_) rumble_(ms);
}

bool Device::isReachable() const {
  if (forced_) return *forced_;
  if (pinned_) return *pinned_;
  // The game may ask every frame; the interface list changes on a human time scale.
  const auto now = std::chrono::steady_clock::now();
  if (!cached_ || now - cachedAt_ > std::chrono::seconds(1)) {
    cached_ = ask_ ? ask_() : AnyNonLoopbackInterfaceUp();
    cachedAt_ = now;
  }
  return *cached_;
}

bool Device::PinReachability() {
  // Without this reset isReachable would hand back the old pin instead of looking again.
  pinned_.reset();
  pinned_ = isReachable();
  return *pinned_;
}

bool AnyNonLoopbackInterfaceUp() {
  ifaddrs* list = nullptr;
  // On failure no list was allocated, so there is nothing to free.
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next)
    up = (a->ifa_flags & IFF_UP) && !(a->ifa_flags & IFF_LOOPBACK);
  freeifaddrs(list);
  return up;
}

}  // namespace td
