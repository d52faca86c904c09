#pragma once
// The process's heap, held ready for a run's biggest moments. A gate that adds thousands of
// members allocates megabytes within one frame; taken fresh from the system, every page of
// it faults when first touched, and in a process that never held such a crowd those faults
// cost a third of that frame. Mapped once at start-up and kept, the same pages are handed out
// already in place.

#include <cstddef>

namespace td::heap {

// From now on large blocks come from the heap rather than from mappings of their own, and
// what is freed stays with the process; `bytes` of it are mapped now. Where the C library
// offers no such settings (the browser build) this does nothing.
void HoldReady(std::size_t bytes);

}  // namespace td::heap
