/*
 * Checks the text form of a recorded session in both directions, in memory and without touching
 * the disk. One test builds a header and a list of steps from awkward values, formats them line by
 * line, parses the joined text and compares the result field by field, floats by their bits. The
 * other feeds short malformed texts to the same parser and expects the number of the offending
 * line and a telling fault. A new kind of step or field belongs in both the builder and the
 * comparison, or the round trip will not notice its loss.
 */
#include "app/ReplayFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <sstream>

namespace td {
namespace {

// Leaves the other fields at their defaults. ExpectSameStep compares them too, so a field that a
// line does not carry must come back from the parser at its default.
ReplayStep Step(ReplayStep::Type type) {
  ReplayStep s;
  s.type = type;
  return s;
}

// A header with every field set, and what a file name or a store key may hold.
ReplayHeader OddHeader() {
  ReplayHeader header;
  header.version = "9.9.9";
  header.args = "--autoplay --levels my levels.json";
  // The format is read line by line, so this newline has to be escaped or it would split the
  // header line.
  header.levelsPath = "/home/me/my levels\n.json";
  // The leading zero digits must not change the value read back.
  header.levelsHash = 0x00ff00ff12345678ull;
  // The largest 64-bit unsigned value, which a signed parse could not hold.
  header.seed = 18446744073709551615ull;
  header.level = 7;
  // The leading blank belongs to the value and must survive the split between word and rest.
  header.remoteSource = " http://127.0.0.1:8080/config.json";
  // Whatever bytes the store holds as a key read back as themselves.
  header.saved = {{"TotalCoins", -2147483647 - 1}, {"Level", 3}, {"a b", 1}, {"", 2}, {"tab\there", 3}, {"new\nline\r", 4}, {"\"quoted\"", 5}, {std::string("\x01\xff\\\0z", 5), 6}, {"#7", 7}};
  return header;
}

// Every kind of step, both ways where a step is a switch, at values a clock and a window give.
std::vector<ReplayStep> EveryKindOfStep() {
  std::vector<ReplayStep> steps;
  for (bool on : {true, false}) {
    for (auto type : {ReplayStep::Type::Network, ReplayStep::Type::AdFill, ReplayStep::Type::AdAutoClose}) {
      ReplayStep s = Step(type);
      s.on = on;
      steps.push_back(s);
    }
  }
  ReplayStep store = Step(ReplayStep::Type::Store);
  store.key = "is Sound\n";
  // The largest 32-bit int; the saved keys of the header hold the smallest.
  store.value = 2147483647;
  steps.push_back(store);
  for (AdAnswer answer : {AdAnswer::Earn, AdAnswer::Close, AdAnswer::Fail}) {
    ReplayStep s = Step(ReplayStep::Type::AdAnswer);
    s.answer = answer;
    steps.push_back(s);
  }
  ReplayStep launch = Step(ReplayStep::Type::Launch);
  launch.scene = 1;
  steps.push_back(launch);
  // Positions and frame lengths as a clock and a window give them: nothing round.
  const float odd[] = {1.0f / 3.0f, 0.1f, 1.353e-05f, 359.5f, 1e-40f};
  for (auto type : {InputEvent::Type::Down, InputEvent::Type::Move, InputEvent::Type::Up, InputEvent::Type::WindowSize}) {
    ReplayStep s = Step(ReplayStep::Type::Input);
    s.input.type = type;
    // The growing step count picks a different pair each time. Eleven steps come before this loop,
    // so the first takes odd[1] and odd[3], 0.1 and 359.5, and the next odd[2] and odd[4].
    s.input.value = {odd[steps.size() % 5], odd[(steps.size() + 2) % 5]};
    steps.push_back(s);
  }
  ReplayStep cancel = Step(ReplayStep::Type::Input), escape = Step(ReplayStep::Type::Input);
  cancel.input.type = InputEvent::Type::Cancel;
  escape.input.type = InputEvent::Type::Key;
  escape.input.key = Key::Escape;
  steps.push_back(cancel);
  steps.push_back(escape);
  // Every key down and up; focus and minimising both ways; a stick's tilt.
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    for (auto type : {InputEvent::Type::Key, InputEvent::Type::KeyUp}) {
      // The cast relies on the keys being numbered from 0 without gaps up to Count.
      ReplayStep s = Step(ReplayStep::Type::Input);
      s.input.type = type;
      s.input.key = static_cast<Key>(k);
      steps.push_back(s);
    }
  for (auto type : {InputEvent::Type::Focus, InputEvent::Type::Minimize})
    for (float on : {1.0f, 0.0f}) {
      ReplayStep s = Step(ReplayStep::Type::Input);
      s.input.type = type;
      // These two events carry their switch in x, 1 for on and 0 for off.
      s.input.value = {on, 0};
      steps.push_back(s);
    }
  ReplayStep tilt = Step(ReplayStep::Type::Input);
  tilt.input.type = InputEvent::Type::PadAxis;
  // Within the -1 to 1 that the parser allows for a tilt, and not exact in binary.
  tilt.input.value = {-1.0f / 3.0f, 0};
  steps.push_back(tilt);
  // Includes 1e-40, a subnormal float that a careless print or parse would turn into 0.
  for (float dt : odd) {
    ReplayStep s = Step(ReplayStep::Type::Frames);
    s.dt = dt;
    steps.push_back(s);
  }
  ReplayStep many = Step(ReplayStep::Type::Frames), fetch = Step(ReplayStep::Type::Frames);
  // 5999 frames of 1/60 s are about 100 s. With the lengths above, some 360 s, the session stays
  // far below the day at which the parser refuses.
  many.count = 5999;
  many.dt = 1.0f / 60.0f;
  fetch.dt = 0.0171f;
  // Fetch results belong to the frame they arrived in, and one frame may hold several. The #
  // inside the string must not be taken for the start of a comment.
  fetch.fetches.push_back({true, {{"isAdsOn", true}, {"AdsFrequancy1", 3.25}, {"name", std::string("a # b")}}, ""});
  fetch.fetches.push_back({false, {}, "unreachable (Could not establish connection)"});
  fetch.fetches.push_back({false, {}, "bad status\n404 "});
  steps.push_back(many);
  steps.push_back(fetch);
  return steps;
}

// Every field, floats by their bits.
void ExpectSameStep(const ReplayStep& a, const ReplayStep& b) {
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.on, b.on);
  EXPECT_EQ(a.key, b.key);
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.answer, b.answer);
  EXPECT_EQ(a.scene, b.scene);
  EXPECT_EQ(a.input.type, b.input.type);
  EXPECT_EQ(a.input.key, b.input.key);
  // Compared as bits because float equality would let -0.0 pass for 0.0.
  EXPECT_EQ(std::bit_cast<uint32_t>(a.input.value.x), std::bit_cast<uint32_t>(b.input.value.x));
  EXPECT_EQ(std::bit_cast<uint32_t>(a.input.value.y), std::bit_cast<uint32_t>(b.input.value.y));
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(std::bit_cast<uint32_t>(a.dt), std::bit_cast<uint32_t>(b.dt));
  // Ends this helper on a mismatch, so the loop below cannot index past the shorter list.
  ASSERT_EQ(a.fetches.size(), b.fetches.size());
  for (size_t k = 0; k < a.fetches.size(); ++k) {
    EXPECT_EQ(a.fetches[k].ok, b.fetches[k].ok);
    EXPECT_EQ(a.fetches[k].values, b.fetches[k].values);
    EXPECT_EQ(a.fetches[k].fault, b.fetches[k].fault);
  }
}

TEST(ReplayFile, EveryLineReadsBackToTheSameStepAndBits) {
  const ReplayHeader header = OddHeader();
  const std::vector<ReplayStep> steps = EveryKindOfStep();

  std::string text = FormatReplayHeader(header);
  for (const ReplayStep& s : steps) text += FormatReplayStep(s);
  // The comment and the blank line must add no step, and what follows "end " must come back
  // unchanged as endDump.
  text += "# a comment\n\nend {\"dump\":{\"frame\":1}}\n";

  std::istringstream in(text);
  ReplayFile file;
  int line = 0;
  std::string fault;
  ASSERT_TRUE(ParseReplayFile(in, file, line, fault)) << line << ": " << fault << "\n"
                                                      << text;
  EXPECT_EQ(file.header.version, header.version);
  EXPECT_EQ(file.header.args, header.args);
  EXPECT_EQ(file.header.levelsPath, header.levelsPath);
  EXPECT_EQ(file.header.levelsHash, header.levelsHash);
  EXPECT_EQ(file.header.seed, header.seed);
  EXPECT_EQ(file.header.level, header.level);
  EXPECT_EQ(file.header.remoteSource, header.remoteSource);
  EXPECT_EQ(file.header.saved, header.saved);
  EXPECT_EQ(file.endDump, "{\"dump\":{\"frame\":1}}");
  // Must hold before the loop, which indexes both lists by the same i.
  ASSERT_EQ(file.steps.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(FormatReplayStep(steps[i]));
    ExpectSameStep(steps[i], file.steps[i]);
  }
}

TEST(ReplayFile, ABadLineIsNamedWithItsNumber) {
  struct Case {
    const char* text;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"troopdash-replay 2\n", 1, "format 2"},
      {"launch 0\n", 1, "not a replay file"},
      {"", 1, "empty"},
      {"troopdash-replay 1\nframes 0 0.016\n", 2, "frames N SECONDS"},
      {"troopdash-replay 1\nframe -1\n", 2, "frame SECONDS"},
      {"troopdash-replay 1\nframe nan\n", 2, "frame SECONDS"},
      {"troopdash-replay 1\ntouch down 1\n", 2, "touch down X Y"},
      {"troopdash-replay 1\nstore Level 3000000000\n", 2, "store KEY VALUE"},
      {"troopdash-replay 1\nlaunch 0\nfetched {}\n", 3, "must follow the 'frame'"},
      {"troopdash-replay 1\nframe 0.1\nfetched [1]\n", 3, "not a JSON object"},
      {"troopdash-replay 1\njump 3\n", 2, "unknown line 'jump'"},
      {"troopdash-replay 1\nkey tab\n", 2, "key NAME"},
      {"troopdash-replay 1\npad-x 1.5\n", 2, "tilt from -1 to 1"},
      {"troopdash-replay 1\nsaved \"a b 5\n", 2, "never closed"},
      {"troopdash-replay 1\nstore \"a\\q\" 5\n", 2, "unknown escape"},
      {"troopdash-replay 1\nstore \"a\"b 5\n", 2, "where its quote closes"},
      // A day of play is the most a session holds: a longer one is refused before it is played.
      {"troopdash-replay 1\nframes 1000000000 0.016666668\n", 2, "past a day"},
      {"troopdash-replay 1\nframes 5000000 0.016666668\nframes 99 60\n", 3, "past a day"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    ReplayFile file;
    // Starts at 0, which no case expects, so a parser that fails without setting the line is
    // caught.
    int line = 0;
    std::string fault;
    EXPECT_FALSE(ParseReplayFile(in, file, line, fault));
    EXPECT_EQ(line, c.line);
    EXPECT_NE(fault.find(c.says), std::string::npos) << fault;
  }
}

}  // namespace
}  // namespace td
