#pragma once
// Replays: a replay file (ReplayFile.h) played back through the same engine, headless or in the
// window. The recorded frame times replace the clock and the recorded inputs, switches and
// remote answers replace the window, the script, the bot, the network and the remote source, so
// the session ends as it did. The store starts in memory from the recorded one: a replay never
// touches the player's save.

#include <iosfwd>
#include <string>

namespace td {

struct ReplayOptions {
  std::string path;
  bool window = false;  // play it in a window, paced by the recorded frame times
  std::string levels;   // the level table to use; empty: the recorded path, else the default
};

// Prints the final dump on `out`. 0 when it matches the recorded end (or the recording has
// none, as after a crash); 1 with one line on stderr when it does not; 2 with one line for a
// file that cannot be read, is not a replay, or was made by another version of the game or
// with another level table.
int RunReplay(const ReplayOptions& options, std::ostream& out);

}  // namespace td
