// The file-writing module under failure: a full disk, unwritable or read-only targets, links in
// shared folders, taken names. Whatever fails, the old file stays whole and no temporary is
// left behind; the error names the file and the system's cause.
#include "fileio/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fileio/file_error.h"
#include "fileio/replace_target.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"
#include "tests/support/umask.h"

namespace duetto::fileio {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public duetto::test::TempFolderTest {
 protected:
  fs::path file(const std::string& name) const { return dir / name; }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::set<std::string> listing() const {
    const std::vector<std::string> names = entries();
    return {names.begin(), names.end()};
  }
  int countEntries() const { return static_cast<int>(entries().size()); }
};

using duetto::test::FileSizeLimit;

TEST_F(AtomicFileTest, CreatesAndReplacesWithExactBytesKeepingThePermissions) {
  const std::string bytes("a\0b\r\n\xff", 6);
  writeReplace(file("f.txt"), bytes);
  EXPECT_EQ(read("f.txt"), bytes);

  fs::permissions(file("f.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  writeReplace(file("f.txt"), "shorter");
  EXPECT_EQ(read("f.txt"), "shorter");
  EXPECT_EQ(fs::status(file("f.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(countEntries(), 1);

  // A name near the length limit has no room for the temporary's suffix; it gets a short one.
  const std::string longName(250, 'n');
  writeReplace(file(longName), "long");
  EXPECT_EQ(read(longName), "long");
  EXPECT_EQ(countEntries(), 2);
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileWholeAndLeavesNoTemporary) {
  const std::string old = "The answer written last week, whole.";
  write("answer1_this.txt", old);
  try {
    FileSizeLimit limit(16);  // the disk "fills up" after 16 bytes
    writeReplace(file("answer1_this.txt"), std::string(4096, 'x'));
    FAIL() << "the write should have failed";
  } catch (const EFileCreateError& error) {
    EXPECT_STREQ(error.what(), EFileCreateError::kText);
    EXPECT_EQ(error.path(), file("answer1_this.txt"));
    EXPECT_EQ(error.cause(), "File too large");
    EXPECT_EQ(error.details(), "\"" + file("answer1_this.txt").string() + "\": File too large");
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
  writeReplace(file("answer1_this.txt"), "new text");
  EXPECT_EQ(read("answer1_this.txt"), "new text");
  {
    FileSizeLimit limit(4);
    EXPECT_THROW(writeReplace(file("answer1_this.txt"), std::string(64, 'x')), EFileCreateError);
  }
  EXPECT_EQ(read("answer1_this.txt"), "new text");
  EXPECT_EQ(countEntries(), 1);
}

TEST_F(AtomicFileTest, UnwritableTargetsThrowAndLeaveNoTemporary) {
  fs::create_directory(file("a folder"));
  const std::pair<const char*, const char*> cases[] = {
      {"a folder", "Is a directory"},
      {"missing/f.txt", "No such file or directory"},
  };
  for (const auto& [name, cause] : cases) {
    SCOPED_TRACE(name);
    try {
      writeReplace(file(name), "x");
      ADD_FAILURE() << "written";
    } catch (const EFileCreateError& error) {
      EXPECT_EQ(error.path(), file(name));
      EXPECT_EQ(error.cause(), cause);
    }
  }
  EXPECT_TRUE(fs::is_directory(file("a folder")));
  EXPECT_EQ(countEntries(), 1);
}

TEST_F(AtomicFileTest, StreamsFailOnceTheFileIsDiscardedOrCommitted) {
  write("agenda.rec", "old");
  AtomicFile file(dir / "agenda.rec");
  auto first = file.openStream();
  auto second = file.openStream();
  *first << "a";
  *second << "b";
  first.reset();  // the buffer outlives the stream
  file.commit();
  EXPECT_EQ(read("agenda.rec"), "ab");
  *second << "late" << std::flush;
  EXPECT_FALSE(*second);
  EXPECT_THROW(file.commit(), EFileCreateError);

  AtomicFile dropped(dir / "agenda.rec");
  auto stream = dropped.openStream();
  *stream << "never" << std::flush;
  EXPECT_TRUE(fs::exists(dropped.temporaryName()));
  dropped.discard();
  *stream << "more" << std::flush;
  EXPECT_FALSE(*stream);
  EXPECT_EQ(read("agenda.rec"), "ab");
  EXPECT_EQ(listing(), std::set<std::string>{"agenda.rec"});
}

// The two ways in, bytes at once and a stream: each replaces `name` with "new", or fails with
// the file's cause.
struct WriteOutcome {
  bool written = false;
  std::string cause;
};

WriteOutcome writeBytes(const fs::path& name) {
  try {
    writeReplace(name, "new");
    return {true, {}};
  } catch (const EFileCreateError& error) {
    return {false, error.cause()};
  }
}

WriteOutcome writeStream(const fs::path& name) {
  try {
    AtomicFile output(name);
    *output.openStream() << "new" << std::flush;
    output.commit();
    return {true, {}};
  } catch (const EFileCreateError& error) {
    return {false, error.cause()};
  }
}

TEST_F(AtomicFileTest, ReadOnlyFileIsNotReplacedByEitherWriter) {
  for (const auto& writer : {writeBytes, writeStream}) {
    write("answer1_this.txt", "kept");
    fs::permissions(file("answer1_this.txt"), fs::perms::owner_read | fs::perms::group_read);
    const WriteOutcome outcome = writer(file("answer1_this.txt"));
    EXPECT_FALSE(outcome.written);
    EXPECT_NE(outcome.cause.find("Permission denied"), std::string::npos) << outcome.cause;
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
    EXPECT_EQ(mayFollowLink(me, c.linkOwner, c.folderMode, c.folderOwner), c.followed);
  }
}

// A link is followed (its target replaced, the link kept) or refused by both writers alike.
// Planting another user's link needs the administrator; without it that case is skipped.
TEST_F(AtomicFileTest, LinksAreFollowedOnlyWhereTheKernelWouldFollowThem) {
  fs::create_directory(file("shared"));
  fs::permissions(file("shared"), fs::perms::all | fs::perms::sticky_bit);
  for (const auto& writer : {writeBytes, writeStream}) {
    write("precious.txt", "precious");
    fs::create_symlink("../precious.txt", file("shared/mine.pdf"));
    const WriteOutcome own = writer(file("shared/mine.pdf"));
    EXPECT_TRUE(own.written) << own.cause;
    EXPECT_TRUE(fs::is_symlink(file("shared/mine.pdf")));
    EXPECT_EQ(read("precious.txt"), "new");

    write("precious.txt", "precious");
    fs::create_symlink("../precious.txt", file("shared/planted.pdf"));
    if (::lchown(file("shared/planted.pdf").c_str(), 65534, 65534) != 0) {
      GTEST_SKIP() << "cannot give a link to another user here";
    }
    const WriteOutcome planted = writer(file("shared/planted.pdf"));
    EXPECT_FALSE(planted.written);
    EXPECT_NE(planted.cause.find("shared/planted.pdf\" is a symbolic link"), std::string::npos)
        << planted.cause;
    EXPECT_EQ(read("precious.txt"), "precious");
    EXPECT_TRUE(fs::is_symlink(file("shared/planted.pdf")));
    EXPECT_EQ(std::distance(fs::directory_iterator(file("shared")), fs::directory_iterator()), 2);
    fs::remove(file("shared/mine.pdf"));
    fs::remove(file("shared/planted.pdf"));
  }
}

// A new file is written whole or not at all, and never over a name that is taken, not even a
// link that points nowhere.
TEST_F(AtomicFileTest, WriteNewNeverTouchesATakenNameAndLeavesNothingHalfWritten) {
  EXPECT_TRUE(writeNew(file("meeting.ini"), "[Meeting]\r\n"));
  EXPECT_EQ(read("meeting.ini"), "[Meeting]\r\n");

  write("taken", "kept");
  fs::create_symlink("nowhere", file("dangling"));
  EXPECT_FALSE(writeNew(file("taken"), "new"));
  EXPECT_FALSE(writeNew(file("dangling"), "new"));
  EXPECT_EQ(read("taken"), "kept");
  EXPECT_FALSE(fs::exists(dir / "nowhere"));

  try {
    FileSizeLimit limit(4);
    writeNew(file("answer1_this.txt"), std::string(64, 'x'));
    ADD_FAILURE() << "written";
  } catch (const EFileCreateError& error) {
    EXPECT_EQ(error.path(), file("answer1_this.txt"));
    EXPECT_EQ(error.cause(), "File too large");
  }
  EXPECT_THROW(writeNew(file("missing/f.txt"), "x"), EFileCreateError);
  EXPECT_EQ(listing(), (std::set<std::string>{"dangling", "meeting.ini", "taken"}));
}

// Whatever the umask: a new private file is 0600 and a new normal one 0666 less the umask,
// from either writer; a replaced file keeps its own permissions; and the temporary, visible
// beside the target before it is complete, is readable by the user alone.
TEST_F(AtomicFileTest, PermissionsOfNewReplacedAndTemporaryFilesWhateverTheUmask) {
  using duetto::test::permissionBits;
  struct Case {
    mode_t umask;
    FileAccess access;
    int mode;  // of a new file
  };
  const Case cases[] = {
      {022, FileAccess::kNormal, 0644}, {022, FileAccess::kPrivate, 0600}, {002, FileAccess::kNormal, 0664},
      {0, FileAccess::kPrivate, 0600},  {077, FileAccess::kNormal, 0600},  {0277, FileAccess::kPrivate, 0600},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << c.umask << (c.access == FileAccess::kPrivate ? " private" : " normal"));
    const duetto::test::Umask mask(c.umask);
    const fs::path replaced = file("replaced" + std::to_string(n));
    const fs::path created = file("created" + std::to_string(n));
    const fs::path fresh = file("new" + std::to_string(n++));
    {
      AtomicFile pending(replaced, c.access);
      pending.write("the whole agenda");
      EXPECT_EQ(permissionBits(pending.temporaryName()) & 077, 0);
      pending.commit();
    }
    EXPECT_EQ(permissionBits(replaced), c.mode);
    writeReplace(created, "x", c.access);
    EXPECT_EQ(permissionBits(created), c.mode);
    ASSERT_TRUE(writeNew(fresh, "x", c.access));
    EXPECT_EQ(permissionBits(fresh), c.mode);

    ::chmod(replaced.c_str(), 0640);
    AtomicFile again(replaced, c.access);
    EXPECT_EQ(permissionBits(again.temporaryName()) & 077, 0);
    again.commit();
    EXPECT_EQ(permissionBits(replaced), 0640);
  }
}

// A finished folder moves into a free name only; an empty folder or a file in the way stays.
TEST_F(AtomicFileTest, RenameNoReplaceMovesOnlyIntoAFreeName) {
  fs::create_directory(file(".new"));
  write(".new/questions.txt", "q");
  fs::create_directory(file("empty"));
  write("file", "f");
  EXPECT_FALSE(renameNoReplace(file(".new"), file("empty")));
  EXPECT_FALSE(renameNoReplace(file(".new"), file("file")));
  EXPECT_TRUE(fs::is_empty(file("empty")));
  EXPECT_EQ(read("file"), "f");

  EXPECT_TRUE(renameNoReplace(file(".new"), file("2026-03-05")));
  EXPECT_EQ(read("2026-03-05/questions.txt"), "q");
  try {
    renameNoReplace(file(".new"), file("2026-03-06"));
    ADD_FAILURE() << "renamed a folder that is gone";
  } catch (const EFileCreateError& error) {
    EXPECT_EQ(error.path(), file("2026-03-06"));
    EXPECT_EQ(error.cause(), "No such file or directory");
  }
  EXPECT_NO_THROW(syncFolder(dir));
  EXPECT_THROW(syncFolder(file("missing")), EFileCreateError);
}

TEST(FileError, CarriesThePathAndTheCauseUnderEitherText) {
  const EFileCreateError fixed("/data/agenda.pdf", "Permission denied");
  EXPECT_STREQ(fixed.what(), EFileCreateError::kText);
  EXPECT_EQ(errorTextWithDetails(fixed),
            std::string(EFileCreateError::kText) + "\r\n\r\n\"/data/agenda.pdf\": Permission denied");

  const EFileCreateError own = cannotCreateError("/data/questions.txt", "No space left on device");
  EXPECT_STREQ(own.what(), "Cannot create file \"/data/questions.txt\". No space left on device");
  EXPECT_EQ(own.path(), "/data/questions.txt");
  EXPECT_EQ(own.cause(), "No space left on device");
  EXPECT_EQ(errorDetails(own), "");

  EXPECT_STREQ(EFileCreateError().what(), EFileCreateError::kText);
  EXPECT_EQ(errorDetails(std::runtime_error("plain")), "");
}

}  // namespace
}  // namespace duetto::fileio
