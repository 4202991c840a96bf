// duetto-agenda as a script calls it: the arguments, the exit status, the messages, and the
// promise that the data folder is only read.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <string>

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

struct TRun {
    int status = -1;
    std::string out;
    std::string err;
};

// `environment` is put in front of the command ("LC_ALL= LANG=de_DE.UTF-8").
TRun RunTool(const std::string& arguments, const fs::path& scratch, const std::string& environment = "") {
    TRun run;
    const fs::path errFile = scratch / "stderr.txt";
    run.out = RunCommand(environment + " " + Quoted(DUETTO_AGENDA_TOOL) + " " + arguments + " 2>" + Quoted(errFile),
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
        const TRun run = RunTool("--data " + Quoted(data.path()) + " --" + format + " " + Quoted(target),
                                 output.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, target.string() + "\n");
        EXPECT_GT(fs::file_size(target), 0u);
    }
    EXPECT_EQ(Snapshot(data.path()), before);
}

// The desktop program would create these files; the tool must not. What is missing reads as
// empty (no questions, empty details), and a damaged detail fails the export.
TEST_F(AgendaToolTest, CreatesNoMissingDataFile) {
    const TRun run = RunTool("--data=" + Quoted(data.path()) + " --pdf=" + Quoted(output / "a.pdf"), output.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_empty(data.path()));

    std::ofstream(data / "userSettings.ini", std::ios::binary) << "[User]\r\nuserName=AAAA\r\n";
    const TRun damaged = RunTool("--data=" + Quoted(data.path()) + " --pdf=" + Quoted(output / "b.pdf"), output.path());
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("There was a problem creating the document."), std::string::npos) << damaged.err;
    EXPECT_NE(damaged.err.find("Invalid file format"), std::string::npos) << damaged.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), fs::directory_iterator()), 1);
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
        const TRun run = RunTool(c.arguments, output.path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.inMessage), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_TRUE(fs::is_empty(data.path()));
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
        {"LC_ALL= LC_TIME= LANG=de_DE.UTF-8", "--date-format iso", R"(\d{4}-\d\d-\d\d)"},
        {"LC_ALL= LC_TIME= LANG=en_US.UTF-8", "--date-format=yyyy.mm.dd", R"(\d{4}\.\d\d\.\d\d)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment + " " + c.arguments);
        const fs::path target = output / "agenda.rtf";
        const TRun run = RunTool("--data " + Quoted(data.path()) + " " + c.arguments + " --rtf " + Quoted(target),
                                 output.path(), c.environment);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string rtf = ReadBytes(target);
        EXPECT_TRUE(std::regex_search(rtf, std::regex("Date: " + c.datePattern + R"(\\par)"))) << rtf.substr(0, 2000);
    }
    const TRun twice = RunTool("--date-format iso --date-format iso --pdf a.pdf", output.path());
    EXPECT_EQ(twice.status, 2);
}

TEST_F(AgendaToolTest, HelpDescribesTheTool) {
    const TRun run = RunTool("--help", output.path());
    EXPECT_EQ(run.status, 0);
    for (const char* word : {"--data DIR", "--pdf FILE", "--rtf FILE", "--date-format FMT", "only read"}) {
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace duetto::workbook::test
