#pragma once
// A component that writes which handlers ran, in order, into a shared log: the engine's rules
// are tested by reading that log.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/World.h"

namespace td::test {

using Log = std::vector<std::string>;

class Recorder : public Behaviour<Recorder> {
 public:
  TD_COMPONENT(Recorder)
  std::shared_ptr<Log> log;
  std::string label;

  void Awake() override { Write("Awake"); }
  void Start() override { Write("Start"); }
  void Update() override { Write("Update"); }
  void LateUpdate() override { Write("LateUpdate"); }

  void Write(const std::string& what) const {
    if (log) log->push_back(label + ":" + what);
  }
};

inline Recorder& AddRecorder(GameObject& object, std::shared_ptr<Log> log, std::string label) {
  auto& r = object.AddComponent<Recorder>();
  r.log = std::move(log);
  r.label = std::move(label);
  return r;
}

inline int Count(const Log& log, const std::string& entry) {
  int n = 0;
  for (const auto& e : log) n += e == entry;
  return n;
}

inline constexpr float kFrame = 1.0f / 60.0f;

inline void RunFrames(World& world, int frames) {
  for (int i = 0; i < frames; ++i) world.Frame(kFrame);
}

}  // namespace td::test
