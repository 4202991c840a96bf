// The data files: their writer's limit and messages (the replacement itself is fileio's and
// tested there), bounded reading, and the clean-up of temporaries a killed save left behind.

#include "app/core/data_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <set>

#include "app/core/errors.h"
#include "test_support.h"
#include "tests/support/file_size_limit.h"

namespace duetto::workbook {
namespace {

namespace fs = std::filesystem;

using DataFileTest = test::TempFolderTest;

using duetto::test::FileSizeLimit;

TEST_F(DataFileTest, FailedWriteKeepsTheOldFileWholeAndLeavesNoTemporary) {
  const std::string old = "The answer written last week, whole.";
  write("answer1_this.txt", old);
  try {
    FileSizeLimit limit(16);  // the disk "fills up" after 16 bytes
    writeFileAtomically(file("answer1_this.txt"), std::string(4096, 'x'));
    FAIL() << "the write should have failed";
  } catch (const EFileCreateError& error) {
    // The data files' own message, complete in itself.
    EXPECT_EQ(std::string(error.what()),
              "Cannot create file \"" + file("answer1_this.txt").string() + "\". File too large");
    EXPECT_EQ(error.details(), "");
  }
  EXPECT_EQ(read("answer1_this.txt"), old);
  EXPECT_EQ(countEntries(), 1);
}

TEST_F(DataFileTest, ReadWholeFileReadsBytesAndRejectsFolders) {
  write("f", std::string("\r\n\0x", 4));
  EXPECT_EQ(readWholeFile(file("f")), std::string("\r\n\0x", 4));
  EXPECT_THROW(readWholeFile(file("missing")), FileReadError);
  EXPECT_THROW(readWholeFile(dir), FileReadError);

  // Where the file may be missing, a missing one is no error; anything else still is.
  fs::create_symlink("nowhere", file("dangling"));
  EXPECT_EQ(readWholeFileIfPresent(file("f")), std::string("\r\n\0x", 4));
  EXPECT_EQ(readWholeFileIfPresent(file("missing")), std::nullopt);
  EXPECT_EQ(readWholeFileIfPresent(file("dangling")), std::nullopt);
  EXPECT_EQ(readWholeFileIfPresent(file("f") / "below a file"), std::nullopt);
  EXPECT_THROW(readWholeFileIfPresent(dir), FileReadError);
}

// A file of `bytes` bytes that takes no room on disk.
void makeSparseFile(const fs::path& path, off_t bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, bytes), 0);
  ::close(fd);
}

// Only regular files up to the limit are read; anything else is refused at once, by name.
// A pipe would block an ordinary open for ever, /dev/zero and a huge sparse file would eat
// memory until the machine gives up.
TEST_F(DataFileTest, ReadWholeFileReadsOnlyRegularFilesUpToTheLimit) {
  ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", file("zeros"));
  makeSparseFile(file("huge"), off_t{20} * 1024 * 1024 * 1024);
  makeSparseFile(file("just over"), static_cast<off_t>(kDataFileLimit) + 1);
  makeSparseFile(file("at the limit"), static_cast<off_t>(kDataFileLimit));
  write("target", "linked text");
  fs::create_symlink("target", file("link"));

  EXPECT_EQ(readWholeFile(file("at the limit")).size(), kDataFileLimit);
  EXPECT_EQ(readWholeFile(file("link")), "linked text");

  const struct {
    const char* name;
    const char* cause;
  } refused[] = {
      {"pipe", "not a regular file"},
      {"zeros", "not a regular file"},
      {"huge", "larger than 16 MiB"},
      {"just over", "larger than 16 MiB"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    try {
      readWholeFile(file(c.name));
      ADD_FAILURE() << "read";
    } catch (const FileReadError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(file(c.name).string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.cause), std::string::npos) << message;
    }
  }
}

TEST_F(DataFileTest, TextOverTheLimitIsNotWritten) {
  write("answer1_this.txt", "kept");
  EXPECT_THROW(writeFileAtomically(file("answer1_this.txt"), std::string(kDataFileLimit + 1, 'x')),
               EFileCreateError);
  writeFileAtomically(file("answer2_this.txt"), std::string(kDataFileLimit, 'x'));
  EXPECT_EQ(read("answer1_this.txt"), "kept");
  EXPECT_EQ(countEntries(), 2);
}

// Only the writer's own temporaries, left by a writer that is gone (or long ago), are removed.
TEST_F(DataFileTest, StaleTemporariesAreRemovedAndNothingElse) {
  const std::string gone = "999999999";  // above any process number the system hands out
  const std::string alive = std::to_string(::getppid());
  const std::string mine = std::to_string(::getpid());
  const std::set<std::string> stale{
      ".answer1_this.txt.tmp" + gone + "-0-123456",
      ".answer12_this.txt.tmp" + gone + "-7-1",
      ".questions.txt.tmp" + gone + "-1-2",
      ".userSettings.ini.tmp" + mine + "-0-99",
      ".temp.111.tmp" + gone + "-0-5",
      ".answer3_this.txt.tmp" + alive + "-0-1",  // alive, but written two days ago
  };
  const std::set<std::string> kept{
      ".answer2_this.txt.tmp" + alive + "-0-1",  // a save running in another copy
      ".answer1_this.txt.tmp" + gone + "-0-1.keep",
      ".answer1_this.txt.tmp" + gone + "-0",
      ".answer1_this.txt.tmpx-0-1",
      "answer1_this.txt.tmp" + gone + "-0-1",
      ".answer01_this.txt.tmp" + gone + "-0-1",
      ".answer1_last.txt.tmp" + gone + "-0-1",
      ".notes.txt.tmp" + gone + "-0-1",
      ".agenda.pdf.aB3xYz",
      "answer1_this.txt",
      "questions.txt",
  };
  for (const std::string& name : stale) write(name, "x");
  for (const std::string& name : kept) write(name, "x");
  fs::create_directory(file(".answer4_this.txt.tmp" + gone + "-0-1"));
  fs::last_write_time(file(".answer3_this.txt.tmp" + alive + "-0-1"),
                      fs::file_time_type::clock::now() - std::chrono::hours(48));

  EXPECT_EQ(removeStaleTemporaries(dir), static_cast<int>(stale.size()));
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.insert(entry.path().filename().string());
  std::set<std::string> expected = kept;
  expected.insert(".answer4_this.txt.tmp" + gone + "-0-1");
  EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace duetto::workbook
