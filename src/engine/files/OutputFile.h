#pragma once
// OutputFile: a file the game writes as it goes (a replay), made so that what it writes can be
// trusted and nothing else is touched.
//
// Implements: only a regular file is written: a FIFO, a device, a socket or a folder is refused
// at once (without waiting for a reader), and a symbolic link is refused rather than followed
// where the caller asks; each Append reaches the file whole or not at all (a write that fails
// part way, as on a full disk, is cut back off), so the file always ends where the last whole
// Append ended; Sync puts it on the disk.
// Leaves out: buffering (a caller hands over whole lines, a frame's worth at a time).

#include <memory>
#include <string>
#include <string_view>

namespace td {

class OutputFile {
 public:
  // Creates or empties `path`; nullptr with `fault` as the end of a sentence that starts with
  // the path ("is a FIFO (named pipe), not a file").
  static std::unique_ptr<OutputFile> Create(const std::string& path, bool followLinks, std::string& fault);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False with `fault` when not every byte could be written; the file then ends as it did.
  bool Append(std::string_view bytes, std::string& fault);
  bool Sync(std::string& fault);
  const std::string& path() const { return path_; }

 private:
  OutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  int fd_;
  std::string path_;
  long long size_ = 0;  // where the last whole Append ended
};

}  // namespace td
