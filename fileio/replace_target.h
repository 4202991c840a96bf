// Which file a whole-file replacement of a name replaces, for every writer alike (the agenda
// output, the data files):
// - a symbolic link is followed only where the kernel's protected-symlinks rule would follow
//   it: the link belongs to the user, or its folder is not a shared one (sticky and writable
//   by everyone), or the link belongs to the folder's owner. A link planted by another user in
//   /tmp is refused, so an export to /tmp/agenda.pdf cannot replace a file the link points to;
// - an existing file must be a regular file the user may write. A file whose owner has made it
//   read-only is not replaced, not even by the administrator.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace duetto::fileio {

struct ReplaceTarget {
  std::filesystem::path path;  // the name the finished file is renamed to
  bool exists = false;         // a file of that name exists and may be replaced
  mode_t mode = 0;             // its permission bits, for the replacement
};

// Resolves `name` as described above. Throws EFileCreateError (naming `name`) when it may not
// be replaced. A name that does not exist yet (or a followed link that points nowhere) is
// returned as the name to create.
ReplaceTarget resolveReplaceTarget(const std::filesystem::path& name);

// The kernel's rule (fs.protected_symlinks) for following a link owned by `linkOwner` in a
// folder of mode `folderMode` owned by `folderOwner`, for the user `follower`.
bool mayFollowLink(uid_t follower, uid_t linkOwner, mode_t folderMode, uid_t folderOwner);

}  // namespace duetto::fileio
