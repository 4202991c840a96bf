// BuildAgenda against a recording engine: the engine core lays the agenda out as it would for
// a writer, and the writer hooks record what each page holds (band, text, font, spacing).
// Text is measured by a fixed-width measurer so that page breaks do not depend on the fonts
// installed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "agenda_test_support.h"
#include "app/core/about_info.h"
#include "app/core/agenda_builder.h"
#include "codec/cp1252.h"
#include "config/build_config.h"
#include "engine/document_engine.h"
#include "engine/pdf/pdf_engine.h"

namespace duetto::workbook::test {
namespace {

using namespace duetto::engine;

// Every character half an em wide, lines 1.25 em high.
class FixedWidthMeasurer : public ITextMeasurer {
 public:
  // Font size is in points, so the em in pixels is size × pixelsPerInch / 72, rounded; for example
  // 12 pt at 96 ppi gives em 16, a ten-character text 10 × 16 / 2 = 80 wide and 16 + 16 / 4 = 20
  // high. An empty text measures zero by zero.
  TSize TextExtent(std::u16string_view text, const TFont& font, int pixelsPerInch) override {
    if (text.empty()) return {};
    const int em = static_cast<int>(std::lround(font.Size * pixelsPerInch / 72.0));
    return {static_cast<int>(text.size()) * em / 2, em + em / 4};
  }
};

// Keeps the paths the engine asks to open instead of opening them, so tests can check that nothing
// was opened after a cancel or a failure.
class RecordingLauncher : public ILauncher {
 public:
  void Open(const std::string& path) override { opened.push_back(path); }
  std::vector<std::string> opened;
};

// One entry per paragraph the engine renders, in rendering order, with the page and band it was
// rendered in.
struct RecordedParagraph {
  int page = 0;
  TgtBand band = bandBody;
  std::string text;  // UTF-8, wrapped lines joined
  int size = 0;
  bool bold = false;
  TColor color = clBlack;
  double beforeSpaceMm = 0;
  std::uint8_t alignment = alignLeft;
  double bottomPx = 0;  // lowest line's bottom
};

// One entry per rule the engine draws; coordinates stay in internal units, and the footer test
// divides by UnitFactor to get millimetres.
struct RecordedLine {
  int page = 0;
  TgtBand band = bandBody;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // internal units
  TColor color = clBlack;
};

// The engine core with writer hooks that record instead of writing a file.
class RecordingEngine : public TgtCustomPlainsheetEngine {
 public:
  // The fixed clock keeps the date line the same on every run, and the shared launcher lets a test
  // read what would have been opened.
  RecordingEngine() {
    SetTextMeasurer(std::make_shared<FixedWidthMeasurer>());
    SetClock(std::make_shared<TFixedClock>(FixedMoment()));
    SetLauncher(launcher);
  }

  void BeginDoc() override {
    ++beginDocCalls;
    // With refuseToBegin the base BeginDoc is skipped, so the document never begins; the builder
    // must then report kNotBegun without calling EndDoc or rendering anything.
    if (!refuseToBegin) TgtCustomPlainsheetEngine::BeginDoc();
  }
  void EndDoc() override {
    ++endDocCalls;
    TgtCustomPlainsheetEngine::EndDoc();
  }
  // Counts the call but still runs the base, so the engine's own page flow is kept; BeginDoc's
  // call counts too.
  void NewPage() override {
    ++newPageCalls;
    TgtCustomPlainsheetEngine::NewPage();
  }
  // Counts pages begun without calling the base.
  void BeginPage() override { ++pages; }
  void RenderParagraphItem(TgtParagraphItem& item) override {
    RecordedParagraph p;
    p.page = CurrentPageNumber();
    p.band = BandBeingRendered();
    std::u16string text;
    for (const std::u16string& line : item.Lines) text += line;
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n')) text.pop_back();
    p.text = codec::utf16ToUtf8(text);
    p.size = item.Font.Size;
    p.bold = item.Font.Style.Bold;
    p.color = item.Font.Color;
    // Spacing is stored in pixels; dividing by UnitFactor gives the engine's unit, which the page
    // test shows is millimetres.
    p.beforeSpaceMm = item.TextFormatting.BeforeSpacePx() / UnitFactor();
    p.alignment = item.TextFormatting.Alignment;
    const std::vector<PlacedLine> placed = PlaceParagraphLines(item);
    // The bottom of the last placed line, or the paragraph's top when no line is placed; the
    // long-answer test compares it with the body band's bottom.
    p.bottomPx = placed.empty() ? item.Y : placed.back().Y + LineHeight(item.Font);
    paragraphs.push_back(p);
  }
  void RenderLine(const TPen& pen, double x1, double y1, double x2, double y2) override {
    lines.push_back({CurrentPageNumber(), BandBeingRendered(), x1, y1, x2, y2, pen.Color});
  }

  // Page 0 means every page; otherwise only paragraphs of that page and band, in rendering order.
  std::vector<std::string> Texts(TgtBand band, int page = 0) const {
    std::vector<std::string> out;
    for (const auto& p : paragraphs) {
      if (p.band == band && (page == 0 || p.page == page)) out.push_back(p.text);
    }
    return out;
  }

  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  bool refuseToBegin = false;
  int beginDocCalls = 0;
  int endDocCalls = 0;
  int newPageCalls = 0;
  int pages = 0;
  std::vector<RecordedParagraph> paragraphs;
  std::vector<RecordedLine> lines;
};

// The row of 64 asterisks that opens and closes the title block.
const std::string kAsterisks(64, '*');

// Members are built again for each test, so the engine's records start empty.
class AgendaBuilderTest : public ::testing::Test {
 protected:
  // Stores the meeting, loads its questions as the main window does and builds the agenda;
  // the save dialog answers with `chosen` and records what it was asked.
  AgendaResult Build(const Meeting& meeting, std::string_view extension = "pdf",
                     std::optional<std::string> chosen = std::string("agenda")) {
    // Writes the meeting's files into the temporary folder first; BuildStored then reads them back
    // as the program would.
    StoreMeeting(folder.path(), meeting);
    return BuildStored(extension, chosen);
  }

  AgendaResult BuildStored(std::string_view extension = "pdf",
                           std::optional<std::string> chosen = std::string("agenda")) {
    store.LoadQuestions();
    // The chosen name is placed in the temporary folder; std::nullopt passes through unchanged and
    // stands for a cancelled dialog.
    if (chosen) chosen = (folder / *chosen).string();
    return BuildAgenda(engine, extension, AgendaSources{store, settingsFile, userSettings},
                       [&](const SaveFileRequest& request) {
                         requests.push_back(request);
                         return chosen;
                       });
  }

  // Declared before store and settingsFile, which are built from its path; moving it below them
  // would hand them a folder that does not exist yet.
  TempFolder folder;
  AnswerStore store{folder.path()};
  SettingsFile settingsFile{folder.path()};
  UserSettings userSettings;
  RecordingEngine engine;
  std::vector<SaveFileRequest> requests;
};

TEST_F(AgendaBuilderTest, WritesTitleBlockQuestionsAndAnswerLinesInOrder) {
  const AgendaResult result = Build(SmallMeeting());
  ASSERT_EQ(result.outcome, AgendaOutcome::kWritten) << result.errorDetail;

  EXPECT_EQ(
      engine.Texts(bandBody),
      (std::vector<std::string>{kAsterisks, "Duetto Meeting Agenda", "Prepared By: Zo\xC3\xAB Example",
                                "Team Leader, Harbour Freight Ltd", "Line Manager: Bob Manager",
                                "Date: 05/03/2026", kAsterisks, "1. What do I particularly want to discuss?",
                                "Budget for the training course", "Hand-over of the Leeds account",
                                "4. What didn't get done?", "Quarterly report", "", "Supplier review",
                                // No answer file: the heading stays, no answer lines, no error.
                                "11. Anything else?"}));
  // SmallMeeting fits on a single page.
  EXPECT_EQ(engine.pages, 1);
  // The program-wide details are the reloaded ones.
  EXPECT_EQ(userSettings.details, SmallMeeting().details);
}

TEST_F(AgendaBuilderTest, EachKindOfParagraphHasItsFontAndSpacing) {
  ASSERT_EQ(Build(SmallMeeting()).outcome, AgendaOutcome::kWritten);
  struct Expected {
    std::string text;
    int size;
    bool bold;
    double beforeSpace;
  };
  // beforeSpace is in millimetres: 1 for the title block and answer lines, 5 before each question
  // heading.
  const std::vector<Expected> expected{
      {kAsterisks, 14, false, 1},
      {"Duetto Meeting Agenda", 14, true, 1},
      {"Prepared By: Zo\xC3\xAB Example", 12, false, 1},
      {"Date: 05/03/2026", 12, false, 1},
      {"1. What do I particularly want to discuss?", 12, false, 5},
      {"Budget for the training course", 10, false, 1},
      {"", 10, false, 1},
      {"11. Anything else?", 12, false, 5},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.text);
    // Takes the first body paragraph with this text, so the empty entry matches the first blank
    // answer line.
    auto it =
        std::find_if(engine.paragraphs.begin(), engine.paragraphs.end(),
                     [&](const RecordedParagraph& p) { return p.band == bandBody && p.text == e.text; });
    ASSERT_NE(it, engine.paragraphs.end());
    EXPECT_EQ(it->size, e.size);
    EXPECT_EQ(it->bold, e.bold);
    EXPECT_EQ(it->color, clBlack);
    EXPECT_NEAR(it->beforeSpaceMm, e.beforeSpace, 1e-9);
    EXPECT_EQ(it->alignment, alignLeft);
  }
}

TEST_F(AgendaBuilderTest, FooterHoldsMakerLineLegalNoticeAndRule) {
  ASSERT_EQ(Build(SmallMeeting()).outcome, AgendaOutcome::kWritten);
  const std::string makerLine = std::string("Produced by Duetto Meetings software from ") +
                                config::kMakerName + ". More tools available at " + config::kWebAddress;
  // The footer holds three paragraphs, the last one empty; the loop below checks only the two with
  // text.
  EXPECT_EQ(engine.Texts(bandFooter), (std::vector<std::string>{makerLine, legalNotice(2026), ""}));
  EXPECT_EQ(legalNotice(2026), "Copyright \xC2\xA9 2007-2026 Velmora. All rights reserved.");
  for (const auto& p : engine.paragraphs) {
    if (p.band != bandFooter || p.text.empty()) continue;
    EXPECT_EQ(p.size, 6);
    EXPECT_FALSE(p.bold);
    EXPECT_EQ(p.alignment, alignCenter);
    EXPECT_NEAR(p.beforeSpaceMm, 1, 1e-9);
  }
  ASSERT_EQ(engine.lines.size(), 1u);
  const RecordedLine& rule = engine.lines[0];
  EXPECT_EQ(rule.band, bandFooter);
  EXPECT_EQ(rule.color, clBlack);
  EXPECT_DOUBLE_EQ(rule.y1, rule.y2);
  // The rule is horizontal and 170 mm long once internal units are divided by UnitFactor.
  EXPECT_NEAR((rule.x2 - rule.x1) / engine.UnitFactor(), 170, 1e-6);
}

TEST_F(AgendaBuilderTest, PageIsA4InMillimetresWithTheAgendaMargins) {
  ASSERT_EQ(Build(SmallMeeting()).outcome, AgendaOutcome::kWritten);
  TgtPageSettings& page = engine.Page();
  EXPECT_EQ(engine.MeasurementUnit(), muMM);
  EXPECT_EQ(page.PaperSize(), TgtPaperSize::A4);
  EXPECT_NEAR(page.Width() - page.LeftMargin() - page.RightMargin(), 172, 1e-9);  // paraWidth
  EXPECT_NEAR(page.HeaderHeight(), 10, 1e-9);
  EXPECT_NEAR(page.FooterHeight(), 10, 1e-9);
  EXPECT_NEAR(page.TopMargin(), 10, 1e-9);
  EXPECT_NEAR(page.BottomMargin(), 10, 1e-9);
  EXPECT_EQ(engine.Font().Name, "Arial");
  EXPECT_TRUE(engine.Preferences().OpenAfterCreate());
  EXPECT_FALSE(engine.Preferences().ShowSetupDialog());
}

TEST_F(AgendaBuilderTest, TenDefaultQuestionsWithEmptyAnswersGiveHeadingsOnly) {
  Meeting meeting;
  meeting.questions = AnswerStore::defaultQuestions();
  for (int n = 1; n <= 10; ++n) meeting.thisAnswers[n] = "";
  ASSERT_EQ(Build(meeting).outcome, AgendaOutcome::kWritten);

  const std::vector<std::string> body = engine.Texts(bandBody);
  // Seven title-block paragraphs, then the ten headings; empty answers add no answer lines.
  ASSERT_EQ(body.size(), 7u + 10u);
  EXPECT_EQ(std::vector<std::string>(body.begin() + 7, body.end()), AnswerStore::defaultQuestions());
  const std::vector<std::string>& defaults = AnswerStore::defaultQuestions();
  for (const auto& p : engine.paragraphs) {
    if (std::find(defaults.begin(), defaults.end(), p.text) == defaults.end()) continue;
    EXPECT_NEAR(p.beforeSpaceMm, 5, 1e-9) << p.text;
    EXPECT_EQ(p.size, 12);
  }
}

// Each case is an answer file's bytes and the paragraphs it must give; a final line break ends the
// last paragraph without starting another, so "one\r\n\r\n" gives "one" and one empty paragraph,
// not two.
TEST_F(AgendaBuilderTest, EveryLineBreakOfAnAnswerFileEndsAParagraph) {
  struct Case {
    const char* bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {"", {}},
      {"\r\n", {""}},
      {"one", {"one"}},
      {"one\r\n\r\nthree", {"one", "", "three"}},
      {"one\n\nthree\n", {"one", "", "three"}},
      {"one\r\rthree\r", {"one", "", "three"}},
      {"one\r\n\r\n", {"one", ""}},
      {"caf\xE9 \x80 5", {"caf\xC3\xA9 \xE2\x82\xAC 5"}},  // Windows-1252 bytes
  };
  for (const Case& c : cases) {
    // PrintToString shows the bytes escaped, so a failing case names control characters readably.
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    TempFolder dir;
    Meeting meeting;
    meeting.questions = {"Q"};
    meeting.thisAnswers = {{1, c.bytes}};
    StoreMeeting(dir.path(), meeting);
    AnswerStore localStore(dir.path());
    localStore.LoadQuestions();
    SettingsFile localSettings(dir.path());
    // Each case has its own folder, store and engine, so the records of one case never mix with
    // another's.
    RecordingEngine localEngine;
    const AgendaResult result =
        BuildAgenda(localEngine, "rtf", AgendaSources{localStore, localSettings, userSettings},
                    [&](const SaveFileRequest&) { return std::optional<std::string>((dir / "a").string()); });
    ASSERT_EQ(result.outcome, AgendaOutcome::kWritten) << result.errorDetail;
    const std::vector<std::string> body = localEngine.Texts(bandBody);
    ASSERT_GE(body.size(), 8u);
    // The first eight body paragraphs are the seven of the title block and the heading "Q"; the
    // rest are the answer's lines.
    EXPECT_EQ(std::vector<std::string>(body.begin() + 8, body.end()), c.lines);
  }
}

TEST_F(AgendaBuilderTest, EmptyDetailsLeaveOnlyTheFixedWords) {
  Meeting meeting = SmallMeeting();
  meeting.details = {};
  ASSERT_EQ(Build(meeting).outcome, AgendaOutcome::kWritten);
  const std::vector<std::string> body = engine.Texts(bandBody);
  // Body paragraphs 2 to 4 are the three detail lines, following the asterisks and the title; with
  // empty details only their fixed words remain.
  EXPECT_EQ(std::vector<std::string>(body.begin() + 2, body.begin() + 5),
            (std::vector<std::string>{"Prepared By: ", ", ", "Line Manager: "}));
}

TEST_F(AgendaBuilderTest, SaveDialogIsAskedForTheFormatOfTheExport) {
  struct Case {
    const char* extension;
    const char* filter;
  };
  for (const Case& c :
       {Case{"pdf", "Portable Document Format (*.pdf)"}, Case{"rtf", "Rich Text Format (*.rtf)"}}) {
    requests.clear();
    // A new engine each round; the dialog callback returns no name, so the run stops after its one
    // request.
    RecordingEngine fresh;
    StoreMeeting(folder.path(), SmallMeeting());
    store.LoadQuestions();
    BuildAgenda(fresh, c.extension, AgendaSources{store, settingsFile, userSettings},
                [&](const SaveFileRequest& r) {
                  requests.push_back(r);
                  return std::optional<std::string>();
                });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].proposedName, "Duetto Document");
    EXPECT_EQ(requests[0].defaultExtension, c.extension);
    EXPECT_EQ(requests[0].filter, c.filter);
  }
}

TEST_F(AgendaBuilderTest, CancellingTheDialogWritesAndSaysNothing) {
  const AgendaResult result = Build(SmallMeeting(), "pdf", std::nullopt);
  EXPECT_EQ(result.outcome, AgendaOutcome::kCancelled);
  EXPECT_TRUE(result.errorDetail.empty());
  EXPECT_EQ(engine.beginDocCalls, 0);
  EXPECT_TRUE(engine.launcher->opened.empty());
}

TEST_F(AgendaBuilderTest, DocumentThatDoesNotBeginEndsQuietly) {
  engine.refuseToBegin = true;
  const AgendaResult result = Build(SmallMeeting());
  EXPECT_EQ(result.outcome, AgendaOutcome::kNotBegun);
  EXPECT_EQ(engine.beginDocCalls, 1);
  // A document that never began is not ended either, and no paragraph is rendered.
  EXPECT_EQ(engine.endDocCalls, 0);
  EXPECT_TRUE(engine.paragraphs.empty());
}

TEST_F(AgendaBuilderTest, FailuresEndTheRunWithTheErrorMessage) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
  };
  const std::vector<Case> cases{
      {"user detail damaged",
       [](const fs::path& dir) {
         // Overwrites the settings file with a userName value the reader rejects, which must end
         // the run as kFailed.
         std::ofstream(dir / "userSettings.ini", std::ios::binary | std::ios::trunc)
             << "[User]\r\nuserName=AAAA\r\n";
       }},
      {"answer file unreadable",
       [](const fs::path& dir) {
         // A folder under the answer file's name makes that file impossible to read as a file.
         fs::remove(dir / "answer2_this.txt");
         fs::create_directory(dir / "answer2_this.txt");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    StoreMeeting(dir.path(), SmallMeeting());
    c.spoil(dir.path());
    AnswerStore localStore(dir.path());
    localStore.LoadQuestions();
    SettingsFile localSettings(dir.path());
    RecordingEngine localEngine;
    const AgendaResult result =
        BuildAgenda(localEngine, "pdf", AgendaSources{localStore, localSettings, userSettings},
                    [&](const SaveFileRequest&) { return std::optional<std::string>((dir / "a").string()); });
    EXPECT_EQ(result.outcome, AgendaOutcome::kFailed);
    EXPECT_FALSE(result.errorDetail.empty());
    // No document is opened after a failure.
    EXPECT_TRUE(localEngine.launcher->opened.empty());
  }
  // The fixed message shown for every failure, with CR LF between its two sentences.
  EXPECT_EQ(kAgendaErrorMessage, "There was a problem creating the document.\r\nPlease try again.");
}

// Answers longer than a page: the builder starts a new page where its estimate says a
// paragraph does not fit, the engine continues a paragraph the estimate let through, every
// page carries the footer, and nothing runs into the footer band.
TEST_F(AgendaBuilderTest, LongAnswersFlowOverSeveralPagesWithTheFooterOnEach) {
  Meeting meeting;
  meeting.questions = {"1. First", "2. Second"};
  std::string expectedText;
  for (int n = 1; n <= 2; ++n) {
    std::string bytes;
    for (int i = 1; i <= 60; ++i) {
      // From under one line to about three lines of text.
      std::string line = "Answer " + std::to_string(n) + "." + std::to_string(i) + ":";
      // Lengths cycle through 140, 240, 340 and 40 characters; for example "Answer 1.4:" has 11
      // characters and gets " words" five times to reach 41, the first length at or above 40.
      const std::size_t length = 40 + static_cast<std::size_t>(i % 4) * 100;
      while (line.size() < length) line += " words";
      bytes += line + "\r\n";
      expectedText += line;
    }
    meeting.thisAnswers[n] = bytes;
  }
  ASSERT_EQ(Build(meeting).outcome, AgendaOutcome::kWritten);

  // 120 answer lines of up to about three lines each need at least three pages.
  ASSERT_GE(engine.pages, 3);
  EXPECT_GT(engine.newPageCalls, 1);  // the first one is BeginDoc's
  // Each page has its three footer paragraphs and exactly one footer rule.
  for (int p = 1; p <= engine.pages; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    EXPECT_EQ(engine.Texts(bandFooter, p).size(), 3u);
    EXPECT_EQ(std::count_if(engine.lines.begin(), engine.lines.end(),
                            [&](const RecordedLine& l) { return l.page == p && l.band == bandFooter; }),
              1);
  }
  const TgtPageSettings& page = engine.Page();
  // The body band ends above the footer: page height less the bottom margin and the footer height,
  // all in pixels.
  const double bodyBottomPx = page.HeightPx() - page.BottomMarginPx() - page.FooterHeightPx();
  std::string answerText;
  int starts = 0;
  for (const auto& p : engine.paragraphs) {
    if (p.band != bandBody) continue;
    EXPECT_LE(p.bottomPx, bodyBottomPx + 1e-6) << p.text;
    // Only size-10 paragraphs are answer text; headings are 12 and the title block 14 or 12.
    if (p.size != 10) continue;
    answerText += p.text;
    // A piece carried over to the next page does not start with "Answer ", so counting starts
    // gives 2 answers × 60 lines = 120 when each line is begun exactly once.
    if (p.text.rfind("Answer ", 0) == 0) ++starts;
  }
  // All the text, in order, each answer line begun once (pieces of a continued paragraph
  // are joined without regard to the blanks at the break).
  auto squeeze = [](std::string s) {
    // Removing every space makes the comparison ignore blanks dropped or kept where a paragraph
    // was split between pages.
    std::erase(s, ' ');
    return s;
  };
  EXPECT_EQ(squeeze(answerText), squeeze(expectedText));
  EXPECT_EQ(starts, 120);
}

TEST_F(AgendaBuilderTest, UnknownExtensionFails) {
  EXPECT_EQ(Build(SmallMeeting(), "doc").outcome, AgendaOutcome::kFailed);
  // CreateReportEngine throws for an extension it does not know; BuildAgenda turns that into
  // kFailed.
  EXPECT_THROW(CreateReportEngine("doc"), std::invalid_argument);
}

// The agenda's page content is deflated, at the fast level.
TEST_F(AgendaBuilderTest, PdfEngineDeflatesAtTheFastLevel) {
  auto engine = CreateReportEngine("pdf");
  // The cast gives null if the engine made for "pdf" is not the PDF engine, and the assertion then
  // ends the test before the compression settings are read.
  auto* pdfEngine = dynamic_cast<pdf::TgtPDFEngine*>(engine.get());
  ASSERT_NE(pdfEngine, nullptr);
  EXPECT_TRUE(pdfEngine->Compression().Enabled);
  EXPECT_EQ(pdfEngine->Compression().Level, pdf::clNormal);
}

}  // namespace
}  // namespace duetto::workbook::test
