// Test helpers for the workbook core: a fresh temporary folder per test, whole-file reads and
// writes, and comparison with golden files in tests/workbook/data.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_folder.h"

namespace duetto::workbook::test {

namespace fs = std::filesystem;

inline std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A folder of its own for each test, removed afterwards (also when a test left it read-only).
class TempFolderTest : public duetto::test::TempFolderTest {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    duetto::test::TempFolderTest::TearDown();
  }
  fs::path file(const std::string& name) const { return dir / name; }
  std::string read(const std::string& name) const { return readBytes(dir / name); }
  void write(const std::string& name, const std::string& bytes) const { writeBytes(dir / name, bytes); }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
  // Names in the folder other than the expected data files, e.g. left-over temporaries.
  int countEntries() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
};

// Compares `actual` with data/<name>. DUETTO_UPDATE_GOLDEN=1 rewrites the golden file; on a
// mismatch the actual bytes are written beside it as <name>.actual.
inline void expectMatchesGolden(const std::string& name, const std::string& actual) {
  const fs::path golden = fs::path(DUETTO_WORKBOOK_TEST_DATA) / name;
  if (const char* update = std::getenv("DUETTO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    writeBytes(golden, actual);
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << "missing golden file " << golden;
  const std::string expected = readBytes(golden);
  if (expected == actual) return;
  writeBytes(fs::path(golden).concat(".actual"), actual);
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  ADD_FAILURE() << name << " differs from its golden file at byte " << at << " (expected size "
                << expected.size() << ", actual " << actual.size() << "); actual written to "
                << golden.string() << ".actual";
}

}  // namespace duetto::workbook::test
