/*
 * Turns what a running session receives into replay lines and appends them to one or more files at
 * once. Events go through Write, which first closes the pending run of equal frames, so the text
 * keeps the order in which things happened. The text gathers in lines_ until Flush hands it to the
 * files still open. Open comes first, then AlsoWrite where wanted, then Start, because sampling
 * the switches needs the engine that Start stores.
 */
#include "app/Recorder.h"

#include <bit>
#include <cstdio>

#include "app/Engine.h"
#include "app/Verbs.h"

namespace td {

std::unique_ptr<Recorder> Recorder::Open(const std::vector<std::filesystem::path>& files, std::string& error) {
  std::unique_ptr<Recorder> recorder(new Recorder());
  for (const auto& path : files) {
    std::string fault;
    auto out = OutputFile::Create(path.string(), true, fault);
    if (!out) {
      error = "'" + path.string() + "' " + fault;
      return nullptr;
    }
    recorder->files_.push_back(std::move(out));
  }
  // A count of zero means that no frame is pending, so the first FlushFrames writes no line.
  recorder->frames_.count = 0;
  return recorder;
}

// Has to run before Start, whose Flush empties lines_: a file added later would begin without the
// header.
void Recorder::AlsoWrite(const std::filesystem::path& path) {
  std::string fault;
  auto out = OutputFile::Create(path.string(), false, fault);
  if (!out) {
    std::fprintf(stderr, "troopdash: the replay '%s' %s; the session goes on without it\n", path.string().c_str(), fault.c_str());
    return;
  }
  files_.push_back(std::move(out));
}

void Recorder::Start(Engine& engine, ReplayHeader header) {
  // Set before the first Write, which samples the switches through engine_. Their last values are
  // still empty then, so all three lines come out ahead of the window size.
  engine_ = &engine;
  header.version = TROOPDASH_VERSION;
  header.saved = engine.store().All();
  WriteText(FormatReplayHeader(header));
  ReplayStep size;
  size.type = ReplayStep::Type::Input;
  size.input = {InputEvent::Type::WindowSize, engine.input().windowSize()};
  Write(size);
  engine.input().SetListener([this](const InputEvent& event) {
    ReplayStep step;
    step.type = ReplayStep::Type::Input;
    step.input = event;
    Write(step);
  });
  engine.remote().SetDeliveryListener([this](const RemoteConfig::Outcome& fetch) { fetches_.push_back(fetch); });
  Flush();
}

void Recorder::Launch(int sceneIndex) {
  // Write does not sample for a launch, so it is done here: a changed switch must stand above the
  // launch line.
  SampleSwitches();
  ReplayStep step;
  step.type = ReplayStep::Type::Launch;
  step.scene = sceneIndex;
  Write(step);
}

void Recorder::StoreWritten(const std::string& key, int32_t value) {
  ReplayStep step;
  step.type = ReplayStep::Type::Store;
  step.key = key;
  step.value = value;
  Write(step);
}

void Recorder::AdAnswered(AdAnswer answer) {
  ReplayStep step;
  step.type = ReplayStep::Type::AdAnswer;
  step.answer = answer;
  Write(step);
}

void Recorder::FrameBegins(float dt) {
  SampleSwitches();
  frameDt_ = dt;
  fetches_.clear();
}

void Recorder::FrameEnded() {
  // Same bits, not just equal: -0 and 0 would read back apart.
  const bool sameLength = frames_.count > 0 && std::bit_cast<uint32_t>(frames_.dt) == std::bit_cast<uint32_t>(frameDt_);
  // Joining the run writes nothing: three frames of the same dt just make the count 3, and one
  // line is written when something ends the run. An event during the frame has already set the
  // count to 0, so this frame starts a new run below it.
  if (fetches_.empty() && sameLength) {
    ++frames_.count;
    return;
  }
  FlushFrames();
  frames_.dt = frameDt_;
  frames_.count = 1;
  if (!fetches_.empty()) {
    // A frame with deliveries stands alone: its fetches are written under it.
    frames_.fetches = std::move(fetches_);
    fetches_.clear();
    FlushFrames();
  }
  Flush();
}

void Recorder::Finish(const std::string& dumpJson) {
  if (finished_) return;
  finished_ = true;
  FlushFrames();
  WriteText(VerbLineText(Dialect::Replay, Verb::End, {dumpJson}));
  Sync();
  // The listeners hold a pointer to this recorder, so they are taken off once the last line is
  // written.
  if (engine_) {
    engine_->input().SetListener(nullptr);
    engine_->remote().SetDeliveryListener(nullptr);
  }
}

void Recorder::SampleSwitches() {
  Switch(ReplayStep::Type::Network, engine_->device().isReachable(), network_);
  Switch(ReplayStep::Type::AdFill, engine_->ads().fill(), fill_);
  Switch(ReplayStep::Type::AdAutoClose, engine_->ads().autoClose(), autoClose_);
}

void Recorder::Switch(ReplayStep::Type type, bool on, std::optional<bool>& last) {
  // An empty `last` never equals a bool, so the first sample is written whatever it is, and later
  // ones only on a change.
  if (last == on) return;
  last = on;
  ReplayStep step;
  step.type = type;
  step.on = on;
  Write(step);
}

// The nesting stops after one level, as the switch steps written by SampleSwitches do not sample
// again.
void Recorder::Write(const ReplayStep& step) {
  // A switch flipped between frames (a script's network off) comes before what followed it.
  if (step.type == ReplayStep::Type::Input || step.type == ReplayStep::Type::Store || step.type == ReplayStep::Type::AdAnswer)
    SampleSwitches();
  FlushFrames();
  WriteText(FormatReplayStep(step));
}

void Recorder::FlushFrames() {
  if (frames_.count == 0) return;
  WriteText(FormatReplayStep(frames_));
  frames_.count = 0;
  frames_.fetches.clear();
}

void Recorder::WriteText(const std::string& text) { lines_ += text; }

void Recorder::Flush() {
  std::string fault;
  // Runs from the back because Stop erases the entry, which would shift the files still to come.
  for (size_t i = files_.size(); i-- > 0;)
    if (!files_[i]->Append(lines_, fault)) Stop(i, fault);
  lines_.clear();
}

void Recorder::Sync() {
  Flush();
  std::string fault;
  for (size_t i = files_.size(); i-- > 0;)
    if (!files_[i]->Sync(fault)) Stop(i, fault);
}

void Recorder::Stop(size_t file, const std::string& fault) {
  std::fprintf(stderr, "troopdash: cannot write the replay '%s' (%s): the replay stops here, at its last whole frame; the session goes on\n",
               files_[file]->path().c_str(), fault.c_str());
  files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(file));
}

}  // namespace td
