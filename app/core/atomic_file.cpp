// Atomic whole-file replacement and whole-file reading for the workbook's data files.

#include "app/core/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <regex>

#include "app/core/errors.h"
#include "engine/replace_target.h"

namespace duetto::workbook {
namespace {

std::string systemErrorText(int error) { return std::strerror(error); }

std::atomic<bool> durableWrites{true};

[[noreturn]] void throwCreateError(const std::filesystem::path& target, const std::string& cause) {
  throw EFileCreateError("Cannot create file \"" + target.string() + "\". " + cause);
}

[[noreturn]] void throwCreateError(const std::filesystem::path& target, int error) {
  throwCreateError(target, systemErrorText(error));
}

[[noreturn]] void throwReadError(const std::filesystem::path& file, const std::string& cause) {
  throw EFileReadError("Cannot open file \"" + file.string() + "\". " + cause);
}

// The name of a temporary beside the data file `name`; staleTemporaryPattern() matches it.
std::string temporaryName(const std::string& name, unsigned counter, unsigned random) {
  return "." + name + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter) + "-" +
         std::to_string(random);
}

// The temporaries of the program's own data files, with the writer's process number captured.
const std::regex& staleTemporaryPattern() {
  static const std::regex pattern(
      R"(\.(questions\.txt|userSettings\.ini|temp\.111|answer[1-9][0-9]*_this\.txt)\.tmp([0-9]{1,9})-[0-9]+-[0-9]+)");
  return pattern;
}

// A save lasts seconds; a temporary this old is left over whoever wrote it.
constexpr auto kCertainlyStale = std::chrono::hours(24);

// Makes the rename itself durable. The new file is already complete and in place, so a folder
// that cannot be opened or flushed (some file systems refuse) is not an error.
void syncFolderOf(const std::filesystem::path& target) {
  if (!durableWrites) return;
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Owns an open descriptor and, until released, the temporary file behind it.
class TTemporaryFile {
 public:
  TTemporaryFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;
  ~TTemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  // Closes the descriptor; returns errno or 0.
  int close() {
    int result = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return result;
  }
  // The file has been renamed into place: nothing left to remove.
  void release() { path_.clear(); }

 private:
  int fd_;
  std::filesystem::path path_;
};

// A new file beside `target`, created exclusively so that two writers never share one.
TTemporaryFile createTemporaryBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  static std::mt19937 random{std::random_device{}()};
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = folder / temporaryName(target.filename().string(), counter++,
                                                             static_cast<unsigned>(random() % 1000000));
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return TTemporaryFile(fd, std::move(candidate));
    if (errno != EEXIST) throwCreateError(target, errno);
  }
  throwCreateError(target, EEXIST);
}

}  // namespace

void setDurableWrites(bool on) { durableWrites = on; }

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  if (bytes.size() > kDataFileLimit) {
    throwCreateError(target, "The text is larger than 16 MiB, the most a data file may hold.");
  }
  engine::TReplaceTarget replaced;
  try {
    replaced = engine::ResolveReplaceTarget(target);
  } catch (const engine::EOutputFileError& refused) {
    throwCreateError(target, refused.Cause());
  }
  TTemporaryFile temp = createTemporaryBeside(replaced.path);

  // A replaced file keeps its permission bits.
  if (replaced.exists) ::fchmod(temp.fd(), replaced.mode);

  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = ::write(temp.fd(), data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      throwCreateError(target, errno);
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  if (durableWrites && ::fsync(temp.fd()) != 0) throwCreateError(target, errno);
  if (int error = temp.close()) throwCreateError(target, error);
  if (::rename(temp.path().c_str(), replaced.path.c_str()) != 0) throwCreateError(target, errno);
  temp.release();
  syncFolderOf(replaced.path);
}

namespace {

// readWholeFile and readWholeFileIfPresent in one: false when the file (or a link's target)
// does not exist and `missingIsAnError` is false.
bool readDataFile(const std::filesystem::path& file, bool missingIsAnError, std::string& bytes) {
  // Look before opening: opening a device can do something, and opening a pipe waits for a
  // writer. Links are followed; what they point to is what is checked. This look also tells
  // whether the file is there at all.
  struct stat before {};
  if (::stat(file.c_str(), &before) != 0) {
    const int error = errno;
    if (!missingIsAnError && (error == ENOENT || error == ENOTDIR)) return false;
    throwReadError(file, systemErrorText(error));
  }
  if (S_ISDIR(before.st_mode)) throwReadError(file, systemErrorText(EISDIR));
  if (!S_ISREG(before.st_mode)) throwReadError(file, "It is not a regular file.");

  // O_NONBLOCK: should the name have been swapped for a pipe meanwhile, the open still
  // returns at once, and the check below refuses it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throwReadError(file, systemErrorText(errno));
  struct TCloser {
    int fd;
    ~TCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throwReadError(file, systemErrorText(errno));
  if (!S_ISREG(st.st_mode)) throwReadError(file, "It is not a regular file.");
  const auto tooLarge = [&] {
    throw EFileReadError("Cannot read file \"" + file.string() +
                         "\". It is larger than 16 MiB, the most a data file may hold.");
  };
  if (static_cast<std::uintmax_t>(st.st_size) > kDataFileLimit) tooLarge();

  // One byte more than the size is asked for: a file that has not changed is then read
  // whole by one read that stops short at its end. The file may grow while it is read:
  // never more than the limit and one byte.
  const auto size = static_cast<size_t>(st.st_size);
  bytes.assign(size + 1, '\0');
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > kDataFileLimit) tooLarge();
      bytes.resize(std::min(bytes.size() * 2, kDataFileLimit + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EFileReadError("Cannot read file \"" + file.string() + "\". " + systemErrorText(errno));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
    // A read that stops short at the size seen is at the end of the file.
    if (got == size) break;
  }
  if (got > kDataFileLimit) tooLarge();
  bytes.resize(got);
  return true;
}

}  // namespace

std::string readWholeFile(const std::filesystem::path& file) {
  std::string bytes;
  readDataFile(file, true, bytes);
  return bytes;
}

std::optional<std::string> readWholeFileIfPresent(const std::filesystem::path& file) {
  std::string bytes;
  if (!readDataFile(file, false, bytes)) return std::nullopt;
  return bytes;
}

int removeStaleTemporaries(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return 0;
  const auto now = std::filesystem::file_time_type::clock::now();
  int removed = 0;
  for (const std::filesystem::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    std::smatch match;
    if (!std::regex_match(name, match, staleTemporaryPattern())) continue;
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

}  // namespace duetto::workbook
