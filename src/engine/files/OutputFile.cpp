#include "engine/files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/files/InputFile.h"

namespace td {

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, bool followLinks, std::string& fault) {
  // A look first, for the plain words; the opened file is checked again below.
  struct stat st {};
  if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0) {
    if (fault = KindFault(st.st_mode); !fault.empty()) return nullptr;
  }
  // Non-blocking: opening a FIFO with no reader fails at once instead of waiting for one.
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    const int error = errno;
    fault = error == ELOOP    ? KindFault(S_IFLNK)
            : error == EISDIR ? KindFault(S_IFDIR)
            : error == ENXIO  ? "is a FIFO (named pipe) or a socket, not a file"
                              : std::string("cannot be written (") + std::strerror(error) + ")";
    return nullptr;
  }
  if (::fstat(fd, &st) != 0 || !(fault = KindFault(st.st_mode)).empty() || ::ftruncate(fd, 0) != 0) {
    if (fault.empty()) fault = std::string("cannot be written (") + std::strerror(errno) + ")";
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::unique_ptr<OutputFile>(new OutputFile(fd, path));
}

OutputFile::~OutputFile() { ::close(fd_); }

bool OutputFile::Append(std::string_view bytes, std::string& fault) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      fault = std::strerror(wrote < 0 ? errno : ENOSPC);
      // What part of it got there goes again: the file ends at its last whole line.
      if (::ftruncate(fd_, size_) == 0) ::lseek(fd_, size_, SEEK_SET);
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  size_ += static_cast<long long>(done);
  return true;
}

bool OutputFile::Sync(std::string& fault) {
  if (::fsync(fd_) == 0) return true;
  fault = std::strerror(errno);
  return false;
}

}  // namespace td
