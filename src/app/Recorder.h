#pragma once
// Recorder: writes a session down as a replay file (ReplayFile.h) while it is played.
//
// What reaches the game from outside is heard where it enters: the input's events (window,
// script or bot alike), the remote fetches as they are delivered, the switches that a frame
// sees (reachability, ad fill, ad auto-close, written when they change), and the script's own
// store writes and ad answers, which the engine hands over. Frames of equal length with nothing
// between them share one line. A frame's lines reach the file whole when it ends, so a crash
// loses at most the frames of the last line; the file is synced at level loads and at the end.
//
// Only a regular file is written (a FIFO or a device is refused at once; last.replay is not
// followed through a symbolic link). A write that fails, as on a full disk, says once that the
// replay stops there; the file is cut back to its last whole frame and stays replayable.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ReplayFile.h"
#include "engine/files/OutputFile.h"

namespace td {

class Engine;

class Recorder {
 public:
  // Replaces each of `files` (following links); nullptr with `error` naming the one that is not a
  // regular file or cannot be written.
  static std::unique_ptr<Recorder> Open(const std::vector<std::filesystem::path>& files, std::string& error);
  // One more copy, where losing it is no reason to stop (the window's last.replay): a file that
  // is not a regular file (a link included) or cannot be written gives one line and is left out.
  void AlsoWrite(const std::filesystem::path& file);

  // Writes the header with the store as it is now, and listens to the engine from now on.
  void Start(Engine& engine, ReplayHeader header);
  void Launch(int sceneIndex);
  void StoreWritten(const std::string& key, int32_t value);
  void AdAnswered(AdAnswer answer);
  // Around one frame of `dt` seconds.
  void FrameBegins(float dt);
  void FrameEnded();
  // The session's end: the final dump goes last, and the files are synced.
  void Finish(const std::string& dumpJson);
  // What was written so far onto the disk (a level has loaded).
  void Sync();

 private:
  void Write(const ReplayStep& step);
  void WriteText(const std::string& text);
  // The lines written since the last time into every file still written.
  void Flush();
  void Stop(size_t file, const std::string& fault);
  void FlushFrames();
  void SampleSwitches();
  void Switch(ReplayStep::Type type, bool on, std::optional<bool>& last);

  std::vector<std::unique_ptr<OutputFile>> files_;
  std::string lines_;  // whole lines not in the files yet
  Engine* engine_ = nullptr;
  ReplayStep frames_;  // the frames not written yet (count 0: none)
  float frameDt_ = 0;
  std::vector<RemoteConfig::Outcome> fetches_;  // delivered during the frame under way
  std::optional<bool> network_, fill_, autoClose_;
  bool finished_ = false;
};

}  // namespace td
