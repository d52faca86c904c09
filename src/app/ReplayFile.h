#pragma once
// The replay file: one session of the game written down as what reached it from outside, so
// that it can be played again to the same end. Plain text, one item a line, a line that starts
// with `#` is a comment; a person can read it and a diff can show where two sessions part.
//
//   troopdash-replay 1            the format
//   version 0.1.0                 the game that wrote it (a replay needs the same)
//   args --autoplay --seed 7      the command line (for the reader; the lines below carry it)
//   levels 9f86d081884c7d65 data/levels.json
//                                 the level table: FNV-1a 64 of the file's bytes, and its path
//   seed 7                        the random source
//   level 3                       --level, when given
//   remote-source URL|FILE        where the remote settings came from (never read again)
//   saved KEY VALUE               the store as the session found it, one line a key
// then, in the order they happened:
//   window W H                    the window's size in pixels (the canvas is laid out by it)
//   network on|off                reachability, whenever the answer a frame saw changed
//   ad-fill on|off                whether the simulated ad network fills, when it changed
//   ad-autoclose on|off           whether ads close themselves, when it changed
//   store KEY VALUE               a write from outside the game (a script's store set)
//   ad earn|close|fail            a script's answer to the ad on screen
//   launch SCENE                  the app starts with this scene
//   touch down|move|up X Y        touch 0 in window pixels (mouse, finger, script or bot)
//   touch cancel                  the system took the pointer away
//   key KEY                       a key went down (f, escape, left, right, a, d, space, enter,
//                                 f11, pad-left, pad-right, pad-a, pad-start)
//   key-up KEY                    a key went up
//   focus on|off                  the window gained or lost the focus
//   minimize on|off               the window was minimised or restored
//   pad-x TILT                    a controller's left stick, sideways (-1 to 1)
//   frame DT                      one frame of DT seconds (the clock's reading, exactly)
//   frames N DT                   N frames of DT seconds each, nothing between them
//   fetched {JSON}                a remote fetch delivered in the frame above, and its values
//   fetch-failed FAULT            a remote fetch that failed in the frame above
//   end {"dump":...}              the dump at the session's end (a replay compares its own)
//
// Numbers are written in their shortest exact form, so frame times and positions read back to
// the same bits. A KEY holding blanks, control bytes or nothing, and a PATH, SOURCE or FAULT
// with control bytes or blanks at its ends, stand in double quotes with C escapes (Verbs.h), so
// every key the store holds and every path read back to the same bytes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ads/SimulatedAdNetwork.h"
#include "engine/input/Input.h"
#include "engine/remote/RemoteConfig.h"

namespace td {

inline constexpr int kReplayFormat = 1;
// An hour in the window writes about 10 MiB (a line a frame, a line a finger movement).
inline constexpr std::uintmax_t kMaxReplayBytes = 256u << 20;
// A day of play, as --at allows: time as the recorded clock counts it, and frames at up to
// 240 a second (a fast display's rate).
inline constexpr double kMaxReplaySeconds = 86400;
inline constexpr long kMaxReplayFrames = 86400L * 240;

struct ReplayHeader {
  std::string version;
  std::string args;
  std::string levelsPath;
  uint64_t levelsHash = 0;
  uint64_t seed = 0;
  std::optional<int> level;
  std::string remoteSource;
  std::vector<std::pair<std::string, int32_t>> saved;
};

struct ReplayStep {
  enum class Type { Network,
                    AdFill,
                    AdAutoClose,
                    Store,
                    AdAnswer,
                    Launch,
                    Input,
                    Frames };
  Type type = Type::Frames;
  int line = 0;       // in the file it was read from
  bool on = false;    // network, ad-fill, ad-autoclose
  std::string key;    // store
  int32_t value = 0;  // store
  AdAnswer answer = AdAnswer::Close;
  int scene = 0;  // launch
  InputEvent input;
  long count = 1;                              // frames
  float dt = 0;                                // seconds per frame
  std::vector<RemoteConfig::Outcome> fetches;  // delivered during the frame (count is 1)
};

struct ReplayFile {
  ReplayHeader header;
  std::vector<ReplayStep> steps;
  std::optional<std::string> endDump;
};

// The header's lines, each ending in a newline.
std::string FormatReplayHeader(const ReplayHeader& header);
// One step's lines (a frame with its fetches is several), each ending in a newline.
std::string FormatReplayStep(const ReplayStep& step);

// Hands each step on as soon as it is whole; false (with `fault`) stops the reading there.
using ReplayStepSink = std::function<bool(ReplayStep& step, std::string& fault)>;

// Reads a replay's text in one pass, holding no more of it than one step: the header's lines
// into `header`, every step to `onStep` in file order, the final dump into `endDump`. False at
// the first bad line (or a step that `onStep` refuses), with its number and what is wrong;
// a session longer than a day of play is refused at the line that passes it.
bool ReadReplay(std::string_view text, ReplayHeader& header, std::optional<std::string>& endDump, const ReplayStepSink& onStep,
                int& badLine, std::string& fault);

// The whole file into memory (tests and tools); false at the first bad line as ReadReplay.
bool ParseReplayFile(std::istream& in, ReplayFile& file, int& badLine, std::string& fault);

// FNV-1a 64 over a file's bytes; nothing when it cannot be read.
std::optional<uint64_t> HashFile(const std::filesystem::path& path);

}  // namespace td
