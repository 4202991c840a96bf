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
  // Creates the temporary file beside `finalName`. When `finalName` is a symbolic link, the
  // file it points to is the one replaced. An existing final file keeps its permissions. Throws
  // std::system_error when the temporary cannot be created or an existing final name could not
  // be written (a folder, a file without write permission, something other than a file).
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
  // std::system_error is thrown.
  void Commit();
  // Closes and removes the temporary; the final name is left as it was.
  void Discard() noexcept;

  const std::filesystem::path& TemporaryName() const { return temporary_; }
  const std::filesystem::path& Target() const { return target_; }  // the name replaced on Commit
  bool Pending() const { return pending_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::shared_ptr<TOutputFileBuffer> buffer_;
  bool pending_ = false;
};

}  // namespace duetto::engine
