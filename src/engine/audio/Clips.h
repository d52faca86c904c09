#pragma once
// The game's sound clips, synthesised at start instead of shipped as files: a music loop, a
// confetti burst, a coin, and the short cues of the run. Mono float samples in -1..1.

#include <map>
#include <string>
#include <vector>

namespace td {

struct Clip {
  std::vector<float> samples;
};

inline constexpr int kClipSampleRate = 44100;

// "music" (a 16-second loop that joins seamlessly), "confetti", "coin"; the cues "gain" and
// "loss" (gates), "lost" (a member gone), "fight", "sink" (a tower's step down), "throw" (the
// finish) and "click" (a button).
std::map<std::string, Clip, std::less<>> SynthesiseClips(int sampleRate = kClipSampleRate);

}  // namespace td
