#include "engine/audio/Clips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace td {

namespace {

constexpr double kPi = 3.14159265358979323846;

double MidiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// One turn of a sine in a table read with linear interpolation (within 3e-7 of the function):
// a sample costs a few multiplications where three calls of the library's sine took most of the
// window's start-up.
class SineTable {
 public:
  SineTable() {
    for (int i = 0; i <= kSize; ++i) values_[i] = static_cast<float>(std::sin(2 * kPi * i / kSize));
  }
  // The sine of `turns` whole turns (>= 0).
  float operator()(double turns) const {
    const double x = (turns - std::floor(turns)) * kSize;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    return values_[i] + (values_[i + 1] - values_[i]) * f;
  }

 private:
  static constexpr int kSize = 4096;
  float values_[kSize + 1];
};

const SineTable& Sine() {
  static const SineTable table;
  return table;
}

// A plucked note: soft attack, exponential decay; `bright` adds odd harmonics. The phase and the
// decay advance by a step each sample instead of being computed from the time.
void AddNote(std::vector<float>& out, int rate, double startSeconds, double seconds, int note, double amplitude,
             double bright, double decayPerSecond) {
  const SineTable& sine = Sine();
  const double turnsPerSample = MidiHz(note) / rate;
  const double decayStep = std::exp(-decayPerSecond / rate);
  const size_t start = static_cast<size_t>(startSeconds * rate);
  const size_t length = static_cast<size_t>(seconds * rate);
  double decay = 1;
  for (size_t i = 0; i < length && start + i < out.size(); ++i, decay *= decayStep) {
    const double t = double(i) / rate;
    const double attack = std::min(1.0, t / 0.006);
    const double release = std::min(1.0, (seconds - t) / 0.02);  // no click at the note's end
    const double turns = turnsPerSample * static_cast<double>(i);
    const double wave = sine(turns) + bright * (sine(3 * turns) / 3 + sine(5 * turns) / 8);
    out[start + i] += static_cast<float>(amplitude * attack * release * decay * wave);
  }
}

std::vector<float> Music(int rate) {
  // Four chords, C G Am F, a bar each at 120 beats a minute, played twice with two melodies.
  constexpr double kBeat = 0.5;
  constexpr int kBars = 8;
  std::vector<float> out(static_cast<size_t>(kBars * 4 * kBeat * rate), 0.0f);
  const int roots[4] = {48, 43, 45, 41};
  const int chords[4][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69}};
  const int melody[kBars][4] = {{76, 79, 76, 72}, {74, 71, 74, 79}, {72, 76, 81, 76}, {77, 81, 79, 77}, {76, 79, 84, 79}, {83, 81, 79, 74}, {72, 76, 81, 79}, {81, 79, 77, 74}};
  for (int bar = 0; bar < kBars; ++bar) {
    const int chord = bar % 4;
    const double barStart = bar * 4 * kBeat;
    for (int beat = 0; beat < 4; ++beat) {
      const double t = barStart + beat * kBeat;
      AddNote(out, rate, t, kBeat, roots[chord], 0.22, 0.1, 3.0);
      AddNote(out, rate, t, kBeat * 0.95, melody[bar][beat], 0.16, 0.35, 4.0);
    }
    const int arpeggio[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int step = 0; step < 8; ++step)
      AddNote(out, rate, barStart + step * kBeat / 2, kBeat / 2, chords[chord][arpeggio[step]], 0.07, 0.6, 6.0);
  }
  return out;
}

std::vector<float> Confetti(int rate) {
  std::vector<float> out(static_cast<size_t>(0.9 * rate), 0.0f);
  uint32_t state = 0x2545F491u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state & 0xFFFFFF) / double(0xFFFFFF);
  };
  // The pop: a noise burst, high-passed so it hisses rather than thumps.
  double previous = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / rate;
    const double noise = next() * 2 - 1;
    const double high = noise - previous;
    previous = noise;
    out[i] += static_cast<float>(0.35 * std::exp(-14 * t) * high);
  }
  // Sparkles: short bright pings scattered over the first 0.6 s.
  for (int k = 0; k < 18; ++k) {
    const double start = next() * 0.6;
    const int note = 88 + static_cast<int>(next() * 14);
    AddNote(out, rate, start, 0.25, note, 0.08, 0.2, 18.0);
  }
  return out;
}

std::vector<float> Coin(int rate) {
  std::vector<float> out(static_cast<size_t>(0.35 * rate), 0.0f);
  AddNote(out, rate, 0.0, 0.08, 83, 0.25, 1.0, 2.0);   // B5
  AddNote(out, rate, 0.07, 0.28, 88, 0.25, 1.0, 9.0);  // E6
  return out;
}

// A tone gliding from one pitch to another (exponentially, as the ear hears it), with a soft
// attack and an exponential decay; `square` adds the odd harmonics of a buzzier voice.
void AddGlide(std::vector<float>& out, int rate, double startSeconds, double seconds, double fromHz, double toHz,
              double amplitude, double decayPerSecond, double square = 0) {
  const SineTable& sine = Sine();
  const size_t start = static_cast<size_t>(startSeconds * rate);
  const size_t length = static_cast<size_t>(seconds * rate);
  const double glideStep = std::pow(toHz / fromHz, 1.0 / (seconds * rate));
  const double decayStep = std::exp(-decayPerSecond / rate);
  double turns = 0, hz = fromHz, decay = 1;
  for (size_t i = 0; i < length && start + i < out.size(); ++i, hz *= glideStep, decay *= decayStep) {
    const double t = double(i) / rate;
    turns += hz / rate;
    const double attack = std::min(1.0, t / 0.004);
    const double release = std::min(1.0, (seconds - t) / 0.015);
    const double wave = sine(turns) + square * (sine(3 * turns) / 3 + sine(5 * turns) / 5);
    out[start + i] += static_cast<float>(amplitude * attack * release * decay * wave);
  }
}

// Noise through a one-pole low-pass whose corner glides from `fromHz` to `toHz`: a hiss that
// rises (a whoosh) or a rumble that falls.
void AddNoise(std::vector<float>& out, int rate, double startSeconds, double seconds, double fromHz, double toHz,
              double amplitude, double decayPerSecond, uint32_t seed) {
  const size_t start = static_cast<size_t>(startSeconds * rate);
  const size_t length = static_cast<size_t>(seconds * rate);
  const double glideStep = std::pow(toHz / fromHz, 1.0 / (seconds * rate));
  const double decayStep = std::exp(-decayPerSecond / rate);
  uint32_t state = seed;
  double low = 0, corner = fromHz, decay = 1;
  for (size_t i = 0; i < length && start + i < out.size(); ++i, corner *= glideStep, decay *= decayStep) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const double noise = (state & 0xFFFFFF) / double(0xFFFFFF) * 2 - 1;
    const double t = double(i) / rate;
    const double k = 1 - std::exp(-2 * kPi * corner / rate);
    low += k * (noise - low);
    const double attack = std::min(1.0, t / 0.005);
    const double release = std::min(1.0, (seconds - t) / 0.02);
    out[start + i] += static_cast<float>(amplitude * attack * release * decay * low);
  }
}

std::vector<float> Silence(int rate, double seconds) { return std::vector<float>(static_cast<size_t>(seconds * rate), 0.0f); }

// A gain gate: a quick bright arpeggio upwards.
std::vector<float> Gain(int rate) {
  std::vector<float> out = Silence(rate, 0.42);
  const int notes[] = {72, 76, 79, 84};  // C E G C
  for (int k = 0; k < 4; ++k) AddNote(out, rate, k * 0.055, 0.42 - k * 0.055, notes[k], 0.22, 0.5, 7.0);
  return out;
}

// A loss gate: two buzzy notes falling a tritone, lower than anything the gains play.
std::vector<float> Loss(int rate) {
  std::vector<float> out = Silence(rate, 0.45);
  AddGlide(out, rate, 0.0, 0.16, MidiHz(64), MidiHz(63), 0.25, 4.0, 0.8);
  AddGlide(out, rate, 0.14, 0.31, MidiHz(58), MidiHz(55), 0.25, 5.0, 0.8);
  return out;
}

// A member lost: a soft little pop, quick enough to stack into a patter rather than a roar.
std::vector<float> Lost(int rate) {
  std::vector<float> out = Silence(rate, 0.09);
  AddGlide(out, rate, 0.0, 0.09, 880, 260, 0.3, 30.0);
  return out;
}

// The fight begins: a drum's thump under a short clash.
std::vector<float> Fight(int rate) {
  std::vector<float> out = Silence(rate, 0.5);
  AddGlide(out, rate, 0.0, 0.45, 120, 42, 0.6, 7.0);
  AddNoise(out, rate, 0.0, 0.3, 6000, 2500, 0.35, 12.0, 0xC0FFEEu);
  AddGlide(out, rate, 0.12, 0.3, 150, 60, 0.35, 9.0);
  return out;
}

// A tower sinks a step: a short low grind going down.
std::vector<float> Sink(int rate) {
  std::vector<float> out = Silence(rate, 0.28);
  AddNoise(out, rate, 0.0, 0.28, 900, 180, 0.7, 6.0, 0x51DEu);
  AddGlide(out, rate, 0.0, 0.28, 95, 55, 0.3, 6.0, 0.4);
  return out;
}

// The throw at the finish: a rising whoosh with a tone lifting under it.
std::vector<float> Throw(int rate) {
  std::vector<float> out = Silence(rate, 0.6);
  AddNoise(out, rate, 0.0, 0.6, 400, 5000, 0.8, 2.5, 0x7A11u);
  AddGlide(out, rate, 0.0, 0.5, 280, 1100, 0.14, 3.0);
  return out;
}

// A button press: a short woody tick.
std::vector<float> Click(int rate) {
  std::vector<float> out = Silence(rate, 0.06);
  AddGlide(out, rate, 0.0, 0.06, 1800, 1100, 0.35, 60.0);
  AddNoise(out, rate, 0.0, 0.012, 8000, 8000, 0.25, 0.0, 0xB17u);
  return out;
}

void Normalise(std::vector<float>& samples, float peak) {
  float max = 0;
  for (float s : samples) max = std::max(max, std::fabs(s));
  if (max > peak)
    for (float& s : samples) s *= peak / max;
}

}  // namespace

std::map<std::string, Clip, std::less<>> SynthesiseClips(int sampleRate) {
  std::map<std::string, Clip, std::less<>> clips;
  clips["music"].samples = Music(sampleRate);
  clips["confetti"].samples = Confetti(sampleRate);
  clips["coin"].samples = Coin(sampleRate);
  clips["gain"].samples = Gain(sampleRate);
  clips["loss"].samples = Loss(sampleRate);
  clips["lost"].samples = Lost(sampleRate);
  clips["fight"].samples = Fight(sampleRate);
  clips["sink"].samples = Sink(sampleRate);
  clips["throw"].samples = Throw(sampleRate);
  clips["click"].samples = Click(sampleRate);
  for (auto& [name, clip] : clips) Normalise(clip.samples, 0.8f);
  return clips;
}

}  // namespace td
