// Where the program finds its documents and keeps its data: the installed tree, a build tree
// or portable copy, the user's data home, and the creation of a new data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/core/program_folders.h"
#include "test_support.h"

namespace duetto::workbook {
namespace {

namespace fs = std::filesystem;
using test::TempFolderTest;

TEST(UserDataFolder, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* name;
    UserEnvironment environment;
    const char* expected;  // nullptr: no folder can be found
  };
  const Case cases[] = {
      {"XDG_DATA_HOME set", {"/home/ann", "/srv/ann-data"}, "/srv/ann-data/duetto-meetings"},
      {"XDG_DATA_HOME unset", {"/home/ann", ""}, "/home/ann/.local/share/duetto-meetings"},
      {"relative XDG_DATA_HOME ignored", {"/home/ann", "data"}, "/home/ann/.local/share/duetto-meetings"},
      {"no HOME but XDG_DATA_HOME", {"", "/srv/ann-data"}, "/srv/ann-data/duetto-meetings"},
      {"neither", {"", ""}, nullptr},
      {"relative HOME", {"ann", ""}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.expected == nullptr) {
      EXPECT_THROW(userDataFolder(c.environment), std::runtime_error);
    } else {
      EXPECT_EQ(userDataFolder(c.environment), fs::path(c.expected));
    }
  }
}

class ProgramFoldersTest : public TempFolderTest {
 protected:
  const UserEnvironment environment{"/home/ann", ""};
  const fs::path userData{"/home/ann/.local/share/duetto-meetings"};
};

TEST_F(ProgramFoldersTest, InstalledTreeKeepsDataOutOfThePrefix) {
  const fs::path bin = dir / "usr" / "bin";
  const fs::path share = dir / "usr" / "share" / "duetto-meetings";
  fs::create_directories(bin);
  fs::create_directories(share);
  EXPECT_EQ(installedDocumentsFolder(bin), share);
  // Even a prefix the user may write (root, a staged install, a prefix at home) is not used.
  for (const bool writable : {false, true}) {
    const ProgramFolders folders = locateProgramFolders(bin, environment, writable);
    EXPECT_TRUE(folders.installed);
    EXPECT_EQ(folders.documents, share);
    EXPECT_EQ(folders.data, userData);
  }
}

TEST_F(ProgramFoldersTest, HomeInstallKeepsDataApartFromTheProgramsFiles) {
  // cmake --install --prefix ~/.local: the share folder is where the data would usually go.
  const fs::path home = dir / "home";
  const fs::path bin = home / ".local" / "bin";
  const fs::path share = home / ".local" / "share" / "duetto-meetings";
  fs::create_directories(bin);
  fs::create_directories(share / "help");
  fs::create_directory_symlink(home / ".local" / "share", dir / "linked-data-home");
  struct Case {
    const char* name;
    UserEnvironment environment;
    fs::path data;
  };
  const Case cases[] = {
      {"default data home", {home.string(), ""}, home / ".local" / "share" / "duetto-meetings-data"},
      {"XDG_DATA_HOME through a link",
       {home.string(), (dir / "linked-data-home").string()},
       dir / "linked-data-home" / "duetto-meetings-data"},
      {"XDG_DATA_HOME elsewhere", {home.string(), (dir / "xdg").string()}, dir / "xdg" / "duetto-meetings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramFolders folders = locateProgramFolders(bin, c.environment, true);
    EXPECT_EQ(folders.documents, share);
    EXPECT_EQ(folders.data, c.data);
  }
  // A data home inside the share folder leaves no place apart from it.
  EXPECT_THROW(installedDataFolder(share, {home.string(), (share / "x").string()}), std::runtime_error);
}

TEST_F(ProgramFoldersTest, BuildTreeOrPortableCopyKeepsEverythingTogetherWhenWritable) {
  struct Case {
    const char* name;
    fs::path programDirectory;
    bool holdsHelp;
    bool writable;
    fs::path data;
  };
  const Case cases[] = {
      {"build tree", dir / "build" / "app" / "ui", true, true, dir / "build" / "app" / "ui"},
      // A folder named bin without the share folder beside it is a portable copy too.
      {"portable bin", dir / "portable" / "bin", true, true, dir / "portable" / "bin"},
      {"read-only copy", dir / "cdrom", true, false, userData},
      // A lone executable shares its folder with other programs: not its own to fill.
      {"lone executable in ~/bin", dir / "home" / "bin", false, true, userData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(c.holdsHelp ? c.programDirectory / "help" : c.programDirectory);
    EXPECT_EQ(holdsProgramDocuments(c.programDirectory), c.holdsHelp);
    const ProgramFolders folders = locateProgramFolders(c.programDirectory, environment, c.writable);
    EXPECT_FALSE(folders.installed);
    EXPECT_EQ(folders.documents, c.programDirectory);
    EXPECT_EQ(folders.data, c.data);
    EXPECT_TRUE(installedDocumentsFolder(c.programDirectory).empty());
  }
  EXPECT_TRUE(installedDocumentsFolder(fs::path()).empty());
  EXPECT_FALSE(holdsProgramDocuments(fs::path()));
}

TEST_F(ProgramFoldersTest, WritableMeansAFolderTheUserMayWrite) {
  write("file", "x");
  EXPECT_TRUE(isWritableFolder(dir));
  EXPECT_FALSE(isWritableFolder(dir / "file"));
  EXPECT_FALSE(isWritableFolder(dir / "missing"));
}

TEST_F(ProgramFoldersTest, NewDataFolderIsTheUsersAlone) {
  const fs::path folder = dir / "data-home" / "duetto-meetings";
  createDataFolder(folder / "");  // a trailing separator as a user may type it
  ASSERT_TRUE(fs::is_directory(folder));
  for (const fs::path& created : {folder, folder.parent_path()}) {
    struct stat info {};
    ASSERT_EQ(::stat(created.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << created;
  }
  // An existing folder is left as it is, with its files and permissions.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  test::writeBytes(folder / "questions.txt", "q");
  createDataFolder(folder);
  EXPECT_EQ(test::readBytes(folder / "questions.txt"), "q");
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::group_read, fs::perms::group_read);
}

TEST_F(ProgramFoldersTest, DataFolderOthersMayReadIsMadePrivate) {
  const fs::path folder = dir / "data";
  fs::create_directory(folder);
  test::writeBytes(folder / "questions.txt", "q");
  for (const fs::perms mode : {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec,
                               fs::perms::owner_all | fs::perms::others_exec}) {
    fs::permissions(folder, mode);
    EXPECT_TRUE(keepDataFolderPrivate(folder));
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
  }
  EXPECT_FALSE(keepDataFolderPrivate(folder));  // already private
  EXPECT_FALSE(keepDataFolderPrivate(dir / "missing"));
  EXPECT_EQ(test::readBytes(folder / "questions.txt"), "q");
}

TEST_F(ProgramFoldersTest, DataFolderThatCannotBeMadeSaysWhich) {
  write("occupied", "a file where the folder should be");
  for (const fs::path& folder : {dir / "occupied", dir / "occupied" / "duetto-meetings"}) {
    try {
      createDataFolder(folder);
      ADD_FAILURE() << "no error for " << folder;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(folder.string()), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace duetto::workbook
