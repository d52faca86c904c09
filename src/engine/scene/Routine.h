#pragma once
// Timed routines: C++20 coroutines that belong to a component.
//
//   Routine Player::CountRefresh() {
//     co_await WaitSeconds(0.1f);   // scaled game time; never elapses at time scale 0
//     ...
//     co_await NextFrame();         // the routine step of the next frame
//     co_await EndOfFrame();        // after rendering, before destruction, this frame
//   }
//   StartRoutine(CountRefresh());   // runs at once up to its first wait
//
// A routine ends when its body returns, or when its component's object is destroyed or
// deactivated; it is then never resumed again.

#include <coroutine>
#include <cstddef>
#include <exception>
#include <cstdint>
#include <list>
#include <utility>

#include "engine/scene/Ref.h"

namespace td {

enum class WaitKind : uint8_t { None,
                                Seconds,
                                NextFrame,
                                EndOfFrame };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    float seconds = 0;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

namespace detail {
template <WaitKind Kind>
struct WaitAwaiter {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = Kind;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `seconds` of scaled game time.
inline detail::WaitAwaiter<WaitKind::Seconds> WaitSeconds(float seconds) { return {seconds}; }
// Waits until the routine step of the next frame.
inline detail::WaitAwaiter<WaitKind::NextFrame> NextFrame() { return {}; }
// Waits until the end of the current frame (after rendering, before destruction).
inline detail::WaitAwaiter<WaitKind::EndOfFrame> EndOfFrame() { return {}; }

class Component;
class Time;

// The world's routines, in the order they were started.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  void Start(Component& owner, Routine routine);
  // Frame step 6: waits in seconds that have elapsed, and next-frame waits.
  void ResumeTimed();
  // Frame step 10: end-of-frame waits.
  void ResumeEndOfFrame();
  // Ends every routine whose owner's object no longer runs (destroyed or inactive).
  void EndRoutinesOf(const GameObject& object);
  void EndRoutinesOfInactive();
  size_t count() const { return entries_.size(); }

 private:
  struct Entry {
    Routine::Handle handle;
    Component* owner;
    ObjectId ownerId;
    uint64_t serial;         // start order; entries started during a pass wait for the next one
    double waitStart = 0;    // scaled time at which the current wait began
    uint64_t waitFrame = 0;  // frame in which the current wait began
    bool running = false;
    bool ended = false;
  };
  using Iterator = std::list<Entry>::iterator;

 public:
  using Handle = Routine::Handle;

 private:
  void Resume(Iterator it);
  void Finish(Iterator it);
  // Ended once: its owner's object owns one routine fewer.
  static void MarkEnded(Entry& e);
  static void End(Entry& e);
  bool Due(const Entry& e, WaitKind kind) const;
  void ResumeDue(WaitKind a, WaitKind b);

  const Time& time_;
  std::list<Entry> entries_;
  uint64_t nextSerial_ = 1;
};

}  // namespace td
