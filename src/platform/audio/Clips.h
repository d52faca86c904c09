#pragma once
// The game's sound clips, synthesised at start instead of shipped as files: a music loop, a
// confetti burst and a coin sound. Mono float samples in -1..1.

#include <map>
#include <string>
#include <vector>

namespace td {

struct Clip {
  std::vector<float> samples;
};

inline constexpr int kClipSampleRate = 44100;

// "music" (a 16-second loop that joins seamlessly), "confetti", "coin".
std::map<std::string, Clip, std::less<>> SynthesiseClips(int sampleRate = kClipSampleRate);

}  // namespace td
