#include "engine/scene/Routine.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

namespace td {

namespace {
// Frame times are sums of float steps; a wait of 0.1 s must end after six 1/60 s frames, not
// seven because the sum came out a hair short.
constexpr double kWaitTolerance = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : entries_)
    if (e.handle) e.handle.destroy();
}

void RoutineScheduler::Start(Component& owner, Routine routine) {
  Routine::Handle handle = routine.release();
  if (!handle) return;
  GameObject& object = owner.gameObject();
  // A routine belongs to a running object: one started on an inactive or template object
  // would never be ended by its object, so it does not start.
  if (object.isTemplate() || !object.activeInHierarchy()) {
    handle.destroy();
    return;
  }
  entries_.push_back(Entry{handle, &owner, object.id(), nextSerial_++});
  ++object.routinesOwned_;
  Resume(std::prev(entries_.end()));
}

void RoutineScheduler::Resume(Iterator it) {
  it->running = true;
  it->handle.resume();
  it->running = false;
  if (it->ended || it->handle.done()) {
    Finish(it);
    return;
  }
  it->waitStart = time_.time();
  it->waitFrame = time_.frameCount();
  it->serial = nextSerial_++;
}

// Entries are only marked here and swept after a whole pass: a routine may end others (by
// deactivating their objects) while the pass holds iterators into the list.
void RoutineScheduler::Finish(Iterator it) {
  if (it->handle) it->handle.destroy();
  it->handle = {};
  MarkEnded(*it);
}

// The owner is alive here: a routine ends at the latest when its object is destroyed, before
// the object is freed.
void RoutineScheduler::MarkEnded(Entry& e) {
  if (e.ended) return;
  e.ended = true;
  --e.owner->gameObject().routinesOwned_;
}

bool RoutineScheduler::Due(const Entry& e, WaitKind kind) const {
  const auto& promise = e.handle.promise();
  if (promise.wait != kind) return false;
  switch (kind) {
    case WaitKind::Seconds:
      return time_.time() - e.waitStart + kWaitTolerance >= static_cast<double>(promise.seconds);
    case WaitKind::NextFrame:
      return time_.frameCount() > e.waitFrame;
    case WaitKind::EndOfFrame:
      return true;
    case WaitKind::None:
      return false;
  }
  return false;
}

void RoutineScheduler::ResumeDue(WaitKind a, WaitKind b) {
  // Routines that start or wait again during this pass have a newer serial and wait for the
  // next pass.
  const uint64_t snapshot = nextSerial_;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->ended || it->running || it->serial >= snapshot) continue;
    if (Due(*it, a) || Due(*it, b)) Resume(it);
  }
  entries_.remove_if([](const Entry& e) { return e.ended; });
}

void RoutineScheduler::ResumeTimed() { ResumeDue(WaitKind::Seconds, WaitKind::NextFrame); }

void RoutineScheduler::ResumeEndOfFrame() { ResumeDue(WaitKind::EndOfFrame, WaitKind::EndOfFrame); }

void RoutineScheduler::End(Entry& e) {
  MarkEnded(e);
  // A routine that ends its own object finishes its current step first; Resume destroys it.
  if (!e.running && e.handle) {
    e.handle.destroy();
    e.handle = {};
  }
}

void RoutineScheduler::EndRoutinesOf(const GameObject& object) {
  if (object.routinesOwned_ == 0) return;
  for (Entry& e : entries_)
    if (!e.ended && e.ownerId == object.id()) End(e);
}

void RoutineScheduler::EndRoutinesOfInactive() {
  for (Entry& e : entries_) {
    if (e.ended) continue;
    if (!e.owner->gameObject().activeInHierarchy()) End(e);
  }
}

}  // namespace td
