// The link and permission checks of a whole-file replacement.
#include "fileio/replace_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fileio/file_error.h"

namespace duetto::fileio {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on a chain of links

fs::path folderOf(const fs::path& name) {
  return name.has_parent_path() ? name.parent_path() : fs::path(".");
}

// The text of a link, read without following it; `name` is the name the caller asked for.
fs::path readLink(const fs::path& link, const fs::path& name) {
  std::vector<char> text(256);
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), text.data(), text.size());
    if (n < 0) throw EFileCreateError(name, causeText(errno));
    if (static_cast<std::size_t>(n) < text.size())
      return fs::path(std::string(text.data(), static_cast<std::size_t>(n)));
    text.resize(text.size() * 2);
  }
}

}  // namespace

bool mayFollowLink(uid_t follower, uid_t linkOwner, mode_t folderMode, uid_t folderOwner) {
  const bool sharedFolder = (folderMode & S_ISVTX) && (folderMode & S_IWOTH);
  return !sharedFolder || linkOwner == follower || linkOwner == folderOwner;
}

ReplaceTarget resolveReplaceTarget(const fs::path& name) {
  const auto refuse = [&name](int error, const std::string& reason = {}) {
    return EFileCreateError(name, causeText(error, reason));
  };
  ReplaceTarget target;
  // The folders on the way are the kernel's to resolve (with its own rule); only links in the
  // last place are followed here, each one checked.
  fs::path current = name;
  struct stat st {};
  for (int hops = 0;; ++hops) {
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) throw refuse(errno);
      target.path = current;  // nothing there yet: the file is created under this name
      return target;
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (hops == kMaxLinkHops) throw refuse(ELOOP);
    struct stat folderStat {};
    if (::stat(folderOf(current).c_str(), &folderStat) != 0) throw refuse(errno);
    if (!mayFollowLink(::geteuid(), st.st_uid, folderStat.st_mode, folderStat.st_uid)) {
      throw refuse(EACCES, "\"" + current.string() +
                               "\" is a symbolic link that another user made in a folder everyone "
                               "may write to; it is not followed");
    }
    const fs::path link = readLink(current, name);
    current = link.is_absolute() || !current.has_parent_path() ? link : current.parent_path() / link;
  }

  if (S_ISDIR(st.st_mode)) throw refuse(EISDIR);
  if (!S_ISREG(st.st_mode)) throw refuse(EINVAL, "\"" + current.string() + "\" is not a regular file");
  // A file the user could not overwrite in place is not replaced either. The owner's own
  // write bit counts even where the system would let the administrator write.
  if (st.st_uid == ::geteuid() && !(st.st_mode & S_IWUSR)) throw refuse(EACCES);
  const int probe = ::open(current.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (probe < 0) throw refuse(errno);
  ::close(probe);

  target.path = current;
  target.exists = true;
  target.mode = st.st_mode & 07777;
  return target;
}

}  // namespace duetto::fileio
