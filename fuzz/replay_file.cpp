// Replay files: read, written back, and read again. Whatever a file says must survive the
// round trip: the second reading accepts what the first one wrote and writes back the same
// text (keys and paths with any bytes in them included).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/ReplayFile.h"
#include "app/Verbs.h"

namespace {

bool Read(std::string_view text, td::ReplayFile& file, int& line, std::string& fault) {
  return td::ReadReplay(
      text, file.header, file.endDump,
      [&file](td::ReplayStep& step, std::string&) {
        file.steps.push_back(std::move(step));
        return true;
      },
      line, fault);
}

std::string Write(const td::ReplayFile& file) {
  std::string text = td::FormatReplayHeader(file.header);
  for (const td::ReplayStep& step : file.steps) text += td::FormatReplayStep(step);
  if (file.endDump) text += td::VerbLineText(td::Dialect::Replay, td::Verb::End, {*file.endDump});
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  td::ReplayFile first;
  int line = 0;
  std::string fault;
  if (!Read(text, first, line, fault)) return 0;
  const std::string written = Write(first);
  td::ReplayFile second;
  if (!Read(written, second, line, fault)) {
    std::fprintf(stderr, "what was written does not read back: line %d: %s\n%s", line, fault.c_str(), written.c_str());
    __builtin_trap();
  }
  if (second.steps.size() != first.steps.size() || Write(second) != written) {
    std::fprintf(stderr, "what was written reads back otherwise:\n%s---\n%s", written.c_str(), Write(second).c_str());
    __builtin_trap();
  }
  return 0;
}
