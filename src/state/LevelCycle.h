#pragma once
// The order of the level records, in one place for the start screen (which moves the player on)
// and the track builder (which builds what the store names): each record in turn, and after the
// last one record 12 again, so the first twelve, which teach, are played once and every other
// record stays reachable however long the table is.

namespace td::levels {

inline constexpr int kLoopBackIndex = 12;

// The record a stored level stands for in a table of `recordCount` records: itself when the
// table holds it, 0 below it, and past the end the record the cycle would have reached by now.
// -1 for an empty table.
int Playable(int stored, int recordCount);

// The record after `level` (read as Playable does).
int Next(int level, int recordCount);

}  // namespace td::levels
