/*
 * Decides whether a path may be read, and reads it. Each check returns its complaint as text, with
 * an empty string for a pass, so the first non-empty one ends the work. CheckInputFile judges the
 * path by name, while ReadInputFile opens first and judges the descriptor it then reads from.
 */
#include "engine/files/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace td {

std::string KindFault(unsigned mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a FIFO (named pipe), not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  // Only a mode from lstat can get here, since stat and fstat on an opened path report the link's
  // target.
  if (S_ISLNK(mode)) return "is a symbolic link, which is not followed";
  return "is not a regular file";
}

namespace {

std::string SizeFault(const struct stat& st, std::uintmax_t maxBytes) {
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  if (size <= maxBytes) return "";
  return "is too large (" + std::to_string(size) + " bytes; the limit is " + DescribeBytes(maxBytes) + ")";
}

std::string OpenFault(int error) {
  // ENOTDIR means that a parent in the path is not a folder, so nothing can exist there.
  if (error == ENOENT || error == ENOTDIR) return "does not exist";
  return std::string("cannot be read (") + std::strerror(error) + ")";
}

// Non-blocking, so that even opening a FIFO with no writer returns at once.
int OpenForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }

}  // namespace

std::string DescribeBytes(std::uintmax_t bytes) {
  // Only exact multiples get a unit: 65536 gives "64 KiB", 1536 stays "1536 bytes".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string CheckInputFile(const std::string& path, std::uintmax_t maxBytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return OpenFault(errno);
  // Judged before the open, so a path seen as a device or FIFO is not opened at all.
  if (std::string kind = KindFault(st.st_mode); !kind.empty()) return kind;
  if (std::string size = SizeFault(st, maxBytes); !size.empty()) return size;
  const int fd = OpenForReading(path);
  if (fd < 0) return OpenFault(errno);
  ::close(fd);
  return "";
}

bool ReadInputFile(const std::string& path, std::uintmax_t maxBytes, std::string& text, std::string& fault) {
  text.clear();
  const int fd = OpenForReading(path);
  if (fd < 0) {
    fault = OpenFault(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    fault = OpenFault(errno);
  else if (fault = KindFault(st.st_mode); fault.empty())
    fault = SizeFault(st, maxBytes);
  // Read to the end, not to the size fstat saw: the file may grow meanwhile, and the limit
  // still holds.
  char buffer[16384];
  while (fault.empty()) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal cut the read short before any data came; trying again loses nothing.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fault = OpenFault(errno);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // Tested after each append, so text passes the limit by at most one buffer before the loop
    // ends.
    if (text.size() > maxBytes) fault = "is too large (more than the limit of " + DescribeBytes(maxBytes) + ")";
  }
  ::close(fd);
  // A failure part way leaves no partial text for the caller.
  if (!fault.empty()) text.clear();
  return fault.empty();
}

}  // namespace td
