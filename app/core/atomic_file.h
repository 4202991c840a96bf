// Whole-file replacement that never leaves a truncated file behind: the bytes go to a new
// temporary file in the target's folder, are flushed to disk, and the temporary file is then
// renamed over the target. Every write of an answer, questions.txt and userSettings.ini uses it.
// Reading is bounded: only regular files, up to kDataFileLimit bytes.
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

// Whether writeFileAtomically waits until the bytes and the rename are on disk (fsync of the
// file and of its folder). On by default; a program whose files need not survive a crash of
// the machine (the fuzzing programs, which write thousands of files a second) turns it off.
void setDurableWrites(bool on);

// Replaces (or creates) `target` with exactly `bytes`. On failure throws EFileCreateError with
// the file's name and the system's error text; the old file, if any, is left whole and no
// temporary file remains. A new file gets the usual permissions (0666 less the umask); a
// replaced one keeps its mode. A symbolic link is followed only where the system's own rule
// for shared folders would follow it (its target is then replaced and the link stays); a
// read-only file, a folder or anything other than a regular file is not replaced. Texts over
// kDataFileLimit are refused.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Reads the whole file as bytes. Only a regular file (or a link to one) of at most
// kDataFileLimit bytes is read; a pipe, a device or a folder is refused without waiting on it.
// Throws EFileReadError, naming the file, if it cannot be opened or read or is refused.
std::string readWholeFile(const std::filesystem::path& file);

// The same for a file that may be missing: nothing when neither the file nor (for a link) its
// target exists, or a folder on its path is not one; every other failure throws as above.
std::optional<std::string> readWholeFileIfPresent(const std::filesystem::path& file);

// Removes the temporary files that writeFileAtomically leaves in `folder` when the program is
// killed in the middle of a save (".answer1_this.txt.tmp<pid>-<n>-<m>" and the like, for the
// program's own data files only). A temporary of a save still running in another copy of the
// program is left alone. Reports nothing; returns how many files were removed.
int removeStaleTemporaries(const std::filesystem::path& folder);

}  // namespace duetto::workbook
