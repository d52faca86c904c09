/*
 * Turns a level table file, or text already in memory, into a checked table, passing any fault
 * back in the result with the path or name in front.
 */
#include "app/LevelTableFile.h"

#include "engine/files/InputFile.h"
#include "platform/json/JsonText.h"

namespace td {

LevelTableLoad LoadLevelTable(const std::string& path) {
  std::string text, fault;
  if (!ReadInputFile(path, kMaxLevelTableBytes, text, fault)) return {nullptr, path + ": " + fault};
  return ParseLevelTable(text, path);
}

LevelTableLoad ParseLevelTable(const std::string& text, const std::string& name) {
  // Guards callers that pass text directly; LoadLevelTable has already read under this limit.
  if (text.size() > kMaxLevelTableBytes)
    return {nullptr, name + ": is too large (" + std::to_string(text.size()) + " bytes; the limit is " + DescribeBytes(kMaxLevelTableBytes) + ")"};
  return ReadLevelTable(ParseJson(text), name);
}

}  // namespace td
