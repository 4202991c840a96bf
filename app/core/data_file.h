// The data files (the answers, questions.txt, userSettings.ini) as whole files: written
// through fileio's whole-file replacement with the data files' size limit and messages, read
// only when they are regular files of at most kDataFileLimit bytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace duetto::workbook {

// The most a data file may hold: 16 MiB. An answer, the question list or the settings are a
// few kilobytes; anything near this size is not a file the program wrote, and reading it
// would only cost memory and time. Larger files are refused on reading and on writing.
inline constexpr std::size_t kDataFileLimit = std::size_t{16} * 1024 * 1024;

// Replaces (or creates) `target` with exactly `bytes` (fileio::writeReplace: links, read-only
// files and permissions as it says; a new data file is the user's alone, 0600). On failure throws EFileCreateError with the text "Cannot
// create file \"<target>\". <cause>"; the old file, if any, is left whole and no temporary
// file remains. Texts over kDataFileLimit are refused.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Reads the whole file as bytes. Only a regular file (or a link to one) of at most
// kDataFileLimit bytes is read; a pipe, a device or a folder is refused without waiting on it.
// Throws FileReadError, naming the file, if it cannot be opened or read or is refused.
std::string readWholeFile(const std::filesystem::path& file);

// The same for a file that may be missing: nothing when neither the file nor (for a link) its
// target exists, or a folder on its path is not one; every other failure throws as above.
std::optional<std::string> readWholeFileIfPresent(const std::filesystem::path& file);

// Removes the temporary files that writeFileAtomically leaves in `folder` when the program is
// killed in the middle of a save (".answer1_this.txt.tmp<pid>-<n>-<m>" and the like, for the
// program's own data files only; fileio::removeStaleTemporaries). Returns how many went.
int removeStaleTemporaries(const std::filesystem::path& folder);

}  // namespace duetto::workbook
