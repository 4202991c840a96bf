// Paragraph layout: the word wrap of a text into lines of given widths, the lines that overflow
// a paragraph's height onto continuation paragraphs, and the place of each line. It knows no
// engine, page or writer: it measures through a FontMeasure and works in internal units (screen
// pixels), so it can be tested on its own. Shaping, bidi and Unicode line breaking belong here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/items.h"

namespace duetto::engine {

// The widths of one font, in internal units.
class FontMeasure {
 public:
  virtual ~FontMeasure() = default;
  // The width of a text; an empty text is 0 wide.
  virtual double width(std::u16string_view text) = 0;
  // The advance of each code unit of `text` into `advances` (resized to the text's length);
  // they add up to width(text).
  virtual void advances(std::u16string_view text, std::vector<int>& advances) = 0;
  // The height of a line at single spacing.
  virtual double lineHeight() = 0;
};

// Word wrap of `text` onto `lines` (continuing its last line): the first line is at most
// `firstLineWidth` wide, every other one `lineWidth`. A word runs to a blank, which stays on its
// line; CR, LF and CR LF end a line (which then ends with CR LF); a word wider than its line is
// cut between characters. Nothing is done when `lineWidth` is not positive. Time linear in the
// text's length.
void wrapText(std::u16string_view text, TgtTextLines& lines, double firstLineWidth, double lineWidth,
              FontMeasure& font);

// How many of a paragraph's `lineCount` lines move on when it is `height` high, its lines are
// `lineHeight` high at `lineSpacing`, and the lines that move are `nextLineHeight` high.
std::size_t overflowingLines(double height, std::size_t lineCount, double lineHeight, double nextLineHeight,
                             double lineSpacing);

// A paragraph's box as layout sees it.
struct ParagraphBox {
  double width = 0;            // of a line
  double firstLineIndent = 0;  // the first line is this much narrower
  double height = 0;           // room for lines
  double lineSpacing = 1;      // lines advance by this many line heights
};

// The height of `lineCount` lines at `lineSpacing`.
double linesHeight(std::size_t lineCount, double lineSpacing, FontMeasure& font);
// The room a paragraph's lines leave in its box (negative: they overflow).
double roomLeft(const ParagraphBox& box, std::size_t lineCount, FontMeasure& font);

// The paragraphs that take a paragraph's overflow, and the room left in the last paragraph.
struct Overflow {
  std::vector<TgtTextLines> continuations;
  double room = 0;
};

// Moves the overflowing last `lines` of a paragraph (box `own`, font `ownFont`, `room` left:
// negative) into continuation paragraphs of box `next` and font `nextFont`, one after another,
// until one holds the rest: the moved lines are joined (each trimmed) and wrapped again. A box
// too low for one line gets no continuation, and at most `rounds` are made, so this always ends.
// Time linear in the length of the text moved, also for a word longer than a page.
Overflow layOutOverflow(TgtTextLines& lines, const ParagraphBox& own, FontMeasure& ownFont, double room,
                        const ParagraphBox& next, FontMeasure& nextFont, std::size_t rounds);

// One line of a paragraph as it is drawn: position (internal units) and the trimmed text. A
// justified line comes as one entry per word (its blanks widened).
struct PlacedLine {
  double X = 0;
  double Y = 0;
  std::u16string Text;
};

// Where each line of `item` goes, measured in `font` (the item's font): indents, alignment,
// line spacing; a justified line that is not the last and not ended by a hard break is spread
// over the paragraph's width.
std::vector<PlacedLine> placeParagraphLines(const TgtParagraphItem& item, FontMeasure& font);

}  // namespace duetto::engine
