#include "engine/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "engine/replace_target.h"

namespace duetto::engine {

// A write buffer on a file descriptor it owns. The first failed write is remembered; every
// later write fails too, so a stream on it cannot report a half-written file as good.
class TOutputFileBuffer : public std::streambuf {
 public:
  explicit TOutputFileBuffer(int fd) : fd_(fd), data_(kSize) {
    setp(data_.data(), data_.data() + data_.size());
  }
  ~TOutputFileBuffer() override { CloseQuietly(); }
  TOutputFileBuffer(const TOutputFileBuffer&) = delete;
  TOutputFileBuffer& operator=(const TOutputFileBuffer&) = delete;

  // Writes what is buffered, flushes the file to disk and closes it. Returns 0 or the error.
  int Finish() {
    if (fd_ < 0) return error_ ? error_ : EBADF;
    Drain();
    if (!error_ && ::fsync(fd_) != 0) error_ = errno;
    if (::close(fd_) != 0 && !error_ && errno != EINTR) error_ = errno;
    fd_ = -1;
    return error_;
  }

  // The first write error, or 0.
  int WriteError() const noexcept { return closedQuietly_ ? 0 : error_; }

  void CloseQuietly() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!error_) {
      error_ = EBADF;
      closedQuietly_ = true;
    }
  }

 protected:
  int_type overflow(int_type ch) override {
    if (!Drain()) return traits_type::eof();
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
    if (!Drain()) return 0;
    if (size >= data_.size()) return WriteAll(s, size) ? n : 0;
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(n));
    return n;
  }

  int sync() override { return Drain() ? 0 : -1; }

 private:
  static constexpr std::size_t kSize = 64 * 1024;

  bool Drain() {
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    setp(data_.data(), data_.data() + data_.size());
    return WriteAll(data_.data(), pending);
  }

  bool WriteAll(const char* p, std::size_t n) {
    if (error_) return false;
    if (fd_ < 0) {
      error_ = EBADF;
      return false;
    }
    while (n > 0) {
      const ssize_t written = ::write(fd_, p, n);
      if (written < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        return false;
      }
      if (written == 0) {
        error_ = EIO;
        return false;
      }
      p += written;
      n -= static_cast<std::size_t>(written);
    }
    return true;
  }

  int fd_;
  std::vector<char> data_;
  int error_ = 0;
  bool closedQuietly_ = false;  // error_ only says that the file was closed unfinished
};

namespace {

namespace fs = std::filesystem;

[[noreturn]] void ThrowError(int error) { throw EOutputFileError(error); }

// A stream that keeps its buffer alive.
class TSharedBufferStream : public std::ostream {
 public:
  explicit TSharedBufferStream(std::shared_ptr<TOutputFileBuffer> buffer)
      : std::ostream(buffer.get()), buffer_(std::move(buffer)) {}

 private:
  std::shared_ptr<TOutputFileBuffer> buffer_;
};

std::string RandomSuffix(std::mt19937& random) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kChars) - 2);
  std::string s(6, 'x');
  for (char& c : s) c = kChars[pick(random)];
  return s;
}

// Creates a new file with a name no other file has, beside `target`; created with mode 0666
// less the umask like any new file. Returns the descriptor and sets `name`.
int CreateUniqueFile(const fs::path& target, fs::path& name) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::mt19937 random{std::random_device{}()};
  std::string stem = "." + target.filename().string() + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder / (stem + RandomSuffix(random));
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno == ENAMETOOLONG && stem.size() > 8) {
      stem = ".duetto.";  // a final name near the length limit gets a short temporary name
      continue;
    }
    if (errno != EEXIST) ThrowError(errno);
  }
  ThrowError(EEXIST);
}

}  // namespace

TAtomicOutputFile::TAtomicOutputFile(const fs::path& finalName) : name_(finalName) {
  // Links are followed, and existing files replaced, only as the data files' writer does.
  const TReplaceTarget target = ResolveReplaceTarget(finalName);
  target_ = target.path;

  const int fd = CreateUniqueFile(target_, temporary_);
  buffer_ = std::make_shared<TOutputFileBuffer>(fd);
  pending_ = true;
  // The replacement keeps the permissions of the file it replaces.
  if (target.exists) (void)::fchmod(fd, target.mode);
}

TAtomicOutputFile::~TAtomicOutputFile() { Discard(); }

std::unique_ptr<std::ostream> TAtomicOutputFile::OpenStream() {
  return std::make_unique<TSharedBufferStream>(buffer_);
}

void TAtomicOutputFile::Commit() {
  if (!pending_) ThrowError(EBADF);
  if (const int error = buffer_->Finish(); error != 0) {
    Discard();
    ThrowError(error);
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    Discard();
    ThrowError(error);
  }
  pending_ = false;
  // Make the rename itself durable; a failure here leaves a complete file either way.
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
}

int TAtomicOutputFile::WriteError() const noexcept { return buffer_ ? buffer_->WriteError() : 0; }

void TAtomicOutputFile::Discard() noexcept {
  if (buffer_) buffer_->CloseQuietly();
  if (pending_) ::unlink(temporary_.c_str());
  pending_ = false;
}

}  // namespace duetto::engine
