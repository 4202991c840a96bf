// The agenda as text: its content model, the Markdown (golden file) and the plain text, from
// the same stored meeting as the PDF and RTF agendas.
#include <gtest/gtest.h>

#include "agenda_test_support.h"
#include "app/core/agenda_builder.h"
#include "app/core/agenda_content.h"

namespace duetto::workbook::test {
namespace {

// The small meeting with an answer full of characters Markdown takes as markup, addresses that
// must stay as they are, and a question written without a number.
Meeting MarkupMeeting() {
  Meeting m = SmallMeeting();
  m.questions.push_back("Any *other* business?");
  m.thisAnswers[3] =
      "# not a heading\r\n- not a list, *not bold*, _not italic_\r\n12. not a numbered item\r\n"
      "See https://wiki.example/team_notes?id=4 or mail bob_smith@example.com\r\n"
      "    four spaces, not code\r\n<b>tags</b> and C:\\shared\\plan [draft]\r\n\r\n\r\n"
      "Caf\xE9 \x93quoted\x94 \x80"
      "5";
  return m;
}

AgendaContent ContentOf(const Meeting& meeting, const fs::path& dir) {
  StoreMeeting(dir, meeting);
  AnswerStore store(dir);
  store.LoadQuestions();
  SettingsFile settingsFile(dir);
  UserSettings userSettings;
  settingsFile.LoadUserSettings(userSettings);
  return CurrentMeetingContent({store, settingsFile, userSettings})(FixedMoment(), engine::TFormatSettings{});
}

TEST(AgendaText, ContentModelHoldsWhatThePdfShows) {
  TempFolder data;
  const AgendaContent content = ContentOf(SmallMeeting(), data.path());
  EXPECT_EQ(content.preparedBy, "Prepared By: Zo\xC3\xAB Example");
  EXPECT_EQ(content.jobAndCompany, "Team Leader, Harbour Freight Ltd");
  EXPECT_EQ(content.date, "Date: 05/03/2026");
  ASSERT_EQ(content.questions.size(), 3u);
  EXPECT_EQ(content.questions[1].answerLines,
            (std::vector<std::string>{"Quarterly report", "", "Supplier review"}));
  // The question added without an answer file keeps its heading and has no lines.
  EXPECT_EQ(content.questions[2].text, "11. Anything else?");
  EXPECT_TRUE(content.questions[2].answerLines.empty());
}

TEST(AgendaText, AnswerLinesEndAtEachNewlineAndAFinalOneAddsNone) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"\n", {""}},
      {"\n\ntwo", {"", "", "two"}},
      {"one\n\n", {"one", ""}},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(answerLines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(AgendaText, MarkdownOfAFixtureAgendaMatchesItsGoldenFile) {
  TempFolder data;
  ExpectMatchesGolden("markup_meeting.md", agendaMarkdown(ContentOf(MarkupMeeting(), data.path())));
}

TEST(AgendaText, PlainTextKeepsTheLinesAsTheyAre) {
  TempFolder data;
  const std::string text = agendaPlainText(ContentOf(MarkupMeeting(), data.path()));
  const std::string expectedStart =
      "****************************************************************\n"
      "Duetto Meeting Agenda\n"
      "Prepared By: Zo\xC3\xAB Example\n"
      "Team Leader, Harbour Freight Ltd\n"
      "Line Manager: Bob Manager\n"
      "Date: 05/03/2026\n"
      "****************************************************************\n"
      "\n"
      "1. What do I particularly want to discuss?\n"
      "Budget for the training course\n"
      "Hand-over of the Leeds account\n"
      "\n"
      "4. What didn't get done?\n"
      "Quarterly report\n"
      "\n"
      "Supplier review\n";
  EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
  EXPECT_NE(text.find("\n- not a list, *not bold*, _not italic_\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nCaf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC"
                      "5\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("More tools available at"), std::string::npos);
}

}  // namespace
}  // namespace duetto::workbook::test
