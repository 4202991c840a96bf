// Text placement: regions, TextOut at the region's edge, Line clamping, word wrap, paragraphs
// with continuation onto following pages, line placement, variables, measuring in units.
// Every character is 7 pixels wide and every text 16 pixels high (fixed-width measurer).
#include <gtest/gtest.h>

#include <numeric>
#include <sstream>

#include "codec/cp1252.h"
#include "tests/engine/support/recording_engine.h"

namespace duetto::engine {
namespace {

using testing::TgtRecordingEngine;

// Pixels per millimetre at 96 pixels per inch: 2.835 points per millimetre × 96 / 72 ≈ 3.78, the
// same factor UnitFactor(muMM, 96) gives.
constexpr double kMM = 2.835 * 96 / 72;

// A4 in millimetres with the agenda's margins and bands.
void AgendaPage(TgtRecordingEngine& engine) {
  engine.Page().SetPaperSize(TgtPaperSize::A4);
  // The unit is set before the margins and bands, so each value below is read as millimetres and
  // 20 becomes 20 × kMM pixels.
  engine.SetMeasurementUnit(muMM);
  engine.Page().SetHeaderHeight(10);
  engine.Page().SetFooterHeight(10);
  engine.Page().SetLeftMargin(20);
  engine.Page().SetRightMargin(20);
  engine.Page().SetBottomMargin(10);
  engine.Page().SetTopMargin(10);
}

// A page of exactly W × H pixels without margins, unit pixels.
void PixelPage(TgtRecordingEngine& engine, double w, double h) {
  // Pixels come first so the sizes are taken as given. Custom is set before SetWidth because a
  // width is ignored for other paper sizes.
  engine.SetMeasurementUnit(muPixels);
  engine.Page().SetPaperSize(TgtPaperSize::Custom);
  engine.Page().SetWidth(w);
  engine.Page().SetHeight(h);
}

// Needs an open document, since CurrentPage is dereferenced without a check.
const TgtPageItem& Page(TgtRecordingEngine& engine) { return *engine.CurrentPage(); }

TEST(Region, BodyAndBandsInMillimetres) {
  TgtRecordingEngine engine;
  AgendaPage(engine);
  engine.BeginDoc();
  const double w = 8.3475 * 96;
  const double h = 11.8057 * 96;
  // The body lies between the margins, below the header band and above the footer band. Its top is
  // 10 + 10 mm and its bottom is h − (10 + 10) mm.
  EXPECT_EQ(engine.Region(), (TgtRect{20 * kMM, 20 * kMM, w - 20 * kMM, h - 20 * kMM}));
  engine.BeginFooter();
  EXPECT_EQ(engine.Region(), (TgtRect{20 * kMM, h - 20 * kMM, w - 20 * kMM, h - 10 * kMM}));
  engine.BeginHeader();  // bands do not nest: this switches
  EXPECT_EQ(engine.Region(), (TgtRect{20 * kMM, 10 * kMM, w - 20 * kMM, 20 * kMM}));
  engine.EndHeader();
  engine.SetReferencePoint(rpMargin);
  // With rpMargin the bands are ignored and the region spans the margins alone, 10 mm from the top
  // and bottom edges.
  EXPECT_EQ(engine.Region(), (TgtRect{20 * kMM, 10 * kMM, w - 20 * kMM, h - 10 * kMM}));
  engine.SetReferencePoint(rpPage);
  // With rpPage the left and top move to the paper's edge while the right and bottom stay at the
  // margins.
  EXPECT_EQ(engine.Region(), (TgtRect{0, 0, w - 20 * kMM, h - 10 * kMM}));

  engine.SetReferencePoint(rpBand);
  // Back on rpBand, (0, 0) is the body's top-left corner, so the item lands at 20 mm, 20 mm in
  // page pixels.
  engine.TextOut(0, 0, u"origin");
  ASSERT_EQ(Page(engine).Items.size(), 1u);
  const auto& item = static_cast<const TgtTextItem&>(*Page(engine).Items[0]);
  EXPECT_DOUBLE_EQ(item.X, 20 * kMM);  // left margin
  EXPECT_DOUBLE_EQ(item.Y, 20 * kMM);  // top margin + header height
}

TEST(TextOut, AnchorMustLieInsideTheRegion) {
  struct Row {
    double x, y;
    bool recorded;
  };
  // Anchors are relative to the region, which is 600 × 800 here. So 599.5, 799.5 is inside, while
  // x = 600 or y = 800 already lies outside and negatives are refused.
  for (const Row& r : {Row{0, 0, true}, Row{599.5, 799.5, true}, Row{0, 800, false}, Row{0, 900, false},
                       Row{600, 0, false}, Row{-0.5, 0, false}, Row{0, -1, false}}) {
    TgtRecordingEngine engine;
    PixelPage(engine, 800, 1000);
    engine.Page().SetLeftMargin(100);
    engine.Page().SetRightMargin(100);
    engine.Page().SetTopMargin(100);
    engine.Page().SetBottomMargin(100);  // region 100..700 × 100..900
    engine.BeginDoc();
    engine.TextOut(r.x, r.y, u"t");
    EXPECT_EQ(Page(engine).Items.size(), r.recorded ? 1u : 0u) << r.x << "," << r.y;
    // TextOut leaves the cursor where it was, whether or not the text was kept.
    EXPECT_DOUBLE_EQ(engine.CursorY(), 0);
    engine.EndDoc();
  }
}

TEST(Line, PointsAreClampedIntoTheRegionNeverDropped) {
  TgtRecordingEngine engine;
  AgendaPage(engine);
  engine.BeginDoc();
  // Coordinates are in millimetres relative to the body. The first line runs 500 mm past the right
  // edge; the second starts above and left of the body and ends below it.
  engine.Line(0, 0, 500, 0);
  engine.Line(-10, -10, 10, 1000);
  engine.EndDoc();
  const double right = 8.3475 * 96 - 20 * kMM;
  const double bottom = 11.8057 * 96 - 20 * kMM;
  // The six calls are BeginDocument, BeginPage 1, the two lines, EndPage 1 and EndDocument, so
  // both clamped lines are kept.
  ASSERT_EQ(engine.Calls.size(), 6u);
  std::ostringstream first;
  // A default ostream prints doubles with six significant digits like Num's %g, so this string
  // matches the recorded entry.
  first << "Line band=0 " << 20 * kMM << "," << 20 * kMM << "," << right << "," << 20 * kMM;
  EXPECT_EQ(engine.Calls[2].substr(0, 12), "Line band=0 ");
  EXPECT_EQ(engine.Calls[2], first.str());
  std::ostringstream second;
  // The start is clamped to the body's top-left. The end keeps x = 20 + 10 mm and its y is clamped
  // to the body's bottom.
  second << "Line band=0 " << 20 * kMM << "," << 20 * kMM << "," << 20 * kMM + 10 * kMM << "," << bottom;
  EXPECT_EQ(engine.Calls[3], second.str());
}

TEST(WordWrap, Cases) {
  struct Row {
    const char16_t* text;
    double firstWidth;
    double width;
    std::vector<std::u16string> lines;
  };
  // Widths are 7 pixels per character. At 28, "abcdefghij" breaks every 4 characters. "x\ty " is 1
  // + 4 + 1 + 1 = 7 characters, exactly 49, so "z" moves on. A lone CR or LF ends its line as CR
  // LF, and a zero width gives no lines at all.
  const Row rows[] = {
      {u"word\r\nsecond", 1000, 1000, {u"word\r\n", u"second"}},
      {u"aa bb cc", 35, 35, {u"aa ", u"bb cc"}},           // "bb cc" is exactly 35 wide
      {u"abcdefghij", 28, 28, {u"abcd", u"efgh", u"ij"}},  // cut at character boundaries
      {u"xy abcdefghij", 28, 28, {u"xy ", u"abcd", u"efgh", u"ij"}},
      {u"a  b", 1000, 1000, {u"a  b"}},  // a second blank stays
      {u"x\r\n\r\ny", 1000, 1000, {u"x\r\n", u"\r\n", u"y"}},
      {u"x\ny\rz", 1000, 1000, {u"x\r\n", u"y\r\n", u"z"}},
      {u"aa bb", 14, 35, {u"", u"aa bb"}},       // first word wider than the first line
      {u"ends\r\n", 1000, 1000, {u"ends\r\n"}},  // the empty last line is removed
      {u"", 1000, 1000, {}},
      {u"anything", 1000, 0, {}},             // no width: nothing done
      {u"x\ty z", 49, 49, {u"x\ty ", u"z"}},  // a tab is four blanks wide, not a break
  };
  TgtRecordingEngine engine;
  // Wrapping measures with the engine's own font, so widths come from the fixed-width measurer at
  // 7 pixels per character.
  EngineFontMeasure font(engine, engine.Font());
  for (const Row& r : rows) {
    TgtTextLines lines;
    wrapText(r.text, lines, r.firstWidth, r.width, font);
    EXPECT_EQ(lines, r.lines) << codec::utf16ToUtf8(r.text);
  }
}

TEST(Paragraph, TextWrittenInSeveralCallsContinuesTheLine) {
  TgtRecordingEngine engine;
  PixelPage(engine, 800, 1000);
  engine.BeginDoc();
  engine.BeginPara();
  engine.WriteParaText(u"Hello ");
  // The second write continues "Hello " on the same line. The value returned is the room left
  // below the paragraph, 1000 − 16.
  const double room = engine.WriteParaText(u"World");
  engine.EndPara();
  const auto& para = static_cast<const TgtParagraphItem&>(*Page(engine).Items[0]);
  EXPECT_EQ(para.Lines, (TgtTextLines{u"Hello World"}));
  EXPECT_DOUBLE_EQ(room, 1000 - 16);
  EXPECT_DOUBLE_EQ(para.Height, 16);
  // EndPara moves the cursor below the paragraph's single 16-pixel line.
  EXPECT_DOUBLE_EQ(engine.CursorY(), 16);
}

TEST(Paragraph, BeforeSpaceAndRegionBottom) {
  TgtRecordingEngine engine;
  PixelPage(engine, 800, 100);
  engine.BeginDoc();
  engine.TextFormatting().SetBeforeSpace(60);
  engine.BeginPara();
  // The before space of 60 comes first, then one 16-pixel line, leaving 100 − 60 − 16 = 24.
  EXPECT_DOUBLE_EQ(engine.WriteParaText(u"a"), 100 - 60 - 16);
  engine.EndPara();
  engine.BeginPara();  // cursor 76 + 60 = 136: below the region, nothing opens
  EXPECT_FALSE(engine.InParagraph());
  // With no paragraph open the text is dropped and 0 is returned, yet the cursor has still taken
  // the before space.
  EXPECT_EQ(engine.WriteParaText(u"lost"), 0);
  engine.EndPara();
  EXPECT_DOUBLE_EQ(engine.CursorY(), 136);
  EXPECT_EQ(Page(engine).Items.size(), 1u);
}

std::u16string Words(int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) {
    // Numbers are four digits wide: 10000 + i loses its leading 1, so i = 7 gives "w0007". Each
    // word with its blank is 6 characters, 42 pixels.
    std::string w = "w" + std::to_string(10000 + i).substr(1);
    text += codec::utf8ToUtf16(w) + u" ";
  }
  return text;
}

TEST(Paragraph, OverflowContinuesOnTheFollowingPagesWithoutLosingText) {
  TgtRecordingEngine engine;
  PixelPage(engine, 798, 1000);  // 19 words of 42 pixels per line, 62 lines per page
  engine.BeginDoc();
  engine.BeginPara();
  const std::u16string text = Words(19 * 70);  // 70 lines: 8 too many
  const double room = engine.WriteParaText(text);
  // 1000 - 70 × 16 = -120: the last ceil(120 / 16) + 1 = 9 lines move to page 2.
  EXPECT_DOUBLE_EQ(room, 1000 - 9 * 16);
  // The continuation pages are only made at EndPara, so until then the document still has one
  // page.
  EXPECT_EQ(engine.PageCount(), 1);
  engine.EndPara();
  EXPECT_EQ(engine.PageCount(), 2);
  EXPECT_EQ(engine.CurrentPageNumber(), 2);
  EXPECT_DOUBLE_EQ(engine.CursorY(), 9 * 16);
  engine.EndDoc();

  std::u16string rendered;
  for (const auto& t : engine.Texts) rendered += t + u" ";
  // Each rendered line lacks its trailing blank, so joining the lines with one blank gives back
  // the text exactly.
  EXPECT_EQ(rendered, text);
  EXPECT_EQ(engine.Calls[1], "BeginPage 1");
  EXPECT_EQ(engine.Calls[2],
            "Text band=0 'w0000 w0001 w0002 w0003 w0004 w0005 w0006 w0007 w0008 w0009 w0010 "
            "w0011 w0012 w0013 w0014 w0015 w0016 w0017 w0018' @0,0");
  EXPECT_EQ(engine.Calls[2 + 61], "EndPage 1");  // 61 lines stayed on page 1
  // After EndPage 1 and BeginPage 2, the continuation begins with word 61 × 19 = 1159.
  EXPECT_EQ(engine.Calls[2 + 61 + 2].substr(0, 18), "Text band=0 'w1159");
}

TEST(Paragraph, RunsOverSeveralPagesAndReturnsTheRoomOfTheLastOne) {
  TgtRecordingEngine engine;
  PixelPage(engine, 798, 200);  // 12 lines per page
  engine.BeginDoc();
  engine.BeginPara();
  const std::u16string text = Words(19 * 40);
  const double room = engine.WriteParaText(text);
  engine.EndPara();
  const int pages = engine.PageCount();
  // 40 lines at 12 per page need at least four pages, and the room is what is left on the last
  // one.
  EXPECT_GE(pages, 4);
  EXPECT_GE(room, 0);
  EXPECT_LT(room, 200);
  engine.EndDoc();
  std::u16string rendered;
  for (const auto& t : engine.Texts) rendered += t + u" ";
  EXPECT_EQ(rendered, text);
  int begun = 0;
  // Each page, continuation pages included, reached BeginPage once.
  for (const auto& name : engine.HookNames()) begun += name == "BeginPage";
  EXPECT_EQ(begun, pages);
}

TEST(LinePlacement, AlignmentsAndJustify) {
  TgtRecordingEngine engine;
  struct Row {
    std::uint8_t align;
    std::u16string line;
    std::vector<double> xs;
  };
  // The width is 70, ten characters, so a full line sits at X = 10 whatever the alignment. "abc"
  // centred is 10 + (70 − 21) / 2 = 34.5, and "  abc  " right-aligned is measured as 21, giving 10
  // + 70 − 21 = 59. "ab cd ef " justified drops its trailing blank and becomes one entry per word:
  // 28 spare pixels over two gaps give 10, 38 and 66.
  const Row rows[] = {
      {alignLeft, u"abcdefghij", {10}},
      {alignCenter, u"abcdefghij", {10}},
      {alignRight, u"abcdefghij", {10}},
      {alignLeft, u"abc ", {10}},
      {alignCenter, u"abc", {34.5}},
      {alignRight, u"  abc  ", {59}},
      {alignJustify, u"ab cd ef ", {10, 38, 66}},
  };
  for (const Row& r : rows) {
    TgtParagraphItem item;
    item.X = 10;
    item.Y = 5;
    item.Width = 70;
    item.TextFormatting.Alignment = r.align;
    item.Lines = {r.line, u"last line"};
    const auto placed = engine.PlaceParagraphLines(item);
    ASSERT_EQ(placed.size(), r.xs.size() + 1) << int(r.align);
    for (std::size_t i = 0; i < r.xs.size(); ++i) {
      EXPECT_DOUBLE_EQ(placed[i].X, r.xs[i]) << int(r.align) << " " << i;
      EXPECT_DOUBLE_EQ(placed[i].Y, 5);
    }
    // The last line comes back as a single entry, one 16-pixel line lower.
    EXPECT_DOUBLE_EQ(placed.back().Y, 5 + 16);
  }
  // Indents and line spacing.
  TgtParagraphItem item;
  item.X = 10;
  item.Y = 0;
  item.Width = 100;
  item.TextFormatting.SetLeftIndent(4);
  item.TextFormatting.SetFirstLineIndent(6);
  item.TextFormatting.SetLineSpacing(1.5);
  item.Lines = {u"one ", u"two"};
  const auto placed = engine.PlaceParagraphLines(item);
  // The first line starts at 10 + left indent 4 + first-line indent 6 = 20, while later lines add
  // only the left indent, 14. Spacing 1.5 puts the second line at 1.5 × 16 = 24.
  EXPECT_DOUBLE_EQ(placed[0].X, 20);
  EXPECT_DOUBLE_EQ(placed[1].X, 14);
  EXPECT_DOUBLE_EQ(placed[1].Y, 24);
  // The placed text loses its trailing blank.
  EXPECT_EQ(placed[0].Text, u"one");
}

// The mark is found wherever it stands, also across the four code units looked at together;
// a '<' or '%' alone, or the two the other way round, is no mark.
TEST(Variables, MarkFoundAtEveryPositionAndOnlyThere) {
  // Every length up to 11 and every position of the pair are tried, so marks that straddle the
  // groups of four code units are covered.
  for (std::size_t length = 2; length <= 11; ++length) {
    for (std::size_t at = 0; at + 1 < length; ++at) {
      std::u16string text(length, u'x');
      text[at] = u'<';
      EXPECT_FALSE(HoldsVariableMark(text)) << length << " " << at;
      text[at + 1] = u'%';
      EXPECT_TRUE(HoldsVariableMark(text)) << length << " " << at;
      std::swap(text[at], text[at + 1]);
      EXPECT_FALSE(HoldsVariableMark(text)) << length << " " << at;
    }
  }
  EXPECT_FALSE(HoldsVariableMark(u""));
  EXPECT_FALSE(HoldsVariableMark(u"\u3C00\u253C <"));  // the bytes, not the characters, of '<' and '%'
  EXPECT_TRUE(HoldsVariableMark(u"a < b <% c"));
}

TEST(Variables, PageVariablesWaitForTheWriterOthersAreReplacedAtOnce) {
  TgtRecordingEngine engine;
  PixelPage(engine, 800, 1000);
  engine.SetClock(std::make_shared<TFixedClock>(TLocalDateTime{2024, 3, 5, 14, 7, 9, 0, 2, 0}));
  engine.DocInfo().Title = u"Review";
  engine.BeginDoc();
  engine.BeginPara();
  // Title is replaced when written, while the page variables stay as marks in the paragraph's
  // lines until the writer renders the page.
  engine.WriteParaText(u"<%Title%> page <%Pg#%> of <%PgCnt%>");
  engine.EndPara();
  const auto& para = static_cast<const TgtParagraphItem&>(*Page(engine).Items[0]);
  EXPECT_EQ(para.Lines[0], u"Review page <%Pg#%> of <%PgCnt%>");
  EXPECT_EQ(engine.SubstituteVariables(u"<%ShortDate%> <%LongDate%> <%ShortTime%> <%LongTime%>", false),
            u"05/03/2024 05 March 2024 14:07 14:07:09");
  // A second page before EndDoc makes the page count 2 by the time page 1 is rendered.
  engine.NewPage();
  engine.EndDoc();
  EXPECT_EQ(engine.Texts[0], u"Review page 1 of 2");

  // With calculation off, substitution returns the text unchanged.
  engine.Preferences().SetCalculateVariables(false);
  EXPECT_EQ(engine.SubstituteVariables(u"<%Title%>", true), u"<%Title%>");
}

TEST(Variables, CalcVariablesHandlerFillsTheRest) {
  TgtRecordingEngine engine;
  std::vector<std::u16string> offered;
  engine.OnCalcVariables = [&](TgtCustomDocumentEngine&, const std::u16string& name, std::u16string& value) {
    offered.push_back(name);
    value = name == u"Who" ? u"Ann" : u"<%Loop%>";
  };
  // The handler is offered each name once, though Who appears twice, and neither Pg# nor the empty
  // <%%> is offered. In "<%a<%Loop%>" the search resumes at the inner mark, and the returned
  // "<%Loop%>" is left in place, not expanded again.
  EXPECT_EQ(engine.SubstituteVariables(u"<%Who%>, <%Who%>; <%Pg#%> <%%> <%a<%Loop%>", false),
            u"Ann, Ann; <%Pg#%> <%%> <%a<%Loop%>");
  EXPECT_EQ(offered, (std::vector<std::u16string>{u"Who", u"Loop"}));
}

TEST(Measure, TextWidthAndHeightInCallerUnits) {
  TgtRecordingEngine engine;
  engine.SetMeasurementUnit(muMM);
  EXPECT_EQ(engine.TextWidth(u""), 0);
  EXPECT_EQ(engine.TextHeight(u""), 0);
  // 21 pixels for three characters, divided by kMM pixels per millimetre.
  EXPECT_DOUBLE_EQ(engine.TextWidth(u"abc"), 21 / kMM);
  EXPECT_DOUBLE_EQ(engine.TextHeight(u"abc"), 16 / kMM);
  // Characters outside the single-byte code page reach the measurer as they are (this one
  // counts UTF-16 code units).
  EXPECT_DOUBLE_EQ(engine.TextWidth(u"\u4E2D\U0001F600"), 21 / kMM);
}

// A tab measures as four blanks and every other control character below 32 but CR and LF as
// one, so the width of a text is still the sum of its characters' widths.
TEST(Measure, TabsAndControlCharactersMeasureAsBlanks) {
  TgtRecordingEngine engine;
  const TFont& font = engine.Font();
  // The fixed-width measurer gives controls no width, so these results show that MeasureText
  // replaces them with blanks first. For example, "a\tb\t" is 1 + 4 + 1 + 4 = 10 characters, 70
  // pixels.
  EXPECT_EQ(engine.MeasureText(u"\t", font).cx, engine.MeasureText(u"    ", font).cx);
  EXPECT_EQ(engine.MeasureText(u"a\tb\t", font).cx, 70);
  for (char16_t c : {u'\0', u'\x01', u'\x08', u'\x0B', u'\x0C', u'\x1B', u'\x1F'})
    EXPECT_EQ(engine.MeasureText(std::u16string(1, c), font).cx, 7) << int(c);
  // The accented letter and the CJK character count one each, plus four for the tab: 6 × 7 = 42.
  EXPECT_EQ(engine.MeasureText(u"\u00E9\t\u4E2D", font).cx, 42);
  // The tab becomes four blanks and \x01 one, while CR and LF are kept as they are.
  EXPECT_EQ(BlankControls(u"a\tb\x01\r\n"), u"a    b \r\n");
  // Per-character advances, as the line breaker adds them up, give the same widths.
  for (std::u16string text : {u"a\tb\t", u"\x01x\x1B\t\u00E9", u"\t\t"}) {
    std::vector<int> advances;
    engine.MeasureAdvances(text, font, advances);
    EXPECT_EQ(std::accumulate(advances.begin(), advances.end(), 0), engine.MeasureText(text, font).cx);
  }
}

TEST(Rotation, StoredModulo360AndStackedText) {
  TgtRecordingEngine engine;
  // −90 + 360 = 270 and 725 − 720 = 5.
  engine.SetTextRotation(-90);
  EXPECT_EQ(engine.TextRotation(), 270);
  engine.SetTextRotation(725);
  EXPECT_EQ(engine.TextRotation(), 5);
  engine.SetTextRotation(0);
  PixelPage(engine, 800, 1000);
  engine.BeginDoc();
  // Each character becomes its own text item, one text height of 16 below the previous one.
  engine.StackedTextOut(u"ab", true, 10, 10);
  engine.EndDoc();
  EXPECT_EQ(engine.Calls[2], "Text band=0 'a' @10,10");
  EXPECT_EQ(engine.Calls[3], "Text band=0 'b' @10,26");
}

}  // namespace
}  // namespace duetto::engine
