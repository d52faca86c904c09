#pragma once
// Event: a list of handlers that a platform service calls on the main thread.
//
// A handler is a plain function, or a component's method bound through a weak reference: the
// component may be destroyed (a scene load) while the service still holds the event, and then
// its handler is skipped instead of being called on a dead object, and dropped. Components
// subscribe again with every scene they are created in, so the dead ones must not pile up.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/scene/Ref.h"

namespace td {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  void Subscribe(Handler handler) { entries_.push_back({std::move(handler), nullptr}); }
  template <class T>
  void Subscribe(T& component, void (T::*method)(Args...)) {
    Ref<T> target(component);
    entries_.push_back({[target, method](Args... args) {
                          if (T* t = target.get()) (t->*method)(args...);
                        },
                        [target] { return target.get() != nullptr; }});
  }
  void Clear() { entries_.clear(); }
  // Handlers whose component is gone do not count.
  size_t size() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.Alive(); }));
  }

  // Handlers subscribed while this runs are called from the next Invoke on.
  void Invoke(Args... args) {
    std::erase_if(entries_, [](const Entry& e) { return !e.Alive(); });
    const std::vector<Entry> entries = entries_;
    for (const Entry& e : entries) e.handler(args...);
  }

 private:
  struct Entry {
    Handler handler;
    std::function<bool()> alive;  // empty: a plain function, always called
    bool Alive() const { return !alive || alive(); }
  };
  std::vector<Entry> entries_;
};

}  // namespace td
