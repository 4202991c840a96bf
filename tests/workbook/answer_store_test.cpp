// Question list and answer files: first start, line splitting, loading, writing, File/New.

#include "app/core/answer_store.h"

#include <gtest/gtest.h>

#include <random>

#include "app/core/errors.h"
#include "codec/stored_text.h"
#include "test_support.h"
#include "tests/support/text_samples.h"

namespace duetto::workbook {
namespace {

namespace fs = std::filesystem;

using test::TempFolderTest;
using Strings = std::vector<std::string>;

class AnswerStoreTest : public TempFolderTest {
 protected:
  // Start-up as the main window runs it (without the settings file).
  AnswerStore startUp() {
    AnswerStore store(dir);
    // The order matters: the default questions are written before loading, so a fresh folder loads
    // them, and answer files are created only after loading, because their number follows the
    // loaded question count.
    store.CreateDefaultQuestions();
    store.LoadQuestions();
    store.CreateMissingAnswerFiles();
    return store;
  }
};

// On a first start the ten default questions are written and each gets an empty this-file; no
// last-files are made.
TEST_F(AnswerStoreTest, FirstStartInEmptyFolderCreatesQuestionsAndEmptyThisFiles) {
  AnswerStore store = startUp();

  test::expectMatchesGolden("questions.txt", read("questions.txt"));
  EXPECT_EQ(store.questionCount(), 10);
  EXPECT_EQ(store.questionList().front(), "1. What do I particularly want to discuss?");
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(exists("answer" + std::to_string(n) + "_this.txt"));
    EXPECT_EQ(fs::file_size(store.thisAnswerPath(n)), 0u);
    EXPECT_FALSE(exists("answer" + std::to_string(n) + "_last.txt"));
  }
  // Eleven is one questions file plus ten this-files, so any stray temporary or last-file would
  // fail this count.
  EXPECT_EQ(countEntries(), 11);  // questions.txt and ten this-files, nothing else

  const StoredAnswers first = store.LoadAnswers(1);
  EXPECT_EQ(first.thisText, "");
  EXPECT_EQ(first.lastText, "");
  // The caption keeps its leading space, and it is compared exactly.
  EXPECT_EQ(first.lastCaption, " There is no previous entry for this question");
}

// An empty questions file already in place is not replaced by the defaults; it loads as zero
// questions, so no answer files are created.
TEST_F(AnswerStoreTest, ExistingQuestionsFileIsLeftAloneEvenWhenEmpty) {
  write("questions.txt", "");
  AnswerStore store = startUp();
  EXPECT_EQ(read("questions.txt"), "");
  EXPECT_EQ(store.questionCount(), 0);
  EXPECT_EQ(countEntries(), 1);
}

// `name` becomes the test's suffix through the lambda in the instantiation, `bytes` are the raw
// file contents and `questions` is the expected list.
struct LinesCase {
  const char* name;
  std::string bytes;
  Strings questions;
};

class LoadQuestionsTest : public AnswerStoreTest, public ::testing::WithParamInterface<LinesCase> {};

// A final break ends the last line without adding a question, so "a\r\n" gives one question, while
// a lone "\r\n" gives one empty question and "a\n\nb\rc\r\n" gives a, "", b, c.
TEST_P(LoadQuestionsTest, SplitsAtEveryKindOfLineBreak) {
  write("questions.txt", GetParam().bytes);
  AnswerStore store(dir);
  store.LoadQuestions();
  EXPECT_EQ(store.questionList(), GetParam().questions);
  EXPECT_EQ(store.questionCount(), static_cast<int>(GetParam().questions.size()));
}

// The last case holds bytes without the UTF-8 mark, which are read as Windows-1252 and held as
// UTF-8 in the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadQuestionsTest,
    ::testing::Values(
        LinesCase{"Empty", "", {}}, LinesCase{"OneLineWithoutBreak", "Only one", {"Only one"}},
        LinesCase{"OneLineWithBreak", "Only one\r\n", {"Only one"}},
        LinesCase{"LastLineWithoutBreak", "a\r\nb", {"a", "b"}},
        LinesCase{"MixedBreaksAndEmptyMiddleLine", "a\n\nb\rc\r\n", {"a", "", "b", "c"}},
        LinesCase{"EmptyLastLineBeforeFinalBreak", "a\r\n\r\n", {"a", ""}},
        LinesCase{"LoneBreakIsOneEmptyQuestion", "\r\n", {""}},
        LinesCase{"SpacesAndTabsKept", "  a\t \r\n", {"  a\t "}},
        LinesCase{"Windows1252Decoded", "Caf\xe9 \x80\x96", {"Caf\xc3\xa9 \xe2\x82\xac\xe2\x80\x93"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same store is loaded three times, showing that each load replaces the list rather than
// appending to it.
TEST_F(AnswerStoreTest, UnreadableQuestionsFileGivesEmptyListSilently) {
  AnswerStore store(dir);
  write("questions.txt", "a\r\nb\r\n");
  store.LoadQuestions();
  ASSERT_EQ(store.questionCount(), 2);

  fs::remove(file("questions.txt"));
  store.LoadQuestions();  // missing
  EXPECT_EQ(store.questionCount(), 0);

  // A folder under the file's name reads as no questions and throws nothing.
  fs::create_directory(file("questions.txt"));
  EXPECT_NO_THROW(store.LoadQuestions());  // not a readable file
  EXPECT_EQ(store.questionCount(), 0);
}

// With three questions, only answers 1 and 3 are created empty; answer 2 keeps its text, 4 is not
// made and 5, beyond the list, is left untouched.
TEST_F(AnswerStoreTest, MissingAnswerFilesAreCreatedOnlyUpToTheQuestionCount) {
  write("questions.txt", "a\r\nb\r\nc\r\n");
  write("answer2_this.txt", "kept");
  write("answer5_this.txt", "beyond the list");
  startUp();

  EXPECT_EQ(read("answer1_this.txt"), "");
  EXPECT_EQ(read("answer2_this.txt"), "kept");
  EXPECT_EQ(read("answer3_this.txt"), "");
  EXPECT_FALSE(exists("answer4_this.txt"));
  EXPECT_EQ(read("answer5_this.txt"), "beyond the list");
  EXPECT_FALSE(exists("answer1_last.txt"));
}

// `lastExists` says whether answer1_last.txt is written with `lastBytes`; `lastText` and `caption`
// are what LoadAnswers must return.
struct CaptionCase {
  const char* name;
  bool lastExists;
  std::string lastBytes;
  std::string lastText;
  std::string caption;
};

class LoadAnswersCaptionTest : public AnswerStoreTest, public ::testing::WithParamInterface<CaptionCase> {};

// The caption depends only on whether the last text is empty: a missing file and a zero-byte file
// read alike, while a single space counts as text, since nothing is trimmed.
TEST_P(LoadAnswersCaptionTest, CaptionFollowsTheLastTimeText) {
  if (GetParam().lastExists) write("answer1_last.txt", GetParam().lastBytes);
  // LoadAnswers is called on a new store without LoadQuestions, so reading answers does not need
  // the question list.
  const StoredAnswers answers = AnswerStore(dir).LoadAnswers(1);
  EXPECT_EQ(answers.lastText, GetParam().lastText);
  EXPECT_EQ(answers.lastCaption, GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadAnswersCaptionTest,
    ::testing::Values(CaptionCase{"Missing", false, "", "", " There is no previous entry for this question"},
                      CaptionCase{"ZeroBytes", true, "", "", " There is no previous entry for this question"},
                      CaptionCase{"OneSpace", true, " ", " ", " Last time you wrote..."},
                      CaptionCase{"Text", true, "Done\r\nwell", "Done\nwell", " Last time you wrote..."}),
    [](const auto& info) { return std::string(info.param.name); });

// CR LF, lone CR and LF each become one "\n", and the high byte is decoded because the file has no
// UTF-8 mark.
TEST_F(AnswerStoreTest, LoadAnswersReadsEveryLineBreakAsNewlineAndDecodesWindows1252) {
  write("answer3_this.txt", "a\r\nb\rc\nd\x80");
  const StoredAnswers answers = AnswerStore(dir).LoadAnswers(3);
  EXPECT_EQ(answers.thisText, "a\nb\nc\nd\xe2\x82\xac");
  EXPECT_EQ(answers.lastText, "");
}

// The text of a file is its decoded bytes with every CR LF and lone CR as "\n", whatever the
// bytes: random files, with and without the UTF-8 mark, of line breaks next to high bytes,
// NUL and sequences that are cut off or malformed.
TEST(AnswerFileText, IsTheDecodedFileWithEveryLineBreakAsNewline) {
  // The reference reading turns each CR into "\n" and skips an LF right after it, so "\r\n" gives
  // one newline but "\n\r" gives two; only then does it decode, and answerFileText must agree on
  // every input.
  const auto plainReading = [](std::string_view bytes) {
    std::string normalised;
    for (size_t i = 0; i < bytes.size(); ++i) {
      normalised += bytes[i] == '\r' ? '\n' : bytes[i];
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    return codec::decodeStoredText(normalised);
  };
  // The pieces mix line breaks with NUL, whole and cut-off multi-byte sequences and lone high
  // bytes, so breaks often fall next to bytes that do not decode cleanly.
  const std::string pieces[] = {
      "word ",    std::string(40, 'x'), "\r",           "\n",           "\r\n",
      "\n\r",     std::string(1, '\0'), "\xC3\xA9",     "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
      "\xE2\x82", "\xF0\x9F",           "\xED\xA0\x80", "\x80",         "\xE9",
      "\xFF"};
  // A fixed seed makes every round reproducible, and a failing case prints its bytes.
  std::mt19937 random(16);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(0, 30);
  for (int round = 0; round < 10000; ++round) {
    // Odd rounds start with the UTF-8 mark, so both decoding paths are run about equally.
    std::string bytes = round % 2 ? std::string(codec::kUtf8Mark) : std::string();
    // A length of zero leaves a file that is empty or holds only the mark.
    for (int n = length(random); n > 0; --n) bytes += pieces[pick(random)];
    ASSERT_EQ(answerFileText(bytes), plainReading(bytes)) << testing::PrintToString(bytes);
  }
}

// WriteAnswer works on a const store, writes each "\n" as CR LF, keeps tabs, blank lines and
// trailing spaces and adds no final break; LoadAnswers undoes exactly that.
TEST_F(AnswerStoreTest, AnswerIsWrittenByteForByteWithCrLfAndReadBackUnchanged) {
  const AnswerStore store(dir);
  const std::string typed = "\tIndented\n\n\nafter two blank lines\t\n  trailing  ";
  store.WriteAnswer(4, typed);
  EXPECT_EQ(read("answer4_this.txt"), "\tIndented\r\n\r\n\r\nafter two blank lines\t\r\n  trailing  ");
  EXPECT_EQ(store.LoadAnswers(4).thisText, typed);

  // An empty answer writes a zero-byte file rather than removing it.
  store.WriteAnswer(4, "");  // an emptied answer is an empty file
  EXPECT_EQ(read("answer4_this.txt"), "");
}

// Every script is kept: Windows-1252 text as the bytes earlier versions wrote, anything else
// as the UTF-8 byte-order mark and UTF-8; both read back exactly, in the answer files, the
// question editor's text and the question list.
TEST_F(AnswerStoreTest, TextInEveryScriptIsStoredInItsFormAndReadBackExactly) {
  // Each sample gives its text as UTF-8 and, through storedBytes(), the exact bytes it must take
  // on disk; the line break is added to check that CR LF is applied in either encoding.
  const AnswerStore store(dir);
  for (const duetto::test::TextSample& sample : duetto::test::textSamples()) {
    SCOPED_TRACE(sample.name);
    store.WriteAnswer(1, sample.utf8 + "\nsecond line");
    EXPECT_EQ(read("answer1_this.txt"), sample.storedBytes() + "\r\nsecond line");
    EXPECT_EQ(store.LoadAnswers(1).thisText, sample.utf8 + "\nsecond line");

    // The questions file uses the same encoding, checked both through the editor's read and
    // through a fresh store's list.
    store.WriteQuestionsText("First\n" + sample.utf8);
    std::string text;
    ASSERT_TRUE(store.ReadQuestionsText(text));
    EXPECT_EQ(text, "First\n" + sample.utf8);
    AnswerStore reloaded(dir);
    reloaded.LoadQuestions();
    EXPECT_EQ(reloaded.questionList(), (Strings{"First", sample.utf8}));
  }
}

// One character outside Windows-1252 anywhere makes the whole file UTF-8; archiving moves the
// file as it is, and last time's answer reads back in either form.
TEST_F(AnswerStoreTest, OneCharacterOutsideWindows1252MakesTheWholeFileUtf8) {
  // Answer 1 holds a character outside Windows-1252, so the whole file, é included, gets the mark
  // and UTF-8, while answer 2, with only é, is stored as a single byte without the mark.
  AnswerStore store = startUp();
  store.WriteAnswer(1, "caf\xc3\xa9\n\xe7\x8e\x8b");
  EXPECT_EQ(read("answer1_this.txt"),
            "\xef\xbb\xbf"
            "caf\xc3\xa9\r\n\xe7\x8e\x8b");
  store.WriteAnswer(2, "caf\xc3\xa9");
  EXPECT_EQ(read("answer2_this.txt"), "caf\xe9");

  // Archiving moves the bytes unchanged, mark and all, and the last text decodes back either way.
  const std::string before = read("answer1_this.txt");
  EXPECT_TRUE(store.ArchiveMeeting().notArchived.empty());
  EXPECT_EQ(read("answer1_last.txt"), before);
  EXPECT_EQ(store.LoadAnswers(1).lastText, "caf\xc3\xa9\n\xe7\x8e\x8b");
  EXPECT_EQ(store.LoadAnswers(1).lastCaption, " Last time you wrote...");
  EXPECT_EQ(store.LoadAnswers(2).lastText, "caf\xc3\xa9");
}

// For each listed question the this-file's contents replace the last-file, even an older one such
// as answer3's, and the this-file is emptied; answer 11 is beyond the list and keeps both files.
TEST_F(AnswerStoreTest, FileNewArchivesThisMeetingsAnswers) {
  AnswerStore store = startUp();
  store.WriteAnswer(1, "First answer");
  store.WriteAnswer(2, "Second\nanswer");
  write("answer3_last.txt", "two meetings ago");
  write("answer11_this.txt", "beyond the list");
  write("answer11_last.txt", "beyond the list too");

  const ArchiveResult result = store.ArchiveMeeting();

  EXPECT_TRUE(result.notArchived.empty());
  EXPECT_EQ(read("answer1_last.txt"), "First answer");
  // The archived file keeps the CR LF that WriteAnswer wrote.
  EXPECT_EQ(read("answer2_last.txt"), "Second\r\nanswer");
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(read("answer" + std::to_string(n) + "_this.txt"), "");
    ASSERT_TRUE(exists("answer" + std::to_string(n) + "_last.txt"));
    if (n >= 3) {
      EXPECT_EQ(read("answer" + std::to_string(n) + "_last.txt"), "");
    }
  }
  EXPECT_EQ(read("answer11_this.txt"), "beyond the list");
  EXPECT_EQ(read("answer11_last.txt"), "beyond the list too");
  EXPECT_EQ(store.LoadAnswers(1).lastCaption, " Last time you wrote...");
}

// A missing this-file archives as nothing: the old last-file is removed, not kept, a new empty
// this-file is made, and nothing is reported.
TEST_F(AnswerStoreTest, FileNewWithAMissingThisFileLeavesNoLastFile) {
  AnswerStore store = startUp();
  write("answer5_last.txt", "old");
  fs::remove(file("answer5_this.txt"));

  EXPECT_TRUE(store.ArchiveMeeting().notArchived.empty());
  EXPECT_FALSE(exists("answer5_last.txt"));
  ASSERT_TRUE(exists("answer5_this.txt"));
  EXPECT_EQ(read("answer5_this.txt"), "");
}

// One question whose last-file is blocked is reported and keeps its answer, while the others are
// still archived.
TEST_F(AnswerStoreTest, FileNewKeepsAndReportsAnswersWhoseLastFileCannotBeDeleted) {
  AnswerStore store = startUp();
  store.WriteAnswer(3, "Precious answer");
  store.WriteAnswer(4, "Archived answer");
  // A folder where the last-file should be can neither be deleted nor renamed onto.
  fs::create_directory(file("answer3_last.txt"));
  // The file inside keeps the folder non-empty, so removing it fails too.
  write("answer3_last.txt/inside", "x");

  const ArchiveResult result = store.ArchiveMeeting();

  EXPECT_EQ(result.notArchived, std::vector<int>{3});
  EXPECT_EQ(read("answer3_this.txt"), "Precious answer");
  EXPECT_TRUE(fs::is_directory(file("answer3_last.txt")));
  EXPECT_EQ(read("answer4_last.txt"), "Archived answer");
  EXPECT_EQ(read("answer4_this.txt"), "");
  // The folder reads as no previous entry rather than failing.
  EXPECT_EQ(store.LoadAnswers(3).lastCaption, " There is no previous entry for this question");
}

// A blocked last-file is reported even when there is no answer to move, and the this-file is still
// recreated empty.
TEST_F(AnswerStoreTest, FileNewReportsAStaleLastFileEvenWithoutAThisFile) {
  AnswerStore store = startUp();
  fs::remove(file("answer2_this.txt"));
  fs::create_directory(file("answer2_last.txt"));
  EXPECT_EQ(store.ArchiveMeeting().notArchived, std::vector<int>{2});
  EXPECT_EQ(read("answer2_this.txt"), "");
}

// No questions give an empty message, one question gives singular wording with a CR LF paragraph
// break, and several are joined with commas and a final "and".
TEST(NotArchivedMessage, NamesEveryQuestionOnce) {
  EXPECT_EQ(notArchivedMessage({}), "");
  EXPECT_EQ(notArchivedMessage({3}),
            "The answers to question 3 could not be archived, because an answer file could "
            "not be deleted or renamed.\r\n\r\nNothing was deleted: this answer is still in place.");
  const std::string several = notArchivedMessage({2, 5, 10});
  EXPECT_NE(several.find("questions 2, 5 and 10 could not"), std::string::npos) << several;
  EXPECT_NE(several.find("these answers are still in place"), std::string::npos) << several;
}

// Reading a missing file returns false and clears the out-parameter, while an empty file returns
// true with empty text, so the two cases can be told apart.
TEST_F(AnswerStoreTest, QuestionEditorTextRoundTripsExactly) {
  const AnswerStore store(dir);
  std::string text = "stale";
  EXPECT_FALSE(store.ReadQuestionsText(text));
  EXPECT_EQ(text, "");

  store.WriteQuestionsText("Third\n\n  First  \nLast without break");
  EXPECT_EQ(read("questions.txt"), "Third\r\n\r\n  First  \r\nLast without break");
  ASSERT_TRUE(store.ReadQuestionsText(text));
  EXPECT_EQ(text, "Third\n\n  First  \nLast without break");

  AnswerStore reloaded(dir);
  reloaded.LoadQuestions();
  // The blank middle line and the surrounding spaces survive as questions of their own.
  EXPECT_EQ(reloaded.questionList(), (Strings{"Third", "", "  First  ", "Last without break"}));

  store.WriteQuestionsText("");
  EXPECT_EQ(read("questions.txt"), "");
  ASSERT_TRUE(store.ReadQuestionsText(text));
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace duetto::workbook
