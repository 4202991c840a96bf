// Temporary file, write, flush, rename: the one implementation of it in the program.
#include "fileio/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <regex>
#include <streambuf>
#include <string>
#include <vector>

#include "fileio/file_error.h"
#include "fileio/replace_target.h"

namespace duetto::fileio {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> durableWrites{true};

fs::path folderOf(const fs::path& name) {
  return name.has_parent_path() ? name.parent_path() : fs::path(".");
}

// Writes all of `n` bytes; returns 0 or the error.
int writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd, p, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    p += written;
    n -= static_cast<std::size_t>(written);
  }
  return 0;
}

// Flushes a folder to disk; returns 0 or the error. A folder some file systems cannot flush
// (EINVAL, ENOTSUP) counts as flushed.
int flushFolder(const fs::path& folder) {
  if (!durableWrites) return 0;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error == EINVAL || error == ENOTSUP ? 0 : error;
}

// The temporaries' names: ".<final name>.tmp<process>-<counter>-<random>".
const std::regex& temporaryPattern() {
  static const std::regex pattern(R"(\.(.+)\.tmp([0-9]{1,9})-[0-9]+-[0-9]+)");
  return pattern;
}

// The process's umask, read without changing it where the system tells it (/proc, Linux 4.7
// and later); elsewhere set and put back at once.
mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
  }
  static std::mutex mutex;
  const std::lock_guard<std::mutex> lock(mutex);
  const mode_t mask = ::umask(077);
  ::umask(mask);
  return mask;
}

// Creates a new file with a name no other file has, beside `target`, created exclusively so
// that two writers never share one, and readable by the user alone: the file is visible
// before it is complete. Returns the descriptor and sets `temporary`.
int createTemporaryBeside(const fs::path& target, const fs::path& name, fs::path& temporary) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 random{std::random_device{}()};
  const fs::path folder = folderOf(target);
  std::string stem = "." + target.filename().string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder / (stem + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                          std::to_string(random() % 1000000));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno == ENAMETOOLONG && stem != ".duetto") {
      stem = ".duetto";  // a final name near the length limit gets a short temporary name
      continue;
    }
    if (errno != EEXIST) throw EFileCreateError(name, causeText(errno));
  }
  throw EFileCreateError(name, causeText(EEXIST));
}

}  // namespace

void setDurableWrites(bool on) { durableWrites = on; }

mode_t newFileMode(FileAccess access) {
  return access == FileAccess::kPrivate ? mode_t{0600} : mode_t{0666} & ~currentUmask();
}

// A write buffer on a file descriptor it owns. The first failed write is remembered; every
// later write fails too, so a stream on it cannot report a half-written file as good.
class AtomicFileBuffer : public std::streambuf {
 public:
  explicit AtomicFileBuffer(int fd) : fd_(fd), data_(kSize) {
    setp(data_.data(), data_.data() + data_.size());
  }
  ~AtomicFileBuffer() override { closeQuietly(); }
  AtomicFileBuffer(const AtomicFileBuffer&) = delete;
  AtomicFileBuffer& operator=(const AtomicFileBuffer&) = delete;

  int fd() const { return fd_; }

  // Writes what is buffered, gives the file the permissions `mode` (the file is complete now),
  // flushes it to disk and closes it. Returns 0 or the error.
  int finish(mode_t mode) {
    if (fd_ < 0) return error_ ? error_ : EBADF;
    drain();
    // A failure leaves the file readable by the user alone, which is no reason to lose it.
    if (!error_) (void)::fchmod(fd_, mode);
    if (!error_ && durableWrites && ::fsync(fd_) != 0) error_ = errno;
    if (::close(fd_) != 0 && !error_ && errno != EINTR) error_ = errno;
    fd_ = -1;
    return error_;
  }

  // The first write error, or 0.
  int writeError() const noexcept { return closedQuietly_ ? 0 : error_; }

  void closeQuietly() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!error_) {
      error_ = EBADF;
      closedQuietly_ = true;
    }
  }

 protected:
  int_type overflow(int_type ch) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n <= 0) return 0;
    const auto size = static_cast<std::size_t>(n);
    if (size <= static_cast<std::size_t>(epptr() - pptr()) && !error_ && fd_ >= 0) {
      std::memcpy(pptr(), s, size);
      pbump(static_cast<int>(n));
      return n;
    }
    if (!drain()) return 0;
    if (size >= data_.size()) return writeThrough(s, size) ? n : 0;
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(n));
    return n;
  }

  int sync() override { return drain() ? 0 : -1; }

 private:
  static constexpr std::size_t kSize = 64 * 1024;

  bool drain() {
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    setp(data_.data(), data_.data() + data_.size());
    return writeThrough(data_.data(), pending);
  }

  bool writeThrough(const char* p, std::size_t n) {
    if (error_) return false;
    error_ = fd_ < 0 ? EBADF : writeAll(fd_, p, n);
    return error_ == 0;
  }

  int fd_;
  std::vector<char> data_;
  int error_ = 0;
  bool closedQuietly_ = false;  // error_ only says that the file was closed unfinished
};

namespace {

// A stream that keeps its buffer alive.
class SharedBufferStream : public std::ostream {
 public:
  explicit SharedBufferStream(std::shared_ptr<AtomicFileBuffer> buffer)
      : std::ostream(buffer.get()), buffer_(std::move(buffer)) {}

 private:
  std::shared_ptr<AtomicFileBuffer> buffer_;
};

}  // namespace

AtomicFile::AtomicFile(const fs::path& finalName, FileAccess access) : name_(finalName) {
  const ReplaceTarget target = resolveReplaceTarget(finalName);
  target_ = target.path;
  // The replacement keeps the permissions of the file it replaces.
  finalMode_ = target.exists ? target.mode : newFileMode(access);
  const int fd = createTemporaryBeside(target_, name_, temporary_);
  buffer_ = std::make_shared<AtomicFileBuffer>(fd);
  pending_ = true;
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::write(std::string_view bytes) {
  buffer_->sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::unique_ptr<std::ostream> AtomicFile::openStream() {
  return std::make_unique<SharedBufferStream>(buffer_);
}

void AtomicFile::commit() {
  if (!pending_) throw EFileCreateError(name_, causeText(EBADF));
  if (const int error = buffer_->finish(finalMode_); error != 0) {
    discard();
    throw EFileCreateError(name_, causeText(error));
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    discard();
    throw EFileCreateError(name_, causeText(error));
  }
  pending_ = false;
  // Make the rename itself durable; a failure here leaves a complete file either way.
  (void)flushFolder(folderOf(target_));
}

int AtomicFile::writeError() const noexcept { return buffer_ ? buffer_->writeError() : 0; }

void AtomicFile::discard() noexcept {
  if (buffer_) buffer_->closeQuietly();
  if (pending_) ::unlink(temporary_.c_str());
  pending_ = false;
}

void writeReplace(const fs::path& target, std::string_view bytes, FileAccess access) {
  AtomicFile file(target, access);
  file.write(bytes);
  file.commit();
}

bool writeNew(const fs::path& file, std::string_view bytes, FileAccess access) {
  const bool isPrivate = access == FileAccess::kPrivate;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, isPrivate ? 0600 : 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw EFileCreateError(file, causeText(errno));
  }
  // The umask may have taken the user's own bits too; a private file is exactly 0600.
  int error = isPrivate && ::fchmod(fd, 0600) != 0 ? errno : 0;
  if (!error) error = writeAll(fd, bytes.data(), bytes.size());
  if (!error && durableWrites && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
  if (error) {
    ::unlink(file.c_str());
    throw EFileCreateError(file, causeText(error));
  }
  return true;
}

bool renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST || errno == ENOTEMPTY) return false;
  if (errno != EINVAL && errno != ENOSYS) throw EFileCreateError(to, causeText(errno));
  // A file system without the no-replace rename: look first (only this program writes there).
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) throw EFileCreateError(to, causeText(errno));
  return true;
}

void syncFolder(const fs::path& folder) {
  if (const int error = flushFolder(folder)) throw EFileCreateError(folder, causeText(error));
}

int removeStaleTemporaries(const fs::path& folder, const std::function<bool(const std::string&)>& owned) {
  // A write lasts seconds; a temporary this old is left over whoever wrote it.
  constexpr auto kCertainlyStale = std::chrono::hours(24);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  const auto now = fs::file_time_type::clock::now();
  int removed = 0;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    std::smatch match;
    if (!std::regex_match(name, match, temporaryPattern()) || !owned(match[1].str())) continue;
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    // The writer's process: this one (from an earlier run with the same number) or gone.
    const pid_t writer = static_cast<pid_t>(std::stol(match[2].str()));
    const bool writerGone = writer == ::getpid() || (::kill(writer, 0) != 0 && errno == ESRCH);
    const auto written = entry.last_write_time(ec);
    const bool old = !ec && now - written > kCertainlyStale;
    if ((writerGone || old) && ::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace duetto::fileio
