// The data files' writing (through fileio) and bounded whole-file reading.

#include "app/core/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <regex>

#include "app/core/errors.h"
#include "fileio/atomic_file.h"

namespace duetto::workbook {
namespace {

std::string systemErrorText(int error) { return std::strerror(error); }

[[noreturn]] void throwReadError(const std::filesystem::path& file, const std::string& cause) {
  throw FileReadError("Cannot open file \"" + file.string() + "\". " + cause);
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  if (bytes.size() > kDataFileLimit) {
    throw fileio::cannotCreateError(target, "The text is larger than 16 MiB, the most a data file may hold.");
  }
  try {
    fileio::writeReplace(target, bytes, fileio::FileAccess::kPrivate);
  } catch (const EFileCreateError& error) {
    throw fileio::cannotCreateError(target, error.cause());
  }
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
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throwReadError(file, systemErrorText(errno));
  if (!S_ISREG(st.st_mode)) throwReadError(file, "It is not a regular file.");
  const auto tooLarge = [&] {
    throw FileReadError("Cannot read file \"" + file.string() +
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
      throw FileReadError("Cannot read file \"" + file.string() + "\". " + systemErrorText(errno));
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
  static const std::regex dataFile(
      R"(questions\.txt|userSettings\.ini|temp\.111|answer[1-9][0-9]*_this\.txt)");
  return fileio::removeStaleTemporaries(
      folder, [](const std::string& finalName) { return std::regex_match(finalName, dataFile); });
}

}  // namespace duetto::workbook
