// The documents and data folders of the program, and the creation of a new data folder.
#include "app/core/program_folders.h"

#include "app/core/web_links.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace duetto::workbook {

namespace fs = std::filesystem;

namespace {

std::string environmentValue(const char* name) {
  // An unset variable and an empty one both give "".
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string accountHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when there is no limit, so 16384 bytes are used instead.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return {};
  }
  return found->pw_dir;
}

}  // namespace

UserEnvironment currentUserEnvironment() {
  UserEnvironment environment{environmentValue("HOME"), environmentValue("XDG_DATA_HOME")};
  // HOME that is set but empty also falls back to the account's home folder.
  if (environment.home.empty()) environment.home = accountHome();
  return environment;
}

fs::path executableDirectory() {
  std::error_code ec;
  // Any error, such as a missing /proc, gives an empty path.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

fs::path installedDocumentsFolder(const fs::path& programDirectory) {
  // For example /usr/bin gives /usr/share/<kProgramFolderName>, but only when that folder exists.
  if (programDirectory.empty() || programDirectory.filename() != "bin") return {};
  const fs::path share = programDirectory.parent_path() / "share" / std::string(kProgramFolderName);
  std::error_code ec;
  return fs::is_directory(share, ec) ? share : fs::path();
}

bool holdsProgramDocuments(const fs::path& programDirectory) {
  std::error_code ec;
  return !programDirectory.empty() && fs::is_directory(programDirectory / std::string(kHelpFolderName), ec);
}

fs::path userDataFolder(const UserEnvironment& environment) {
  const fs::path xdg(environment.xdgDataHome);
  // A relative XDG_DATA_HOME is ignored. HOME must then be absolute, otherwise there is no data
  // folder and this throws.
  if (xdg.is_absolute()) return xdg / std::string(kProgramFolderName);
  const fs::path home(environment.home);
  if (!home.is_absolute()) {
    throw std::runtime_error("The data folder is unknown: neither XDG_DATA_HOME nor HOME is set.");
  }
  return home / ".local" / "share" / std::string(kProgramFolderName);
}

namespace {

// The folder with links resolved as far as it exists, and no trailing separator.
fs::path resolvedFolder(const fs::path& folder) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(folder, ec);
  if (ec) resolved = folder.lexically_normal();
  // Drops a trailing separator ("a/b/" has an empty filename), so it compares equal to "a/b".
  if (resolved.filename().empty() && resolved.has_parent_path()) resolved = resolved.parent_path();
  return resolved;
}

// Whether `inner` is `outer` or lies inside it.
bool liesWithin(const fs::path& inner, const fs::path& outer) {
  // Compares whole path elements, so /a/bc is not within /a/b.
  return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

// Whether one of the two folders is the other or lies inside it.
bool overlap(const fs::path& a, const fs::path& b) {
  const fs::path x = resolvedFolder(a);
  const fs::path y = resolvedFolder(b);
  return liesWithin(x, y) || liesWithin(y, x);
}

}  // namespace

fs::path installedDataFolder(const fs::path& documents, const UserEnvironment& environment) {
  const fs::path usual = userDataFolder(environment);
  // The data folder may neither contain the documents nor lie inside them. The sibling named
  // kSeparateDataFolderName is tried next, and this throws when both overlap.
  if (!overlap(usual, documents)) return usual;
  const fs::path separate = usual.parent_path() / std::string(kSeparateDataFolderName);
  if (!overlap(separate, documents)) return separate;
  throw std::runtime_error("The data folder \"" + usual.string() +
                           "\" lies among the program's own files; start it with --data FOLDER.");
}

bool isWritableFolder(const fs::path& folder) {
  std::error_code ec;
  // Creating entries in a folder needs both write and search permission.
  return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

ProgramFolders locateProgramFolders(const fs::path& programDirectory, const UserEnvironment& environment,
                                    bool programDirectoryWritable) {
  if (fs::path share = installedDocumentsFolder(programDirectory); !share.empty()) {
    fs::path data = installedDataFolder(share, environment);
    return {std::move(share), std::move(data), true};
  }
  // Portable layout: the program folder holds the help folder and is writable, so it is also the
  // data folder.
  const bool portable = holdsProgramDocuments(programDirectory) && programDirectoryWritable;
  return {programDirectory, portable ? programDirectory : userDataFolder(environment), false};
}

ProgramFolders locateProgramFolders() {
  const fs::path programDirectory = executableDirectory();
  // Only checked when there is no installed share folder, which would make this flag unused.
  const bool writable = installedDocumentsFolder(programDirectory).empty() &&
                        holdsProgramDocuments(programDirectory) && isWritableFolder(programDirectory);
  return locateProgramFolders(programDirectory, currentUserEnvironment(), writable);
}

void createDataFolder(const fs::path& folder) {
  std::error_code ec;
  // An existing folder is left as it is, including its permissions.
  if (fs::is_directory(folder, ec)) return;
  // The missing folders from the outermost inwards.
  fs::path target = folder.lexically_normal();
  if (target.filename().empty() && target.has_parent_path()) target = target.parent_path();
  std::vector<fs::path> missing;
  // Walks up to the first existing path: with only /home/u present, /home/u/.local/share/x
  // collects x, share and .local. The root check stops the walk at "/".
  for (fs::path p = target; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Created outermost first with mode 0700, less the umask. EEXIST is accepted when the folder
    // appeared meanwhile.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      const int error = errno;
      throw std::runtime_error("Cannot create the data folder \"" + folder.string() +
                               "\": " + std::strerror(error));
    }
  }
  // Catches a path that exists as a file, where the walk found nothing to create.
  if (!fs::is_directory(folder, ec)) {
    throw std::runtime_error("Cannot create the data folder \"" + folder.string() + "\": it is not a folder");
  }
}

bool keepDataFolderPrivate(const fs::path& folder) {
  struct stat info {};
  // Only a folder owned by the effective user is changed.
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
    return false;
  // Gives false when group and others already have no bits, since nothing needs changing.
  if ((info.st_mode & 077) == 0) return false;
  // Keeps the owner and special bits and drops the rest: 0755 becomes 0700.
  return ::chmod(folder.c_str(), info.st_mode & 07700) == 0;
}

}  // namespace duetto::workbook
