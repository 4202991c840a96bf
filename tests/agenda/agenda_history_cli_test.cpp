// duetto-agenda on a data folder with a history: listing, searching and exporting past
// meetings, Markdown to standard output, and the data folder left as it was.
#include <gtest/gtest.h>

#include <string>

#include "agenda_test_support.h"
#include "app/core/history_store.h"

namespace duetto::workbook::test {
namespace {

// Holds one run of the agenda tool: its exit status and what it wrote to standard output and
// standard error; status stays -1 until RunCommand sets it.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The data folder of the small meeting with two past meetings (the second on the same day as
// another) and a folder that is not a meeting.
class AgendaHistoryToolTest : public ::testing::Test {
 protected:
  // Records three past meetings by rewriting the two answer files before each RecordMeeting call.
  // Two share 2026-02-12, so the listing needs a "-2" suffix to tell them apart. The final
  // StoreMeeting makes the current answers differ from every recorded one, which lets the PDF test
  // show that the current text is absent.
  void SetUp() override {
    StoreMeeting(data.path(), SmallMeeting());
    AnswerStore store(data.path());
    store.LoadQuestions();
    const SettingsFile settings(data.path());
    const HistoryStore history(data.path());
    const auto record = [&](HistoryDate date, const std::string& first, const std::string& second) {
      WriteBytes(data / "answer1_this.txt", first);
      WriteBytes(data / "answer2_this.txt", second);
      history.RecordMeeting(store, settings, date);
    };
    // The é here is a single 0xE9 byte, but the listing expects it back as UTF-8 (C3 A9), and a
    // search for "resume" must find this line.
    record({2026, 1, 8}, "Training budget\r\nR\xE9sum\xE9 for the review", "Nothing");
    record({2026, 2, 12}, "Roadmap", "budget TRAINING signed");
    record({2026, 2, 12}, "Second meeting that day", "");
    // A folder under history that holds no meeting: the listing reports it as unreadable, and
    // asking for it with --meeting is refused with "no meeting".
    fs::create_directories(data / "history" / "old stuff");
    StoreMeeting(data.path(), SmallMeeting());  // the current meeting again
  }

  // Arguments are pasted in unquoted, so the shell splits them: "Training BUDGET" arrives as two
  // words, while "'Training BUDGET'" arrives as one. Standard error goes to a file in the output
  // folder, so Snapshot never sees it.
  ToolRun Run(const std::string& arguments) {
    ToolRun run;
    const fs::path errFile = output / "stderr.txt";
    run.out = RunCommand(Quoted(DUETTO_AGENDA_TOOL) + " --data " + Quoted(data.path()) + " " + arguments +
                             " 2>" + Quoted(errFile),
                         &run.status);
    run.err = ReadBytes(errFile);
    return run;
  }

  // Every file under the data folder with its bytes.
  std::map<std::string, std::string> Snapshot() const {
    // Maps each path relative to the data folder to its bytes, and each folder to "<folder>". A
    // new empty folder therefore changes the snapshot as well.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(data.path())) {
      files[fs::relative(entry.path(), data.path()).string()] =
          entry.is_regular_file() ? ReadBytes(entry.path()) : "<folder>";
    }
    return files;
  }

  TempFolder data;
  TempFolder output;
};

TEST_F(AgendaHistoryToolTest, ListsSearchesAndExportsPastMeetingsReadingOnly) {
  // Taken before any run and compared at the end, so every command, exports included, must leave
  // the data folder untouched.
  const auto before = Snapshot();

  ToolRun run = Run("--list-meetings");
  EXPECT_EQ(run.status, 0) << run.err;
  // Newest first, and the later meeting of a day comes before the earlier one. Each entry shows
  // its first answer with line breaks turned into spaces.
  EXPECT_EQ(run.out,
            "2026-02-12-2\tSecond meeting that day\n"
            "2026-02-12\tRoadmap\n"
            "2026-01-08\tTraining budget R\xC3\xA9sum\xC3\xA9 for the review\n"
            "old stuff\tunreadable: not a meeting folder\n");

  run = Run("--search 'resume'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "2026-01-08\t1\tR\xC3\xA9sum\xC3\xA9 for the review\n");
  // The words quoted as one argument or given as several: every word must be in the answer.
  for (const std::string words : {"'Training BUDGET'", "Training BUDGET", "--search=Training BUDGET",
                                  "Training BUDGET --date-format iso"}) {
    // A words string that starts with "--" is passed as it stands; any other is put after
    // "--search".
    run = Run(words.rfind("--", 0) == 0 ? words : "--search " + words);
    EXPECT_EQ(run.status, 0) << words << ": " << run.err;
    EXPECT_EQ(run.out, "2026-02-12\t2\tbudget TRAINING signed\n2026-01-08\t1\tTraining budget\n") << words;
  }
  // Status 1 with empty output when no meeting holds every word, even if one of the words does
  // match.
  run = Run("--search training holiday");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "");
  run = Run("--search holiday");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");

  // Every answer line but the last ends in two spaces, a Markdown hard break, so the lines stay
  // apart.
  run = Run("--date-format dd/mm/yyyy --meeting 2026-01-08 --markdown -");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Date: 08/01/2026\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n## 1. What do I particularly want to discuss?\n\nTraining budget  \n"
                         "R\xC3\xA9sum\xC3\xA9 for the review\n"),
            std::string::npos)
      << run.out;
  run = Run("--meeting 2026-02-12-2 --markdown " + Quoted(output / "past.md"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadBytes(output / "past.md").find("Second meeting that day"), std::string::npos);

  run = Run("--date-format dd/mm/yyyy --meeting 2026-02-12 --pdf " + Quoted(output / "past.pdf"));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string text = RunCommand("pdftotext -enc UTF-8 " + Quoted(output / "past.pdf") + " -");
  EXPECT_NE(text.find("Date: 12/02/2026"), std::string::npos) << text;
  EXPECT_NE(text.find("budget TRAINING signed"), std::string::npos) << text;
  EXPECT_EQ(text.find("Budget for the training course"), std::string::npos) << text;

  // The current meeting as Markdown.
  run = Run("--markdown -");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Budget for the training course  \nHand-over of the Leeds account\n"),
            std::string::npos);

  EXPECT_EQ(Snapshot(), before);
}

TEST_F(AgendaHistoryToolTest, WrongMeetingsAndCombinationsAreRefused) {
  struct Case {
    std::string arguments;
    int status;
    std::string inMessage;
  };
  // Status 1 means an unknown meeting, and 2 a wrong combination or argument form. The error text
  // must contain the fragment, and standard output must stay empty.
  const std::vector<Case> cases{
      {"--meeting 2030-01-01 --markdown -", 1, "no meeting"},
      {"--meeting 'old stuff' --pdf x.pdf", 1, "no meeting"},
      {"--meeting 2026-01-08", 2, "goes with"},
      {"--meeting 2026-01-08 --list-meetings", 2, "goes with"},
      {"--list-meetings --search budget", 2, "only one"},
      {"--markdown - --pdf x.pdf", 2, "exactly one"},
      {"--search", 2, "needs a value"},
      {"--list-meetings=yes", 2, "takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.inMessage), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

}  // namespace
}  // namespace duetto::workbook::test
