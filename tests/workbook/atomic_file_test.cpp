// Atomic whole-file replacement: exact bytes, kept permissions, and a failed write that
// leaves the old file whole and no temporary file behind.

#include "app/core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "app/core/errors.h"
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
}

}  // namespace
}  // namespace duetto::workbook
