// The documents and data folders of the program, and the creation of a new data folder.
#include "app/core/program_folders.h"

#include "app/core/web_links.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string accountHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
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
  if (environment.home.empty()) environment.home = accountHome();
  return environment;
}

fs::path executableDirectory() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

fs::path installedDocumentsFolder(const fs::path& programDirectory) {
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
  if (xdg.is_absolute()) return xdg / std::string(kProgramFolderName);
  const fs::path home(environment.home);
  if (!home.is_absolute()) {
    throw std::runtime_error("The data folder is unknown: neither XDG_DATA_HOME nor HOME is set.");
  }
  return home / ".local" / "share" / std::string(kProgramFolderName);
}

bool isWritableFolder(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

ProgramFolders locateProgramFolders(const fs::path& programDirectory, const UserEnvironment& environment,
                                    bool programDirectoryWritable) {
  if (fs::path share = installedDocumentsFolder(programDirectory); !share.empty()) {
    return {std::move(share), userDataFolder(environment), true};
  }
  const bool portable = holdsProgramDocuments(programDirectory) && programDirectoryWritable;
  return {programDirectory, portable ? programDirectory : userDataFolder(environment), false};
}

ProgramFolders locateProgramFolders() {
  const fs::path programDirectory = executableDirectory();
  const bool writable = installedDocumentsFolder(programDirectory).empty() &&
                        holdsProgramDocuments(programDirectory) && isWritableFolder(programDirectory);
  return locateProgramFolders(programDirectory, currentUserEnvironment(), writable);
}

void createDataFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return;
  // The missing folders from the outermost inwards.
  fs::path target = folder.lexically_normal();
  if (target.filename().empty() && target.has_parent_path()) target = target.parent_path();
  std::vector<fs::path> missing;
  for (fs::path p = target; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      const int error = errno;
      throw std::runtime_error("Cannot create the data folder \"" + folder.string() +
                               "\": " + std::strerror(error));
    }
  }
  if (!fs::is_directory(folder, ec)) {
    throw std::runtime_error("Cannot create the data folder \"" + folder.string() + "\": it is not a folder");
  }
}

}  // namespace duetto::workbook
