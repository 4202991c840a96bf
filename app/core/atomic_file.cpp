// Atomic whole-file replacement and whole-file reading for the workbook's data files.

#include "app/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

#include "app/core/errors.h"

namespace duetto::workbook {
namespace {

std::string systemErrorText(int error) { return std::strerror(error); }

std::atomic<bool> durableWrites{true};

[[noreturn]] void throwCreateError(const std::filesystem::path& target, int error) {
    throw EFileCreateError("Cannot create file \"" + target.string() + "\". " +
                           systemErrorText(error));
}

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
        const std::string name = "." + target.filename().string() + ".tmp" +
                                 std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                                 "-" + std::to_string(random() % 1000000);
        std::filesystem::path candidate = folder / name;
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return TTemporaryFile(fd, std::move(candidate));
        if (errno != EEXIST) throwCreateError(target, errno);
    }
    throwCreateError(target, EEXIST);
}

}  // namespace

void setDurableWrites(bool on) { durableWrites = on; }

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    TTemporaryFile temp = createTemporaryBeside(target);

    // A replaced file keeps its permission bits.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(temp.fd(), old.st_mode & 07777);
    }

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
    if (::rename(temp.path().c_str(), target.c_str()) != 0) throwCreateError(target, errno);
    temp.release();
    syncFolderOf(target);
}

std::string readWholeFile(const std::filesystem::path& file) {
    std::error_code ec;
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    int error = errno;
    if (std::filesystem::is_directory(file, ec)) error = EISDIR;
    if (!in || error == EISDIR) {
        throw EFileReadError("Cannot open file \"" + file.string() + "\". " +
                             systemErrorText(error ? error : EIO));
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw EFileReadError("Cannot read file \"" + file.string() + "\". " +
                             systemErrorText(EIO));
    }
    return bytes;
}

}  // namespace duetto::workbook
