// duetto-agenda as a script calls it: the arguments, the exit status, the messages, and the
// promise that the data folder is only read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "agenda_test_support.h"

namespace duetto::workbook::test {
namespace {

// Every entry of a folder with its bytes and modification time.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const auto stamp = entry.last_write_time().time_since_epoch().count();
    entries[entry.path().filename().string()] =
        (entry.is_regular_file() ? ReadBytes(entry.path()) : std::string("<folder>")) + "@" +
        std::to_string(stamp);
  }
  return entries;
}

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// `environment` is put in front of the command ("LC_ALL= LANG=de_DE.UTF-8").
ToolRun RunTool(const std::string& arguments, const fs::path& scratch, const std::string& environment = "") {
  ToolRun run;
  const fs::path errFile = scratch / "stderr.txt";
  run.out =
      RunCommand(environment + " " + Quoted(DUETTO_AGENDA_TOOL) + " " + arguments + " 2>" + Quoted(errFile),
                 &run.status);
  run.err = ReadBytes(errFile);
  return run;
}

class AgendaToolTest : public ::testing::Test {
 protected:
  TempFolder data;
  TempFolder output;
};

TEST_F(AgendaToolTest, WritesBothFormatsAndLeavesTheDataFolderAlone) {
  StoreMeeting(data.path(), SmallMeeting());
  const auto before = Snapshot(data.path());
  for (const char* format : {"pdf", "rtf"}) {
    SCOPED_TRACE(format);
    const fs::path target = output / (std::string("agenda.") + format);
    const ToolRun run =
        RunTool("--data " + Quoted(data.path()) + " --" + format + " " + Quoted(target), output.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, target.string() + "\n");
    EXPECT_GT(fs::file_size(target), 0u);
  }
  EXPECT_EQ(Snapshot(data.path()), before);
}

// The desktop program would create these files; the tool must not. Without questions.txt there
// is no agenda (the tool fails, naming it); other missing files read as empty (empty details),
// and a damaged detail fails the export.
TEST_F(AgendaToolTest, CreatesNoMissingDataFile) {
  const ToolRun run =
      RunTool("--data=" + Quoted(data.path()) + " --pdf=" + Quoted(output / "a.pdf"), output.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find((data / "questions.txt").string()), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_empty(data.path()));

  std::ofstream(data / "questions.txt", std::ios::binary) << "Only question\r\n";
  const ToolRun noDetails =
      RunTool("--data=" + Quoted(data.path()) + " --pdf=" + Quoted(output / "a.pdf"), output.path());
  EXPECT_EQ(noDetails.status, 0) << noDetails.err;

  std::ofstream(data / "userSettings.ini", std::ios::binary) << "[User]\r\nuserName=AAAA\r\n";
  const ToolRun damaged =
      RunTool("--data=" + Quoted(data.path()) + " --pdf=" + Quoted(output / "b.pdf"), output.path());
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.err.find("There was a problem creating the document."), std::string::npos) << damaged.err;
  EXPECT_NE(damaged.err.find("Invalid file format"), std::string::npos) << damaged.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), fs::directory_iterator()), 2);
}

TEST_F(AgendaToolTest, ArgumentsAreChecked) {
  struct Case {
    std::string arguments;
    int status;
    std::string inMessage;
  };
  const std::string dataArg = "--data " + Quoted(data.path());
  const std::vector<Case> cases{
      {"", 2, "give one of"},
      {dataArg, 2, "give one of"},
      {"--pdf a.pdf --rtf a.rtf", 2, "exactly one"},
      {"--pdf", 2, "needs a value"},
      {"--pdf=", 2, "needs a value"},
      {"--colour blue --pdf a.pdf", 2, "unknown argument"},
      {dataArg + " " + dataArg + " --pdf a.pdf", 2, "twice"},
      {"--data " + Quoted(data / "missing") + " --pdf a.pdf", 1, "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = RunTool(c.arguments, output.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.inMessage), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  EXPECT_TRUE(fs::is_empty(data.path()));
}

// A document is a new file like any other the user saves: 0666 less the umask once complete,
// in every format, with no temporary left beside it (while it is written, that temporary is
// the user's alone: fileio's tests).
TEST_F(AgendaToolTest, DocumentsGetTheNormalPermissionsOfANewFile) {
  StoreMeeting(data.path(), SmallMeeting());
  for (const auto& [umask, mode] : {std::pair{"022", 0644}, std::pair{"077", 0600}, std::pair{"002", 0664}}) {
    for (const char* format : {"pdf", "rtf", "markdown"}) {
      SCOPED_TRACE(std::string(format) + " under umask " + umask);
      const fs::path target = output / (std::string("agenda-") + umask + "." + format);
      const ToolRun run = RunTool("--data " + Quoted(data.path()) + " --" + format + " " + Quoted(target),
                                  output.path(), std::string("umask ") + umask + ";");
      ASSERT_EQ(run.status, 0) << run.err;
      struct stat st {};
      ASSERT_EQ(::stat(target.c_str(), &st), 0);
      EXPECT_EQ(static_cast<int>(st.st_mode & 07777), mode);
    }
  }
  for (const auto& entry : fs::directory_iterator(output.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// The tool only reads the data folder: an output in it, however it is named (a data file, the
// history, "..", a link to the folder or to a data file, a link that the format's extension
// reaches), is refused with status 1 before anything is written. A folder whose name only
// begins like the data folder's is elsewhere.
TEST_F(AgendaToolTest, RefusesAnOutputInTheDataFolder) {
  StoreMeeting(data.path(), SmallMeeting());
  fs::create_directory(data / "history");
  fs::create_directory_symlink(data.path(), output / "folder-link");
  fs::create_symlink(data / "answer1_this.txt", output / "agenda.md");
  fs::create_symlink(data / "userSettings.ini", output / "report.pdf");
  fs::create_symlink(data / "answer9_this.txt", output / "dangling.md");
  const auto before = Snapshot(data.path());
  const std::string dataName = data.path().filename().string();
  const std::vector<std::pair<std::string, fs::path>> refused{
      {"markdown", data / "answer1_this.txt"},
      {"markdown", data / "history" / "agenda.md"},
      {"rtf", data / "questions.txt"},
      {"pdf", output / ".." / dataName / "agenda.pdf"},
      {"markdown", output / "folder-link" / "questions.txt"},
      {"markdown", output / "agenda.md"},
      {"pdf", output / "report"},
      {"markdown", output / "dangling.md"},
  };
  for (const auto& [format, target] : refused) {
    SCOPED_TRACE(format + " " + target.string());
    const ToolRun run =
        RunTool("--data " + Quoted(data.path()) + " --" + format + " " + Quoted(target), output.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is in the data folder"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(Snapshot(data.path()), before);
    EXPECT_EQ(Snapshot(data / "history"), (std::map<std::string, std::string>{}));
  }

  const fs::path beside = data.path().string() + "-agenda.md";
  const ToolRun run =
      RunTool("--data " + Quoted(data.path()) + " --markdown " + Quoted(beside), output.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file(beside));
  fs::remove(beside);
}

// Every failure ends with status 1, the export's fixed message, and what went wrong with the
// file's name and the system's error text. Nothing is written into the data folder.
TEST_F(AgendaToolTest, FailuresNameTheFileAndTheCause) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& data, const fs::path& output)> prepare;
    std::string outputName;
    std::vector<std::string> inMessage;  // besides the fixed message
  };
  const std::vector<Case> cases{
      {"questions.txt missing",
       [](const fs::path& d, const fs::path&) { fs::remove(d / "questions.txt"); },
       "a.pdf",
       {"questions.txt", "No such file or directory"}},
      {"questions.txt a pipe",
       [](const fs::path& d, const fs::path&) {
         fs::remove(d / "questions.txt");
         ::mkfifo((d / "questions.txt").c_str(), 0644);
       },
       "a.pdf",
       {"questions.txt", "not a regular file"}},
      {"questions.txt a folder",
       [](const fs::path& d, const fs::path&) {
         fs::remove(d / "questions.txt");
         fs::create_directory(d / "questions.txt");
       },
       "a.pdf",
       {"questions.txt", "Is a directory"}},
      {"answer file a pipe",
       [](const fs::path& d, const fs::path&) {
         fs::remove(d / "answer1_this.txt");
         ::mkfifo((d / "answer1_this.txt").c_str(), 0644);
       },
       "a.pdf",
       {"answer1_this.txt", "not a regular file"}},
      {"settings value damaged",
       [](const fs::path& d, const fs::path&) {
         WriteBytes(d / "userSettings.ini", "[User]\r\nuserName=AAAAAAAAAAAAAAAA\r\n");
       },
       "a.pdf",
       {"Invalid file format", "userSettings.ini", "userName"}},
      {"output folder missing",
       [](const fs::path&, const fs::path&) {},
       "missing/a.pdf",
       {"File could not be created!", "Possible cause:", "missing/a.pdf", "No such file or directory"}},
      {"output is a folder",
       [](const fs::path&, const fs::path& o) { fs::create_directory(o / "folder.rtf"); },
       "folder.rtf",
       {"File could not be created!", "folder.rtf", "Is a directory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dataFolder;
    TempFolder outputFolder;
    StoreMeeting(dataFolder.path(), SmallMeeting());
    c.prepare(dataFolder.path(), outputFolder.path());
    const auto before = Snapshot(dataFolder.path());
    const std::string format = fs::path(c.outputName).extension().string().substr(1);
    const ToolRun run = RunTool(
        "--data " + Quoted(dataFolder.path()) + " --" + format + " " + Quoted(outputFolder / c.outputName),
        outputFolder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("duetto-agenda: There was a problem creating the document.\n"), std::string::npos)
        << run.err;
    for (const std::string& word : c.inMessage)
      EXPECT_NE(run.err.find(word), std::string::npos) << word << "\n" << run.err;
    EXPECT_EQ(Snapshot(dataFolder.path()), before);
  }
}

// A full disk, made with a tiny file system of its own (where this machine lets a test mount
// one): the system's own words, never a stream library's, and no partial file.
TEST_F(AgendaToolTest, FullDiskIsReportedAsSuch) {
  if (std::system("unshare --mount true 2>/dev/null") != 0 &&
      std::system("unshare --user --map-root-user --mount true 2>/dev/null") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here";
  }
  Meeting meeting = SmallMeeting();
  std::string answer;
  unsigned seed = 12345;
  for (int i = 0; i < 20000; ++i) {  // text that does not compress to nothing
    seed = seed * 1103515245u + 12345u;
    answer += static_cast<char>('a' + (seed >> 16) % 26);
    if (i % 7 == 6) answer += ' ';
  }
  meeting.thisAnswers[1] = answer;
  StoreMeeting(data.path(), meeting);
  fs::create_directory(output / "disk");
  for (const char* format : {"pdf", "rtf"}) {
    SCOPED_TRACE(format);
    const std::string inner = "mount -t tmpfs -o size=16k tmpfs " + Quoted(output / "disk") + " && " +
                              Quoted(DUETTO_AGENDA_TOOL) + " --data " + Quoted(data.path()) + " --" + format +
                              " " + Quoted(output / "disk" / "agenda");
    std::string quotedInner = "'";
    for (const char c : inner) quotedInner += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quotedInner += "'";
    const bool asRoot = std::system("unshare --mount true 2>/dev/null") == 0;
    const std::string command =
        (asRoot ? "unshare --mount sh -c " : "unshare --user --map-root-user --mount sh -c ") + quotedInner;
    ToolRun run;
    run.out = RunCommand(command + " 2>" + Quoted(output / "stderr.txt"), &run.status);
    run.err = ReadBytes(output / "stderr.txt");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("File could not be created!"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find((output / "disk" / "agenda").string() + "." + format), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("iostream"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::is_empty(output / "disk"));  // the mount was the tool's own
}

// The date line follows the locale's short date format, as the desktop program's does, unless
// a format is asked for.
TEST_F(AgendaToolTest, DateFollowsTheLocaleOrTheRequestedFormat) {
  StoreMeeting(data.path(), SmallMeeting());
  struct Case {
    std::string environment;
    std::string arguments;
    std::string datePattern;
  };
  const std::vector<Case> cases{
      {"LC_ALL= LC_TIME= LANG=de_DE.UTF-8", "", R"(\d\d\.\d\d\.\d\d)"},
      {"LC_ALL= LC_TIME= LANG=en_US.UTF-8", "", R"(\d{1,2}/\d{1,2}/\d\d)"},
      {"LC_ALL= LANG=en_US.UTF-8 LC_TIME=de_DE.UTF-8", "", R"(\d\d\.\d\d\.\d\d)"},
      {"LC_ALL= LC_TIME= LANG=en_GB.UTF-8", "", R"(\d\d/\d\d/\d{4})"},
      {"LC_ALL= LC_TIME= LANG=DE_de.UTF-8", "",
       R"(\d\d\.\d\d\.\d\d)"},  // the toolkit reads odd spellings too
      {"LC_ALL= LC_TIME= LANG=de_DE.UTF-8", "--date-format iso", R"(\d{4}-\d\d-\d\d)"},
      {"LC_ALL= LC_TIME= LANG=en_US.UTF-8", "--date-format=yyyy.mm.dd", R"(\d{4}\.\d\d\.\d\d)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment + " " + c.arguments);
    const fs::path target = output / "agenda.rtf";
    const ToolRun run =
        RunTool("--data " + Quoted(data.path()) + " " + c.arguments + " --rtf " + Quoted(target),
                output.path(), c.environment);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string rtf = ReadBytes(target);
    EXPECT_TRUE(std::regex_search(rtf, std::regex("Date: " + c.datePattern + R"(\\par)")))
        << rtf.substr(0, 2000);
  }
  const ToolRun twice = RunTool("--date-format iso --date-format iso --pdf a.pdf", output.path());
  EXPECT_EQ(twice.status, 2);
}

TEST_F(AgendaToolTest, HelpDescribesTheTool) {
  const ToolRun run = RunTool("--help", output.path());
  EXPECT_EQ(run.status, 0);
  for (const char* word : {"--data DIR", "--pdf FILE", "--rtf FILE", "--date-format FMT", "only read"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace duetto::workbook::test
