// Link and permission checks shared by every writer that replaces a whole file.
#include "engine/replace_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace duetto::engine {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on a chain of links

std::string CauseText(int error, const std::string& reason) {
  const std::string system = std::strerror(error);
  return reason.empty() ? system : reason + " (" + system + ")";
}

fs::path FolderOf(const fs::path& name) {
  return name.has_parent_path() ? name.parent_path() : fs::path(".");
}

// The text of a link, read without following it.
fs::path ReadLink(const fs::path& link) {
  std::vector<char> text(256);
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), text.data(), text.size());
    if (n < 0) throw EOutputFileError(errno);
    if (static_cast<std::size_t>(n) < text.size())
      return fs::path(std::string(text.data(), static_cast<std::size_t>(n)));
    text.resize(text.size() * 2);
  }
}

}  // namespace

EOutputFileError::EOutputFileError(int error, const std::string& reason)
    : std::system_error(error, std::generic_category(), CauseText(error, reason)),
      cause_(CauseText(error, reason)) {}

bool MayFollowLink(uid_t follower, uid_t linkOwner, mode_t folderMode, uid_t folderOwner) {
  const bool sharedFolder = (folderMode & S_ISVTX) && (folderMode & S_IWOTH);
  return !sharedFolder || linkOwner == follower || linkOwner == folderOwner;
}

TReplaceTarget ResolveReplaceTarget(const fs::path& name) {
  TReplaceTarget target;
  // The folders on the way are the kernel's to resolve (with its own rule); only links in the
  // last place are followed here, each one checked.
  fs::path current = name;
  struct stat st {};
  for (int hops = 0;; ++hops) {
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) throw EOutputFileError(errno);
      target.path = current;  // nothing there yet: the file is created under this name
      return target;
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (hops == kMaxLinkHops) throw EOutputFileError(ELOOP);
    const fs::path folder = FolderOf(current);
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) != 0) throw EOutputFileError(errno);
    if (!MayFollowLink(::geteuid(), st.st_uid, folderStat.st_mode, folderStat.st_uid)) {
      throw EOutputFileError(EACCES, "\"" + current.string() +
                                         "\" is a symbolic link that another user made in a folder everyone "
                                         "may write to; it is not followed");
    }
    const fs::path link = ReadLink(current);
    current = link.is_absolute() || !current.has_parent_path() ? link : current.parent_path() / link;
  }

  if (S_ISDIR(st.st_mode)) throw EOutputFileError(EISDIR);
  if (!S_ISREG(st.st_mode))
    throw EOutputFileError(EINVAL, "\"" + current.string() + "\" is not a regular file");
  // A file the user could not overwrite in place is not replaced either. The owner's own
  // write bit counts even where the system would let the administrator write.
  if (st.st_uid == ::geteuid() && !(st.st_mode & S_IWUSR)) throw EOutputFileError(EACCES);
  const int probe = ::open(current.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (probe < 0) throw EOutputFileError(errno);
  ::close(probe);

  target.path = current;
  target.exists = true;
  target.mode = st.st_mode & 07777;
  return target;
}

}  // namespace duetto::engine
