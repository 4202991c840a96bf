// The history of past meetings: recording on File/New with the exact bytes, adopting the last
// meeting on the first start, listing with damaged folders, setting a meeting aside, and the
// search across meetings with its folding.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <optional>

#include "app/core/answer_store.h"
#include "app/core/errors.h"
#include "app/core/history_search.h"
#include "app/core/history_store.h"
#include "app/core/ini_file.h"
#include "app/core/search_fold.h"
#include "app/core/user_settings.h"
#include "test_support.h"
#include "tests/support/umask.h"

namespace duetto::workbook::test {
namespace {

constexpr HistoryDate kDay{2026, 3, 5};

// A data folder with three questions, the settings file and the empty answer files.
class HistoryFolderTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    store = AnswerStore(dir);
    settings = SettingsFile(dir);
    history = HistoryStore(dir);
    write("questions.txt", "1. First?\r\n2. Second?\r\n3. Third?\r\n");
    settings.CreateDefaultSettings();
    settings.SaveUserDetails({"Zo\xC3\xAB", "Lead", "Acme", "Bob"});
    store.LoadQuestions();
    store.CreateMissingAnswerFiles();
  }

  std::string historyFile(const std::string& folder, const std::string& name) const {
    return readBytes(dir / "history" / folder / name);
  }

  AnswerStore store{fs::path()};
  SettingsFile settings{fs::path()};
  HistoryStore history{fs::path()};
};

TEST_F(HistoryFolderTest, ThreeMeetingsOnOneDayKeepTheirExactBytes) {
  const std::vector<std::vector<std::string>> meetings{
      {"Budget\r\n\tfor the r\xE9sum\xE9 course", "", "\x80 and \x93quotes\x94\r\n\r\n"},
      {"Second meeting", "two\rlines", ""},
      {"", "", "third"},
  };
  const std::string storedUser = IniFile(settings.path()).ReadString("User", "userName", "");
  for (std::size_t m = 0; m < meetings.size(); ++m) {
    for (std::size_t q = 0; q < 3; ++q) write("answer" + std::to_string(q + 1) + "_this.txt", meetings[m][q]);
    const std::string name = history.RecordMeeting(store, settings, kDay);
    EXPECT_EQ(name, m == 0 ? "2026-03-05" : "2026-03-05-" + std::to_string(m + 1));
    EXPECT_TRUE(store.ArchiveMeeting().notArchived.empty());
  }
  for (std::size_t m = 0; m < meetings.size(); ++m) {
    const std::string folder = m == 0 ? "2026-03-05" : "2026-03-05-" + std::to_string(m + 1);
    SCOPED_TRACE(folder);
    EXPECT_EQ(historyFile(folder, "questions.txt"), read("questions.txt"));
    for (std::size_t q = 0; q < 3; ++q) {
      EXPECT_EQ(historyFile(folder, "answer" + std::to_string(q + 1) + "_this.txt"), meetings[m][q]);
    }
    const IniFile ini(dir / "history" / folder / "meeting.ini");
    EXPECT_EQ(ini.ReadString("Meeting", "date", ""), "2026-03-05");
    EXPECT_EQ(ini.ReadString("User", "userName", ""), storedUser);
    const PastMeeting past = history.Load(folder);
    EXPECT_EQ(past.details, (UserDetailsValues{"Zo\xC3\xAB", "Lead", "Acme", "Bob"}));
    EXPECT_EQ(past.questions, (std::vector<std::string>{"1. First?", "2. Second?", "3. Third?"}));
  }
  // Nothing else in history/: no half-written folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "history"), fs::directory_iterator()), 3);
  const auto list = history.List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].folderName, "2026-03-05-3");
  EXPECT_EQ(list[0].firstWords, "third");
  EXPECT_EQ(list[2].firstWords, "Budget for the r\xC3\xA9sum\xC3\xA9 course");
}

// A history that cannot be written throws with the message, leaves nothing behind; a folder
// already holding the day's name (even an empty one) is never replaced.
TEST_F(HistoryFolderTest, FailedWriteLeavesNoTraceAndNothingIsReplaced) {
  write("answer1_this.txt", "kept");
  write("history", "a file where the folder should be");
  try {
    history.RecordMeeting(store, settings, kDay);
    FAIL() << "no error";
  } catch (const HistoryWriteError& error) {
    EXPECT_NE(std::string(error.what()).find("Nothing was archived"), std::string::npos) << error.what();
  }
  EXPECT_EQ(read("history"), "a file where the folder should be");
  EXPECT_EQ(read("answer1_this.txt"), "kept");

  fs::remove(file("history"));
  fs::create_directories(file("history/2026-03-05"));
  EXPECT_EQ(history.RecordMeeting(store, settings, kDay), "2026-03-05-2");
  EXPECT_TRUE(fs::is_empty(file("history/2026-03-05")));
}

TEST_F(HistoryFolderTest, LastMeetingAdoptedOnceDatedByItsFiles) {
  write("answer1_last.txt", "Old answer");
  write("answer3_last.txt", "");
  // 14 Feb 2025, midday local time.
  std::tm local{};
  local.tm_year = 125;
  local.tm_mon = 1;
  local.tm_mday = 14;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  const utimbuf times{when, when};
  ASSERT_EQ(::utime(file("answer1_last.txt").c_str(), &times), 0);
  ASSERT_EQ(::utime(file("answer3_last.txt").c_str(), &times), 0);

  EXPECT_EQ(history.AdoptLastMeeting(store, settings), "2025-02-14");
  EXPECT_EQ(historyFile("2025-02-14", "answer1_this.txt"), "Old answer");
  EXPECT_EQ(historyFile("2025-02-14", "answer3_this.txt"), "");
  EXPECT_FALSE(fs::exists(file("history/2025-02-14/answer2_this.txt")));
  // The last-files themselves stay as they are; a second start adopts nothing.
  EXPECT_EQ(read("answer1_last.txt"), "Old answer");
  EXPECT_EQ(history.AdoptLastMeeting(store, settings), "");
  EXPECT_EQ(history.List().size(), 1u);
}

// The same data folder made under the usual umask 022, with last time's answers left readable by
// everyone: everything the program makes in it is the user's alone, folders 0700 and files
// 0600, the history copies of those answers and meeting.ini with the details included.
class PrivateDataFolderTest : public HistoryFolderTest {
 protected:
  void SetUp() override {
    mask_.emplace(022);
    HistoryFolderTest::SetUp();
  }
  void TearDown() override {
    HistoryFolderTest::TearDown();
    mask_.reset();
  }
  std::optional<duetto::test::Umask> mask_;
};

TEST_F(PrivateDataFolderTest, EverythingTheProgramMakesIsTheUsersAlone) {
  for (int n = 1; n <= 3; ++n) write("answer" + std::to_string(n) + "_last.txt", "last time " + std::to_string(n));
  ASSERT_EQ(duetto::test::permissionBits(file("answer1_last.txt")), 0644);
  EXPECT_FALSE(history.AdoptLastMeeting(store, settings).empty());
  store.WriteAnswer(1, "This week");
  history.RecordMeeting(store, settings, kDay);
  EXPECT_TRUE(store.ArchiveMeeting().notArchived.empty());
  history.MoveToDeleted(history.List().back().folderName);
  settings.SaveUserDetails({"Zo\xC3\xAB", "Lead", "Acme", "Carol"});

  int checked = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path() == file("questions.txt")) continue;  // written by the test, not the program
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(duetto::test::permissionBits(entry.path()), entry.is_directory() ? 0700 : 0600);
    ++checked;
  }
  // Folders: history, .deleted and two meetings; files: five in each meeting, three answers of
  // each kind and the settings.
  EXPECT_EQ(checked, 4 + 2 * 5 + 6 + 1);
}

TEST_F(HistoryFolderTest, NothingToAdoptStillMarksTheHistoryStarted) {
  EXPECT_EQ(history.AdoptLastMeeting(store, settings), "");
  EXPECT_TRUE(fs::is_directory(file("history")));
  write("answer1_last.txt", "written by a File/New that already kept its meeting");
  EXPECT_EQ(history.AdoptLastMeeting(store, settings), "");
  EXPECT_TRUE(history.List().empty());
}

TEST_F(HistoryFolderTest, DamagedAndForeignFoldersAreListedUnreadableAndLeftAlone) {
  write("answer1_this.txt", "A");
  history.RecordMeeting(store, settings, {2026, 1, 8});
  history.RecordMeeting(store, settings, {2026, 1, 15});
  history.RecordMeeting(store, settings, {2026, 1, 8});
  fs::create_directories(file("history/photos"));
  write("history/photos/cat.jpg", "jpeg");
  fs::create_directories(file("history/2026-02-30"));
  fs::create_directories(file("history/2026-01-22"));
  write("history/2026-01-22/questions.txt", "q\r\n");  // no meeting.ini
  fs::create_directories(file("history/2026-01-29"));
  write("history/2026-01-29/questions.txt", "q\r\n");
  write("history/2026-01-29/meeting.ini", "[Meeting]\r\ndate=2025-01-29\r\n");  // another date
  write("history/notes.txt", "a stray file");
  fs::create_directories(file("history/.new-1-1"));  // a write that never finished

  std::vector<std::pair<std::string, bool>> listed;
  for (const HistoryEntry& e : history.List()) listed.emplace_back(e.folderName, e.readable);
  const std::vector<std::pair<std::string, bool>> expected{
      {"2026-01-15", true},  {"2026-01-08-2", true}, {"2026-01-08", true}, {"2026-01-22", false},
      {"2026-01-29", false}, {"2026-02-30", false},  {"photos", false}};
  EXPECT_EQ(listed, expected);
  EXPECT_THROW(history.Load("photos"), FileReadError);
  EXPECT_EQ(HistoryIndex::Build(history).meetingCount(), 3u);
  EXPECT_EQ(read("history/photos/cat.jpg"), "jpeg");

  EXPECT_EQ(history.Find("2026-01-08"), "2026-01-08");
  EXPECT_EQ(history.Find("2026-01-08-2"), "2026-01-08-2");
  EXPECT_EQ(history.Find("2026-01-22"), "");
  EXPECT_EQ(history.Find("2030-01-01"), "");

  const fs::path moved = history.MoveToDeleted("2026-01-15");
  EXPECT_EQ(moved, file("history/.deleted/2026-01-15"));
  EXPECT_EQ(readBytes(moved / "answer1_this.txt"), "A");
  EXPECT_EQ(history.List().size(), 6u);
}

TEST(SearchFold, FoldsCaseAndAccentsInEveryScript) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"R\xC3\xA9sum\xC3\xA9", "resume"},
      {"Stra\xC3\x9F"
       "e",
       "strasse"},
      {"\xC3\x86on \xC3\x98resund \xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "aeon oresund lodz"},
      {"e\xCC\x81t\xC3\xA9", "ete"},  // decomposed accent
      {"\xCE\x8C\xCE\xBC\xCE\xB9\xCE\xBB\xCE\xBF\xCF\x82",
       "\xCE\xBF\xCE\xBC\xCE\xB9\xCE\xBB\xCE\xBF\xCF\x83"},                      // Όμιλος
      {"\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90", "\xD0\xB5\xD0\xBB\xD0\xBA\xD0\xB0"},  // ЁЛКА -> елка
      {"\xED\x95\x9C\xEA\xB5\xAD", "\xED\x95\x9C\xEA\xB5\xAD"},                  // 한국 kept whole
      {"don\xE2\x80\x99t \xE2\x80\x93 ok", "don't - ok"},
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(foldForSearch(text), folded) << text;

  // Every folded byte knows its character: "é" in "Résumé" is bytes 1..2 of the original.
  std::vector<std::uint32_t> origins;
  const std::string folded = foldForSearch("R\xC3\xA9sum\xC3\xA9!", &origins);
  EXPECT_EQ(folded, "resume!");
  EXPECT_EQ(originalRange(origins, 1, 2), (TextRange{1, 3}));
  EXPECT_EQ(originalRange(origins, 0, 6), (TextRange{0, 8}));
  EXPECT_EQ(searchWords("  Budget\tTRAINING budget "), (std::vector<std::string>{"budget", "training"}));
}

// A query finds a text when its folded form is inside the text's folded form. Compatibility
// forms (ligatures, full and half width, superscripts, signs) find their plain letters both
// ways; accents of Latin, Greek and Cyrillic are ignored, while the vowel signs and marks that
// make other scripts' words are not.
TEST(SearchFold, CompatibilityFormsMatchAndOnlyAccentsAreDropped) {
  const struct {
    std::string query;
    std::string text;
    bool finds;
  } cases[] = {
      {"finance", "\xEF\xAC\x81nance", true},                 // ﬁnance
      {"\xEF\xAC\x81nance", "Finance", true},                 // ﬁnance → Finance
      {"abc", "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", true},  // ＡＢＣ
      {"\xEF\xBD\x81\xEF\xBD\x82\xEF\xBD\x83", "ABC", true},  // ａｂｃ → ABC
      {"x2", "x\xC2\xB2", true},                              // x²
      {"no5",
       "\xE2\x84\x96"
       "5",
       true},                                                          // №5
      {"\xE3\x82\xAB\xE3\x83\x8A", "\xEF\xBD\xB6\xEF\xBE\x85", true},  // カナ in ｶﾅ
      {"\xE3\x82\xAC", "\xEF\xBD\xB6\xEF\xBE\x9E", true},              // ガ in ｶﾞ
      {"\xC3\xA5ngstr\xC3\xB6m",
       "\xE2\x84\xAB"
       "ngstrom",
       true},  // ångström, Å as the unit sign
      {"resume", "R\xC3\xA9sum\xC3\xA9", true},
      {"tieng viet", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", true},                        // Tiếng Việt
      {"\xD0\xB5\xD0\xBB\xD0\xBA\xD0\xB0", "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", true},  // елка, Ёлка
      // Marks that are letters of the word.
      {"\xE0\xA4\x95\xE0\xA4\xAE", "\xE0\xA4\x95\xE0\xA4\xBE\xE0\xA4\xAE", false},  // कम, काम
      {"\xE0\xA4\x95\xE0\xA4\xAE", "\xE0\xA4\x95\xE0\xA5\x81\xE0\xA4\xAE", false},  // कम, कुम
      {"\xE0\xB8\x81\xE0\xB8\x99", "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB8\x99", false},  // กน, กิน
      {"\xE3\x81\x8B", "\xE3\x81\x8C", false},                                      // か, が
      {"\xE0\xA4\x95\xE0\xA4\xBE\xE0\xA4\xAE", "\xE0\xA4\x95\xE0\xA4\xBE\xE0\xA4\xAE", true},  // काम
      {"\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB8\x99", "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB8\x99", true},  // กิน
  };
  for (const auto& c : cases) {
    const bool finds = foldForSearch(c.text).find(foldForSearch(c.query)) != std::string::npos;
    EXPECT_EQ(finds, c.finds) << c.query << " in " << c.text << ": " << foldForSearch(c.query) << " / "
                              << foldForSearch(c.text);
  }
  // A spacing accent, whose compatibility form starts with a space, does not split a word.
  EXPECT_EQ(foldForSearch("Don\xC2\xB4t"), "don\xC2\xB4t");
  // The marks of a match still cover whole characters of the text as written: "ﬁ" for "fi".
  std::vector<std::uint32_t> origins;
  const std::string folded = foldForSearch("\xEF\xAC\x81nance", &origins);
  EXPECT_EQ(folded, "finance");
  EXPECT_EQ(originalRange(origins, 0, 1), (TextRange{0, 3}));
  // A letter and its voicing mark typed apart ("ｶﾞ") fold to one letter ("ガ") and are marked together.
  EXPECT_EQ(foldForSearch("x\xEF\xBD\xB6\xEF\xBE\x9Ey", &origins),
            "x\xE3\x82\xAC"
            "y");
  EXPECT_EQ(originalRange(origins, 1, 4), (TextRange{1, 7}));
}

TEST_F(HistoryFolderTest, SearchFindsWordsAcrossMeetings) {
  const auto record = [&](HistoryDate date, const std::string& a1, const std::string& a2) {
    write("answer1_this.txt", a1);
    write("answer2_this.txt", a2);
    write("answer3_this.txt", "");
    history.RecordMeeting(store, settings, date);
  };
  record({2025, 4, 10}, "Training budget for spring\r\nR\xE9sum\xE9 of the year", "Nothing");
  record({2025, 9, 2}, "No budget talk", "TRAINING in autumn\r\nbudget approved");
  record({2026, 1, 5}, "Plans", "Unrelated");
  const HistoryIndex index = HistoryIndex::Build(history);

  struct Case {
    std::string query;
    std::vector<std::string> hits;  // "folder q line: text"
  };
  const std::vector<Case> cases{
      {"resume", {"2025-04-10 1 1: R\xC3\xA9sum\xC3\xA9 of the year"}},
      {"R\xC3\x89SUM\xC3\x89", {"2025-04-10 1 1: R\xC3\xA9sum\xC3\xA9 of the year"}},
      {"training BUDGET",
       {"2025-09-02 2 0: TRAINING in autumn", "2025-09-02 2 1: budget approved",
        "2025-04-10 1 0: Training budget for spring"}},
      {"budget",
       {"2025-09-02 1 0: No budget talk", "2025-09-02 2 1: budget approved",
        "2025-04-10 1 0: Training budget for spring"}},
      {"holiday", {}},
      {"training holiday", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const SearchHit& hit : index.Search(c.query)) {
      got.push_back(hit.folderName + " " + std::to_string(hit.question) + " " + std::to_string(hit.line) +
                    ": " + hit.lineText);
    }
    EXPECT_EQ(got, c.hits) << c.query;
  }
  // The marks cover the words as written.
  const auto hits = index.Search("budget train");
  ASSERT_FALSE(hits.empty());
  const SearchHit& spring = hits.back();
  ASSERT_EQ(spring.lineText, "Training budget for spring");
  ASSERT_EQ(spring.marks.size(), 2u);
  EXPECT_EQ(spring.lineText.substr(spring.marks[0].begin, spring.marks[0].end - spring.marks[0].begin),
            "Train");
  EXPECT_EQ(spring.lineText.substr(spring.marks[1].begin, spring.marks[1].end - spring.marks[1].begin),
            "budget");
  EXPECT_EQ(spring.questionText, "1. First?");
}

}  // namespace
}  // namespace duetto::workbook::test
