// Paragraph layout on its own, without an engine: word wrap, the overflow of a paragraph onto
// continuation paragraphs, a word longer than a page, and an empty paragraph. Every code unit
// is 10 pixels wide and a line 20 high, so the expected lines can be counted by hand.
#include "engine/paragraph_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/cp1252.h"

namespace duetto::engine {
namespace {

class FixedMeasure : public FontMeasure {
 public:
  double width(std::u16string_view text) override { return 10.0 * static_cast<double>(text.size()); }
  void advances(std::u16string_view text, std::vector<int>& advances) override {
    advances.assign(text.size(), 10);
  }
  double lineHeight() override { return 20; }
};

// The text of the lines, joined without the blanks and line ends that wrapping and moving may
// drop or add at a line's edges.
std::u16string Letters(const TgtTextLines& lines) {
  std::u16string out;
  for (const std::u16string& line : lines)
    for (char16_t c : line)
      if (c > u' ') out += c;
  return out;
}

TEST(ParagraphLayout, WrapsWordsAtTheWidthOfEachLine) {
  struct Row {
    const char16_t* text;
    double firstWidth;
    double width;
    TgtTextLines start;  // lines already there: the text continues the last one
    TgtTextLines lines;
  };
  const Row rows[] = {
      {u"aaaa bbbb cccc", 100, 100, {}, {u"aaaa bbbb ", u"cccc"}},  // a line exactly full
      {u"aaaa bbbb cccc", 50, 100, {}, {u"aaaa ", u"bbbb cccc"}},   // a narrower first line
      {u"one\r\ntwo", 1000, 1000, {}, {u"one\r\n", u"two"}},        // a hard break
      {u"cc dd", 100, 100, {u"aaaa b "}, {u"aaaa b cc ", u"dd"}},   // continues the last line
      {u"abcdefghijklmnopqrstuvw", 100, 100, {}, {u"abcdefghij", u"klmnopqrst", u"uvw"}},
      {u"", 100, 100, {}, {}},
  };
  for (const Row& r : rows) {
    FixedMeasure font;
    TgtTextLines lines = r.start;
    wrapText(r.text, lines, r.firstWidth, r.width, font);
    EXPECT_EQ(lines, r.lines) << codec::utf16ToUtf8(r.text);
  }
}

TEST(ParagraphLayout, OverflowMovesTheLastLinesOntoTheNextPage) {
  FixedMeasure font;
  const ParagraphBox own{100, 0, 60, 1};    // three lines
  const ParagraphBox next{100, 0, 200, 1};  // a whole page of ten
  TgtTextLines lines;
  wrapText(u"aaaa bbbb cccc dddd eeee ffff gggg", lines, 100, 100, font);
  ASSERT_EQ(lines.size(), 4u);
  const double room = roomLeft(own, lines.size(), font);
  EXPECT_DOUBLE_EQ(room, -20);

  const Overflow overflow = layOutOverflow(lines, own, font, room, next, font, 100);
  // The line that overflows and the one before it move; the moved lines are wrapped again.
  EXPECT_EQ(lines, (TgtTextLines{u"aaaa bbbb ", u"cccc dddd "}));
  ASSERT_EQ(overflow.continuations.size(), 1u);
  EXPECT_EQ(overflow.continuations[0], (TgtTextLines{u"eeee ffff ", u"gggg"}));
  EXPECT_DOUBLE_EQ(overflow.room, 200 - 2 * 20);
}

TEST(ParagraphLayout, AWordLongerThanAPageRunsOverSeveralPagesWhole) {
  FixedMeasure font;
  const ParagraphBox own{100, 0, 40, 1};   // two lines left on the first page
  const ParagraphBox next{100, 0, 60, 1};  // three lines on every other page
  const std::u16string word(300, u'w');
  const std::u16string text = u"x " + word + u" end";
  TgtTextLines lines;
  wrapText(text, lines, 100, 100, font);
  const double room = roomLeft(own, lines.size(), font);
  ASSERT_LT(room, 0);

  const Overflow overflow =
      layOutOverflow(lines, own, font, room, next, font, text.size() + lines.size() + 4);
  EXPECT_GE(roomLeft(own, lines.size(), font), 0);
  ASSERT_GT(overflow.continuations.size(), 5u);
  TgtTextLines all = lines;
  for (const TgtTextLines& page : overflow.continuations) {
    EXPECT_GE(roomLeft(next, page.size(), font), 0) << "a continuation holds more than its page";
    for (const std::u16string& line : page) EXPECT_LE(line.size(), 10u);
    all.insert(all.end(), page.begin(), page.end());
  }
  EXPECT_EQ(Letters(all), u"x" + word + u"end");
  EXPECT_DOUBLE_EQ(overflow.room, roomLeft(next, overflow.continuations.back().size(), font));
}

TEST(ParagraphLayout, NoContinuationWhereALineCannotFit) {
  FixedMeasure font;
  TgtTextLines lines{u"aaaa ", u"bbbb"};
  const ParagraphBox own{100, 0, 20, 1};
  const ParagraphBox tooLow{100, 0, 15, 1};  // lower than one line
  const Overflow overflow = layOutOverflow(lines, own, font, -20, tooLow, font, 100);
  EXPECT_TRUE(overflow.continuations.empty());
  EXPECT_DOUBLE_EQ(overflow.room, -20);
  EXPECT_EQ(lines.size(), 2u);  // nothing was taken away
}

TEST(ParagraphLayout, AnEmptyParagraphHasNoLinesAndGivesNothingUp) {
  FixedMeasure font;
  TgtTextLines lines;
  wrapText(u"", lines, 100, 100, font);
  EXPECT_TRUE(lines.empty());
  const ParagraphBox box{100, 0, 0, 1};  // no room at all
  EXPECT_DOUBLE_EQ(roomLeft(box, 0, font), 0);
  const Overflow overflow = layOutOverflow(lines, box, font, -1, box, font, 10);
  EXPECT_TRUE(overflow.continuations.empty());

  TgtParagraphItem item;
  item.Width = 100;
  EXPECT_TRUE(placeParagraphLines(item, font).empty());
}

TEST(ParagraphLayout, PlacesJustifiedLinesWordByWordButNotTheLast) {
  FixedMeasure font;
  TgtParagraphItem item;
  item.X = 5;
  item.Y = 7;
  item.Width = 100;
  item.TextFormatting.Alignment = alignJustify;
  item.Lines = {u"ab cd ef ", u"last line"};
  const std::vector<PlacedLine> placed = placeParagraphLines(item, font);
  // "ab cd ef" is 80 wide: its two blanks get 10 more each.
  ASSERT_EQ(placed.size(), 4u);
  EXPECT_EQ(placed[0].Text, u"ab");
  EXPECT_DOUBLE_EQ(placed[0].X, 5);
  EXPECT_DOUBLE_EQ(placed[1].X, 5 + 30 + 10);
  EXPECT_DOUBLE_EQ(placed[2].X, 5 + 60 + 20);
  EXPECT_EQ(placed[3].Text, u"last line");
  EXPECT_DOUBLE_EQ(placed[3].X, 5);
  EXPECT_DOUBLE_EQ(placed[3].Y, 7 + 20);
}

}  // namespace
}  // namespace duetto::engine
