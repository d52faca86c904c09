#pragma once
// Runs the real troopdash binary in a shell and collects its exit code, stdout and stderr, in a
// scratch folder of its own that goes when the test ends.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace td::test {

struct BinaryResult {
  int exitCode = -1;
  std::string out, err;
};

struct ScratchDir {
  std::filesystem::path dir;
  explicit ScratchDir(const std::string& what) {
    dir = std::filesystem::temp_directory_path() /
          ("troopdash-" + what + "-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~ScratchDir() { std::filesystem::remove_all(dir); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// `command` runs through the shell (environment assignments and all); stderr goes to a file in
// `scratch`.
inline BinaryResult RunShell(const ScratchDir& scratch, const std::string& command) {
  const std::string errFile = scratch / "stderr.txt";
  BinaryResult result;
  FILE* pipe = popen((command + " 2>" + errFile).c_str(), "r");
  std::array<char, 65536> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = ReadText(errFile);
  return result;
}

inline BinaryResult RunGame(const ScratchDir& scratch, const std::string& args) {
  return RunShell(scratch, std::string(TROOPDASH_BINARY) + " " + args);
}

}  // namespace td::test
