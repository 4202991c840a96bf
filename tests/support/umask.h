// A umask on demand: while a Umask lives, the process's umask is the one given; the old one
// comes back after. Also the permission bits of a file, for comparing with a mode.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace duetto::test {

class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t saved_;
};

// The permission bits of `path` itself (a link is not followed), or -1 when it is not there.
inline int permissionBits(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

}  // namespace duetto::test
