// Shared by the workbook fuzzers: a private folder for the data files of one run.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fileio/atomic_file.h"

// The files of one run need not survive a crash of the machine: no waiting for the disk.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duetto::fileio::setDurableWrites(false);
  return 0;
}

namespace duetto::workbook::fuzzing {

inline void require(bool condition) {
  if (!condition) std::abort();
}

// A fresh folder under the system's temporary folder for one run, removed after it (libFuzzer
// ends the process without running exit handlers, so nothing may wait for the process end).
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "duetto-fuzz-XXXXXX").string();
    require(::mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  require(static_cast<bool>(out.flush()));
}

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  require(static_cast<bool>(in));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace duetto::workbook::fuzzing
