// An output file that replaces its final name only once it is complete: the data goes to a
// temporary file in the same folder, which is flushed to disk and renamed over the final name
// on Commit. Until then the file that had the final name stays untouched; a file that is
// discarded (or destroyed without Commit) leaves nothing behind.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>

namespace duetto::engine {

class TOutputFileBuffer;

class TAtomicOutputFile {
 public:
  // Creates the temporary file beside the file that `finalName` names. A symbolic link is
  // followed, and an existing file replaced, only as ResolveReplaceTarget allows (a link
  // another user planted in a shared folder, a read-only file, a folder or anything other than
  // a regular file are refused). An existing final file keeps its permissions. Throws
  // EOutputFileError (a std::system_error) when the temporary cannot be created or the final
  // name may not be replaced.
  explicit TAtomicOutputFile(const std::filesystem::path& finalName);
  ~TAtomicOutputFile();  // discards the temporary unless committed
  TAtomicOutputFile(const TAtomicOutputFile&) = delete;
  TAtomicOutputFile& operator=(const TAtomicOutputFile&) = delete;

  // A stream writing into the temporary. Every stream shares one buffer that this object keeps
  // alive, so Commit still flushes what a stream's owner left unflushed, and a stream that
  // outlives Commit or Discard only fails its writes.
  std::unique_ptr<std::ostream> OpenStream();

  // Flushes the buffer, writes the file to disk, closes it and renames it over the final name.
  // On failure the temporary is removed, the final name is left as it was, and
  // EOutputFileError is thrown.
  void Commit();
  // Closes and removes the temporary; the final name is left as it was.
  void Discard() noexcept;

  // The first error a write into the temporary met (a full disk, say), or 0. A stream whose
  // writes failed only knows that they failed; this is why.
  int WriteError() const noexcept;

  const std::filesystem::path& Name() const { return name_; }  // the name given
  const std::filesystem::path& TemporaryName() const { return temporary_; }
  const std::filesystem::path& Target() const { return target_; }  // the name replaced on Commit
  bool Pending() const { return pending_; }

 private:
  std::filesystem::path name_;
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::shared_ptr<TOutputFileBuffer> buffer_;
  bool pending_ = false;
};

}  // namespace duetto::engine
