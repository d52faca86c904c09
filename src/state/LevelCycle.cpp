/*
 * Maps stored level numbers onto table records; Next starts from Playable's answer, so both wrap
 * alike.
 */
#include "state/LevelCycle.h"

namespace td::levels {

int Playable(int stored, int recordCount) {
  if (recordCount <= 0) return -1;
  if (stored < 0) return 0;
  if (stored < recordCount) return stored;
  if (recordCount <= kLoopBackIndex) return stored % recordCount;
  // With 15 records, stored 17 gives 12 + (17 - 12) % 3 = 14.
  return kLoopBackIndex + (stored - kLoopBackIndex) % (recordCount - kLoopBackIndex);
}

int Next(int level, int recordCount) {
  const int at = Playable(level, recordCount);
  if (at < 0) return 0;
  if (at + 1 < recordCount) return at + 1;
  return recordCount > kLoopBackIndex ? kLoopBackIndex : 0;
}

}  // namespace td::levels
