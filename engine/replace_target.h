// Which file a whole-file replacement of a name replaces. The agenda output and the data files
// are both written to a temporary file that is renamed over the final name; this decides, for
// both alike, what that final name is and whether it may be replaced at all:
// - a symbolic link is followed only where the kernel's protected-symlinks rule would follow
//   it: the link belongs to the user, or its folder is not a shared one (sticky and writable
//   by everyone), or the link belongs to the folder's owner. A link planted by another user in
//   /tmp is refused, so an export to /tmp/agenda.pdf cannot replace a file the link points to;
// - an existing file must be a regular file the user may write. A file whose owner has made it
//   read-only is not replaced, not even by the administrator.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace duetto::engine {

// A file that cannot be created, written or replaced. code() is the system's error; Cause() is
// what to tell the user: the system's error text, after the reason in words where the system's
// text alone would not explain it.
class EOutputFileError : public std::system_error {
 public:
  explicit EOutputFileError(int error, const std::string& reason = {});
  const std::string& Cause() const noexcept { return cause_; }

 private:
  std::string cause_;
};

struct TReplaceTarget {
  std::filesystem::path path;  // the name the finished file is renamed to
  bool exists = false;         // a file of that name exists and may be replaced
  mode_t mode = 0;             // its permission bits, for the replacement
};

// Resolves `name` as described above. Throws EOutputFileError when it may not be replaced.
// A name that does not exist yet (or a followed link that points nowhere) is returned as
// the name to create.
TReplaceTarget ResolveReplaceTarget(const std::filesystem::path& name);

// The kernel's rule (fs.protected_symlinks) for following a link owned by `linkOwner` in a
// folder of mode `folderMode` owned by `folderOwner`, for the user `follower`.
bool MayFollowLink(uid_t follower, uid_t linkOwner, mode_t folderMode, uid_t folderOwner);

}  // namespace duetto::engine
