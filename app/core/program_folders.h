// Where the program finds its documents (help pages, PDF manual) and where it keeps the user's
// data files. One rule for the desktop program and duetto-agenda:
//  - Installed (the executable in <prefix>/bin beside <prefix>/share/duetto-meetings): the
//    documents are in that share folder and the data in $XDG_DATA_HOME/duetto-meetings
//    (default ~/.local/share/duetto-meetings). Nothing is ever written into the prefix, even
//    when the user may write there (root, a prefix in the home folder, a staged install).
//    A prefix of ~/.local makes that share folder the usual data folder; the data then go to
//    $XDG_DATA_HOME/duetto-meetings-data, so that they never lie among the program's files.
//  - Otherwise the documents lie beside the executable. A folder that holds them (help/) is the
//    program's own, a build tree or a portable copy, and keeps the data too when the user may
//    write it. A lone executable in a folder it shares with others (~/bin, ~/.local/bin) and a
//    read-only copy keep their data in the user's data folder as above.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace duetto::workbook {

// The name of the program's folders under share/ and under the user's data home.
inline constexpr std::string_view kProgramFolderName = "duetto-meetings";

// The parts of the environment the rule reads: $HOME and $XDG_DATA_HOME (empty when unset).
struct UserEnvironment {
  std::string home;
  std::string xdgDataHome;
};
// The running process's values; a missing $HOME falls back to the account's home folder.
UserEnvironment currentUserEnvironment();

// The folder of the running executable (from /proc/self/exe); empty when it cannot be found.
std::filesystem::path executableDirectory();

// Whether `programDirectory` holds the program's help pages: a build tree or a portable copy.
bool holdsProgramDocuments(const std::filesystem::path& programDirectory);

// <programDirectory>/../share/duetto-meetings when `programDirectory` is the bin folder of an
// installed tree, else empty.
std::filesystem::path installedDocumentsFolder(const std::filesystem::path& programDirectory);

// $XDG_DATA_HOME/duetto-meetings, or $HOME/.local/share/duetto-meetings when XDG_DATA_HOME is
// unset, empty or relative (relative values are ignored, as the base directory rules say).
// Throws std::runtime_error when neither is known.
std::filesystem::path userDataFolder(const UserEnvironment& environment);

// The name of the data folder used instead when the usual one is the program's share folder.
inline constexpr std::string_view kSeparateDataFolderName = "duetto-meetings-data";

// The data folder of an installed program whose documents are in `documents`:
// userDataFolder(environment), or its sibling kSeparateDataFolderName when that one is,
// holds or lies in `documents`. Throws std::runtime_error when both would.
std::filesystem::path installedDataFolder(const std::filesystem::path& documents,
                                          const UserEnvironment& environment);

// Whether the user may create and replace files in `folder`.
bool isWritableFolder(const std::filesystem::path& folder);

struct ProgramFolders {
  std::filesystem::path documents;  // help/ and the manual
  std::filesystem::path data;       // questions.txt, the answer files, userSettings.ini, temp.111
  bool installed = false;
};

// The rule above for an executable in `programDirectory`. `programDirectoryWritable` is asked
// only for a folder that holds the program's help.
ProgramFolders locateProgramFolders(const std::filesystem::path& programDirectory,
                                    const UserEnvironment& environment, bool programDirectoryWritable);
// The same for the running process.
ProgramFolders locateProgramFolders();

// Creates `folder` and any missing parent, each new one readable by the user alone (0700).
// An existing folder is left as it is. Throws std::runtime_error naming the folder on failure.
void createDataFolder(const std::filesystem::path& folder);

// Takes group and others' permissions away from the program's own data folder when an
// earlier version or another tool left them (a folder that others may read shows them every
// answer). Only for the folder the program chose itself: a folder given with --data keeps the
// permissions its owner gave it. True when the permissions were changed; a folder the user
// does not own is left alone.
bool keepDataFolderPrivate(const std::filesystem::path& folder);

}  // namespace duetto::workbook
