// Atomic whole-file replacement: exact bytes, kept permissions, and a failed write that
// leaves the old file whole and no temporary file behind.

#include "app/core/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <set>

#include "app/core/errors.h"
#include "engine/output_file.h"
#include "engine/replace_target.h"
#include "test_support.h"

namespace duetto::workbook {
namespace {

namespace fs = std::filesystem;

using AtomicFileTest = test::TempFolderTest;

TEST_F(AtomicFileTest, CreatesAndReplacesWithExactBytesKeepingThePermissions) {
  const std::string bytes("a\0b\r\n\xff", 6);
  writeFileAtomically(file("f.txt"), bytes);
  EXPECT_EQ(read("f.txt"), bytes);

  fs::permissions(file("f.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  writeFileAtomically(file("f.txt"), "shorter");
  EXPECT_EQ(read("f.txt"), "shorter");
  EXPECT_EQ(fs::status(file("f.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(countEntries(), 1);
}

// Restores the file size limit and SIGXFSZ handling when the test ends.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
  }

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = nullptr;
};

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileWholeAndLeavesNoTemporary) {
  const std::string old = "The answer written last week, whole.";
  write("answer1_this.txt", old);
  try {
    FileSizeLimit limit(16);  // the disk "fills up" after 16 bytes
    writeFileAtomically(file("answer1_this.txt"), std::string(4096, 'x'));
    FAIL() << "the write should have failed";
  } catch (const EFileCreateError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("answer1_this.txt"), std::string::npos) << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
  }
  EXPECT_EQ(read("answer1_this.txt"), old);
  EXPECT_EQ(countEntries(), 1);
}

// The fuzzing programs turn the waiting for the disk off; the write is otherwise the same.
TEST_F(AtomicFileTest, WithoutWaitingForTheDiskAWriteStillReplacesWholeOrNotAtAll) {
  struct Durable {
    ~Durable() { setDurableWrites(true); }
  } restore;
  setDurableWrites(false);
  write("answer1_this.txt", "old");
  writeFileAtomically(file("answer1_this.txt"), "new text");
  EXPECT_EQ(read("answer1_this.txt"), "new text");
  {
    FileSizeLimit limit(4);
    EXPECT_THROW(writeFileAtomically(file("answer1_this.txt"), std::string(64, 'x')), EFileCreateError);
  }
  EXPECT_EQ(read("answer1_this.txt"), "new text");
  EXPECT_EQ(countEntries(), 1);
}

TEST_F(AtomicFileTest, UnwritableTargetsThrowAndLeaveNoTemporary) {
  fs::create_directory(file("a folder"));
  EXPECT_THROW(writeFileAtomically(file("a folder"), "x"), EFileCreateError);
  EXPECT_THROW(writeFileAtomically(file("missing/f.txt"), "x"), EFileCreateError);
  EXPECT_TRUE(fs::is_directory(file("a folder")));
  EXPECT_EQ(countEntries(), 1);
}

TEST_F(AtomicFileTest, ReadWholeFileReadsBytesAndRejectsFolders) {
  write("f", std::string("\r\n\0x", 4));
  EXPECT_EQ(readWholeFile(file("f")), std::string("\r\n\0x", 4));
  EXPECT_THROW(readWholeFile(file("missing")), EFileReadError);
  EXPECT_THROW(readWholeFile(dir), EFileReadError);

  // Where the file may be missing, a missing one is no error; anything else still is.
  fs::create_symlink("nowhere", file("dangling"));
  EXPECT_EQ(readWholeFileIfPresent(file("f")), std::string("\r\n\0x", 4));
  EXPECT_EQ(readWholeFileIfPresent(file("missing")), std::nullopt);
  EXPECT_EQ(readWholeFileIfPresent(file("dangling")), std::nullopt);
  EXPECT_EQ(readWholeFileIfPresent(file("f") / "below a file"), std::nullopt);
  EXPECT_THROW(readWholeFileIfPresent(dir), EFileReadError);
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
TEST_F(AtomicFileTest, ReadWholeFileReadsOnlyRegularFilesUpToTheLimit) {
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
    } catch (const EFileReadError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(file(c.name).string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.cause), std::string::npos) << message;
    }
  }
}

TEST_F(AtomicFileTest, TextOverTheLimitIsNotWritten) {
  write("answer1_this.txt", "kept");
  EXPECT_THROW(writeFileAtomically(file("answer1_this.txt"), std::string(kDataFileLimit + 1, 'x')),
               EFileCreateError);
  writeFileAtomically(file("answer2_this.txt"), std::string(kDataFileLimit, 'x'));
  EXPECT_EQ(read("answer1_this.txt"), "kept");
  EXPECT_EQ(countEntries(), 2);
}

// The data files' writer and the agenda's output file, side by side: each replaces `name` in
// `folder` with "new", or fails with a message naming the file and the cause.
struct TWriteOutcome {
  bool written = false;
  std::string message;
};

TWriteOutcome writeAnswer(const fs::path& name) {
  try {
    writeFileAtomically(name, "new");
    return {true, {}};
  } catch (const EFileCreateError& error) {
    return {false, error.what()};
  }
}

TWriteOutcome writeAgenda(const fs::path& name) {
  try {
    engine::TAtomicOutputFile output(name);
    *output.OpenStream() << "new" << std::flush;
    output.Commit();
    return {true, {}};
  } catch (const engine::EOutputFileError& error) {
    return {false, error.Cause()};
  }
}

TEST_F(AtomicFileTest, ReadOnlyFileIsNotReplacedByEitherWriter) {
  for (const auto& writer : {writeAnswer, writeAgenda}) {
    write("answer1_this.txt", "kept");
    fs::permissions(file("answer1_this.txt"), fs::perms::owner_read | fs::perms::group_read);
    const TWriteOutcome outcome = writer(file("answer1_this.txt"));
    EXPECT_FALSE(outcome.written);
    EXPECT_NE(outcome.message.find("Permission denied"), std::string::npos) << outcome.message;
    EXPECT_EQ(read("answer1_this.txt"), "kept");
    EXPECT_EQ(countEntries(), 1);
    fs::remove(file("answer1_this.txt"));
  }
}

TEST(LinkRule, FollowsAsTheKernelDoes) {
  constexpr uid_t me = 1000, other = 1001, root = 0;
  const struct {
    mode_t folderMode;
    uid_t linkOwner;
    uid_t folderOwner;
    bool followed;
  } cases[] = {
      {S_IFDIR | 01777, other, root, false},  // planted in /tmp by another user
      {S_IFDIR | 01777, me, root, true},      // the user's own link in /tmp
      {S_IFDIR | 01777, other, other, true},  // the folder's owner made it
      {S_IFDIR | 00777, other, root, true},   // writable by all but not sticky
      {S_IFDIR | 01775, other, root, true},   // sticky, not writable by all
      {S_IFDIR | 00755, other, other, true},  // an ordinary folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.folderMode << " link owner " << std::dec << c.linkOwner);
    EXPECT_EQ(engine::MayFollowLink(me, c.linkOwner, c.folderMode, c.folderOwner), c.followed);
  }
}

// A link is followed (its target replaced, the link kept) or refused by both writers alike.
// Planting another user's link needs the administrator; without it that case is skipped.
TEST_F(AtomicFileTest, LinksAreFollowedOnlyWhereTheKernelWouldFollowThem) {
  fs::create_directory(file("shared"));
  fs::permissions(file("shared"), fs::perms::all | fs::perms::sticky_bit);
  for (const auto& writer : {writeAnswer, writeAgenda}) {
    write("precious.txt", "precious");
    fs::create_symlink("../precious.txt", file("shared/mine.pdf"));
    const TWriteOutcome own = writer(file("shared/mine.pdf"));
    EXPECT_TRUE(own.written) << own.message;
    EXPECT_TRUE(fs::is_symlink(file("shared/mine.pdf")));
    EXPECT_EQ(read("precious.txt"), "new");

    write("precious.txt", "precious");
    fs::create_symlink("../precious.txt", file("shared/planted.pdf"));
    if (::lchown(file("shared/planted.pdf").c_str(), 65534, 65534) != 0) {
      GTEST_SKIP() << "cannot give a link to another user here";
    }
    const TWriteOutcome planted = writer(file("shared/planted.pdf"));
    EXPECT_FALSE(planted.written);
    EXPECT_NE(planted.message.find("shared/planted.pdf\" is a symbolic link"), std::string::npos)
        << planted.message;
    EXPECT_EQ(read("precious.txt"), "precious");
    EXPECT_TRUE(fs::is_symlink(file("shared/planted.pdf")));
    EXPECT_EQ(std::distance(fs::directory_iterator(file("shared")), fs::directory_iterator()), 2);
    fs::remove(file("shared/mine.pdf"));
    fs::remove(file("shared/planted.pdf"));
  }
}

// Only the writer's own temporaries, left by a writer that is gone (or long ago), are removed.
TEST_F(AtomicFileTest, StaleTemporariesAreRemovedAndNothingElse) {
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
