/*
 * Checks sound from the samples up to the components that play them. The synthesised clips are
 * held to bounds on loudness and length, then a mixer is driven by hand with clips of two or three
 * samples, so that each mixed value can be worked out. Play returns the number by which IsPlaying
 * and Stop know a voice, and voices may be started before the clips arrive. An AudioSource reaches
 * its output through the Audio service provided to the world, and keeps its own playing state
 * where there is none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Clips.h"
#include "engine/audio/Mixer.h"
#include "platform/sdl/SdlAudio.h"
#include "support/Recorder.h"

namespace td {
namespace {

TEST(Clips, EveryClipIsAudibleAndNeverClipsAndTheCuesAreShort) {
  const auto clips = SynthesiseClips();
  for (const char* name : {"music", "confetti", "coin", "gain", "loss", "lost", "fight", "sink", "throw", "click"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(clips.contains(name));
    const auto& samples = clips.find(name)->second.samples;
    ASSERT_FALSE(samples.empty());
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 0.8f + 1e-6f);
    if (std::string_view(name) != "music") {
      // As many samples as the sample rate make one second, the longest a cue may last.
      EXPECT_LE(samples.size(), size_t(kClipSampleRate)) << "a cue, not a tune";
    }
  }
  // The loop joins without a click: both ends are close to silence.
  const auto& music = clips.find("music")->second.samples;
  EXPECT_LT(std::fabs(music.front()), 0.05f);
  EXPECT_LT(std::fabs(music.back()), 0.05f);
}

TEST(Mixer, AOneShotEndsALoopWrapsAndVolumeScales) {
  std::map<std::string, Clip, std::less<>> clips;
  clips["blip"].samples = {0.5f, 0.5f, 0.5f};
  Mixer mixer(std::move(clips));
  EXPECT_EQ(mixer.Play("missing", 1, false), 0);
  const int once = mixer.Play("blip", 1, false);
  const int looped = mixer.Play("blip", 0.5f, true);
  float out[8];
  mixer.Mix(out, 4);
  // Both voices sound in the first sample: 0.5 at full volume plus 0.5 at half volume makes 0.75.
  // By the fourth the three-sample one-shot has ended, and the loop alone gives 0.25.
  EXPECT_FLOAT_EQ(out[0], 0.75f);
  EXPECT_FLOAT_EQ(out[3], 0.25f) << "the one-shot is over, the loop has wrapped";
  EXPECT_FALSE(mixer.IsPlaying(once));
  EXPECT_TRUE(mixer.IsPlaying(looped));
  mixer.Stop(looped);
  mixer.Mix(out, 2);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(Mixer, VoicesStartedBeforeTheClipsCameWaitSilentlyAndThenPlay) {
  Mixer mixer;
  const int music = mixer.Play("music", 1, true);
  const int missing = mixer.Play("missing", 1, false);
  // The buffer starts full of ones, so silence has to be written by Mix and cannot be left over.
  float out[4] = {1, 1, 1, 1};
  mixer.Mix(out, 4);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_TRUE(mixer.IsPlaying(music));
  std::map<std::string, Clip, std::less<>> clips;
  clips["music"].samples = {0.25f, 0.5f};
  mixer.SetClips(std::move(clips));
  EXPECT_FALSE(mixer.IsPlaying(missing)) << "no such clip: the voice ends";
  mixer.Mix(out, 3);
  EXPECT_FLOAT_EQ(out[0], 0.25f) << "the loop plays from its start";
  // The loop is two samples long, so the third one is its first again.
  EXPECT_FLOAT_EQ(out[2], 0.25f);
  EXPECT_GT(mixer.Play("music", 1, false), music) << "voices started afterwards play at once";
}

TEST(AudioSource, PlaysOnEnableThroughTheSdlMixerAndStopsWhenDisabled) {
  // The final 0 keeps a driver already set in the environment. The dummy driver needs no sound
  // device.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto audio = SdlAudio::Open();
  ASSERT_NE(audio, nullptr) << "the dummy driver always opens";
  World world;
  world.Provide<Audio>(audio.get());
  GameObject& player = world.Create("Music");
  // The object is inactive while the source is set up. Otherwise it would be enabled, and start
  // playing, before its clip is named.
  player.SetActive(false);
  auto& source = player.AddComponent<AudioSource>();
  source.clip = "music";
  source.loop = true;
  player.SetActive(true);
  EXPECT_TRUE(source.isPlaying());
  source.SetEnabled(false);
  EXPECT_FALSE(source.isPlaying());
}

TEST(AudioSource, WithoutAnAudioServiceItPlaysSilently) {
  World world;
  GameObject& object = world.Create("Confetti");
  auto& source = object.AddComponent<AudioSource>();
  source.clip = "confetti";
  source.playOnEnable = false;
  EXPECT_FALSE(source.isPlaying());
  source.Play();
  EXPECT_FALSE(source.isPlaying()) << "a one-shot is over at once";
  source.loop = true;
  source.Play();
  EXPECT_TRUE(source.isPlaying());
  test::RunFrames(world, 2);
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
}

}  // namespace
}  // namespace td
