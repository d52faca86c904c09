#include "platform/heap/Heap.h"

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace td::heap {

void HoldReady(std::size_t bytes) {
#if defined(__GLIBC__)
  // A block above the mapping threshold gets a mapping of its own, unmapped again when freed:
  // a crowd's arrays, grown and dropped run after run, would fault afresh each time. 32 MB is
  // the largest threshold the allocator takes.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Freed memory at the heap's top would go back to the system past the trim threshold.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes * 2));
  // Taken in pieces below the threshold, so that they come from the heap and, freed, fall
  // together into its top.
  constexpr std::size_t kPiece = 4 << 20;
  std::vector<void*> pieces;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  for (std::size_t held = 0; held < bytes; held += kPiece) {
    auto* piece = static_cast<volatile char*>(std::malloc(kPiece));
    if (!piece) break;
    for (std::size_t at = 0; at < kPiece; at += page) piece[at] = 0;
    pieces.push_back(const_cast<char*>(piece));
  }
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) std::free(*it);
#else
  (void)bytes;
#endif
}

}  // namespace td::heap
