#pragma once
// Whole runs of the real binary: a fresh folder per test for the save and the scripts, the
// binary's stdout and stderr, and its one-JSON-object-a-line reports.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace td::test {

struct RunResult {
  int exitCode = -1;
  std::string out, err;
};

struct WholeRun : ::testing::Test {
  std::filesystem::path dir;
  WholeRun() {
    dir = std::filesystem::temp_directory_path() /
          ("troopdash-run-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~WholeRun() override { std::filesystem::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  RunResult Run(const std::string& args) {
    const std::string errFile = (dir / "stderr.txt").string();
    const std::string command = std::string(TROOPDASH_BINARY) + " " + args + " 2>" + errFile;
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    std::stringstream text;
    text << err.rdbuf();
    result.err = text.str();
    return result;
  }
  std::string DataDir() const { return "--data-dir " + (dir / "data").string(); }
};

// Every report of a run, in order.
inline std::vector<nlohmann::json> Reports(const std::string& out) {
  std::vector<nlohmann::json> reports;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.front() == '{') reports.push_back(nlohmann::json::parse(line));
  return reports;
}

// The reports of one kind ("dump", "inspect", "store", "tap", "ad"), their bodies in order.
inline std::vector<nlohmann::json> Of(const std::vector<nlohmann::json>& reports, const char* kind) {
  std::vector<nlohmann::json> found;
  for (const auto& r : reports)
    if (r.contains(kind)) found.push_back(r[kind]);
  return found;
}

}  // namespace td::test
