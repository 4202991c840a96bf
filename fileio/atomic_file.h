// Every write of a document, a data file or a history folder goes through here, so that a
// crash or a full disk never leaves a half-written file under a name that mattered:
// - AtomicFile and writeReplace: the bytes go to a temporary file beside the final name
//   (".<name>.tmp<process>-<n>-<m>"), which is flushed to disk and renamed over the final
//   name only once complete. Links and existing files are treated as resolveReplaceTarget says.
//   The temporary is readable by the user alone until it is complete; then a replaced file
//   keeps its permissions, and a new one gets those its FileAccess asks for.
// - writeNew: a file that must not exist yet, written and flushed.
// - renameNoReplace, syncFolder: moving a finished folder into place and making that durable.
// Failures raise EFileCreateError naming the file given and the system's cause.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string_view>

namespace duetto::fileio {

// Whether writes wait until the bytes and the names are on disk (fsync of the file and of its
// folder). On by default; a program whose files need not survive a crash of the machine (the
// fuzzing programs, which write thousands of files a second) turns it off.
void setDurableWrites(bool on);

// Who may read a file that a write creates (a file replaced keeps its own permissions):
// - kNormal: 0666 less the umask, as any new document the user saves;
// - kPrivate: the user alone (0600) whatever the umask, for the data folder's files, which
//   hold the user's answers and details.
enum class FileAccess { kNormal, kPrivate };

// The permission bits a new file of `access` gets under the process's current umask.
mode_t newFileMode(FileAccess access);

class AtomicFileBuffer;

// A file that replaces its final name only once it is complete. Until commit() the file that
// had the final name stays untouched; a file discarded (or destroyed without commit()) leaves
// nothing behind.
class AtomicFile {
 public:
  // Creates the temporary beside the file `finalName` resolves to, readable by the user alone.
  // Throws EFileCreateError when the name may not be replaced or the temporary cannot be
  // created. `access` is for a final name that does not exist yet.
  explicit AtomicFile(const std::filesystem::path& finalName, FileAccess access = FileAccess::kNormal);
  ~AtomicFile();  // discards the temporary unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends bytes. A failed write is remembered (writeError()) and reported by commit().
  void write(std::string_view bytes);

  // A stream writing into the temporary. Every stream shares one buffer that this object keeps
  // alive, so commit() still flushes what a stream's owner left unflushed, and a stream that
  // outlives commit() or discard() only fails its writes.
  std::unique_ptr<std::ostream> openStream();

  // Flushes the buffer, gives the file its final permissions, writes it to disk, closes it and
  // renames it over the final name.
  // On failure the temporary is removed, the final name is left as it was, and
  // EFileCreateError is thrown.
  void commit();
  // Closes and removes the temporary; the final name is left as it was.
  void discard() noexcept;

  // The first error a write into the temporary met (a full disk, say), or 0. A stream whose
  // writes failed only knows that they failed; this is why.
  int writeError() const noexcept;

  const std::filesystem::path& name() const { return name_; }  // the name given
  const std::filesystem::path& temporaryName() const { return temporary_; }
  const std::filesystem::path& target() const { return target_; }  // the name replaced on commit()
  bool pending() const { return pending_; }

 private:
  std::filesystem::path name_;
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::shared_ptr<AtomicFileBuffer> buffer_;
  mode_t finalMode_ = 0;  // the permissions the file gets once complete
  bool pending_ = false;
};

// Replaces (or creates) `target` with exactly `bytes`, as AtomicFile does.
void writeReplace(const std::filesystem::path& target, std::string_view bytes,
                  FileAccess access = FileAccess::kNormal);

// Creates `file` with exactly `bytes` and the permissions of `access`, and flushes it to disk.
// Returns false, writing nothing, when the name is taken (links are not followed). A failed
// write removes the file.
bool writeNew(const std::filesystem::path& file, std::string_view bytes, FileAccess access = FileAccess::kNormal);

// Renames `from` to `to` unless `to` exists (a plain rename would replace an empty folder).
// Returns false when it exists; throws EFileCreateError naming `to` on other failures.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries (a new file's name, a rename) to disk. A file system that cannot
// flush a folder is no error; the files in it are flushed all the same.
void syncFolder(const std::filesystem::path& folder);

// Removes the temporaries in `folder` that a writer killed in the middle of a write left
// behind, for the final names `owned` accepts. A temporary of a write still running in another
// process is left alone unless it is a day old. Returns how many files were removed.
int removeStaleTemporaries(const std::filesystem::path& folder,
                           const std::function<bool(const std::string& finalName)>& owned);

}  // namespace duetto::fileio
