// A power cut at any moment, for tests: preloaded into the game (LD_PRELOAD), this keeps a copy
// of every file of the folder TROOPDASH_SYNCED_DIR as it was at its last fsync or fdatasync,
// by the same name in TROOPDASH_SYNCED_COPY, and drops the copy when the file is removed. The
// copies are what a disk holds after the power goes: what was synced, and nothing written since.
// Not part of the test binary (its sources end in .cpp): it is its own small library.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <class Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// The copy's path for `path` when it is a file right inside the watched folder.
bool CopyPath(const char* path, std::string& copy) {
  const char* dir = std::getenv("TROOPDASH_SYNCED_DIR");
  const char* copies = std::getenv("TROOPDASH_SYNCED_COPY");
  if (dir == nullptr || copies == nullptr) return false;
  const size_t length = std::strlen(dir);
  if (std::strncmp(path, dir, length) != 0 || path[length] != '/' || std::strchr(path + length + 1, '/')) return false;
  copy = std::string(copies) + "/" + (path + length + 1);
  return true;
}

void Keep(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = '\0';
  std::string copy;
  if (!CopyPath(path, copy)) return;
  const int in = open(path, O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  const std::string part = copy + ".part";
  const int out = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  char buffer[65536];
  ssize_t got = 0;
  bool whole = out >= 0;
  while (whole && (got = read(in, buffer, sizeof buffer)) > 0) whole = write(out, buffer, static_cast<size_t>(got)) == got;
  close(in);
  if (out >= 0) close(out);
  if (whole && got == 0) std::rename(part.c_str(), copy.c_str());
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  const int rc = real(fd);
  if (rc == 0) Keep(fd);
  return rc;
}

extern "C" int fdatasync(int fd) {
  static const auto real = Real<int (*)(int)>("fdatasync");
  const int rc = real(fd);
  if (rc == 0) Keep(fd);
  return rc;
}

// A removed file is taken as gone for good (a journal deleted at commit stays deleted).
extern "C" int unlink(const char* path) {
  static const auto real = Real<int (*)(const char*)>("unlink");
  const int rc = real(path);
  std::string copy;
  if (rc == 0 && CopyPath(path, copy)) real(copy.c_str());
  return rc;
}
