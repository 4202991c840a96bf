// Whole-file replacement that never leaves a truncated file behind: the bytes go to a new
// temporary file in the target's folder, are flushed to disk, and the temporary file is then
// renamed over the target. Every write of an answer, questions.txt and userSettings.ini uses it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace duetto::workbook {

// Whether writeFileAtomically waits until the bytes and the rename are on disk (fsync of the
// file and of its folder). On by default; a program whose files need not survive a crash of
// the machine (the fuzzing programs, which write thousands of files a second) turns it off.
void setDurableWrites(bool on);

// Replaces (or creates) `target` with exactly `bytes`. On failure throws EFileCreateError with
// the system's error text; the old file, if any, is left whole and no temporary file remains.
// A new file gets the usual permissions (0666 less the umask); a replaced one keeps its mode.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Reads the whole file as bytes. Throws EFileReadError if it cannot be opened or read.
std::string readWholeFile(const std::filesystem::path& file);

}  // namespace duetto::workbook
