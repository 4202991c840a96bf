// Formatting control words: fonts, shading, alignment, borders, drawing-object pens and fills.
#include "engine/rtf/rtf_format.h"
#include "engine/settings.h"

#include <gtest/gtest.h>

namespace duetto::rtf {
namespace {

using namespace duetto::engine;

// The context numbers fonts and colours on first use: Arial becomes \f0 and black \cf1, and size
// 11 is written in half-points as \fs22.
TEST(RtfFormat, FontSpecNumbersFontAndColourAndListsStyles) {
  TRtfContext ctx;
  TFont font;
  font.Name = "Arial";
  font.Size = 11;
  font.Charset = ANSI_CHARSET;
  EXPECT_EQ(FontSpec(ctx, font), "\\f0\\cf1\\fs22");

  // Style words follow the size after a space, in the order bold, italic, strikeout, underline;
  // red is new to the context and takes colour 2.
  font.Style = {true, true, true, true};
  font.Color = clRed;
  EXPECT_EQ(FontSpec(ctx, font), "\\f0\\cf2\\fs22 \\b \\i \\strike \\ul");

  // A new name gets the next number, \f1; the table writes it in code page 1252, so é becomes the
  // single byte E9.
  font.Name = "Caf\xC3\xA9";  // UTF-8 name, written in the code page
  font.Style = {};
  EXPECT_EQ(FontSpec(ctx, font), "\\f1\\cf2\\fs22");
  EXPECT_EQ(ctx.fonts.TableEntries(1252), "{\\f0\\fcharset0 Arial;}{\\f1\\fcharset0 Caf\xE9;}");
}

TEST(RtfFormat, ShadingByBrushStyle) {
  struct Case {
    TBrushStyle style;
    TColor color;
    const char* out;
  } cases[] = {
      {bsSolid, clWhite, ""},
      {bsClear, clRed, ""},
      {bsSolid, clRed, "\\chshdng10000\\chcfpat1"},
      {bsHorizontal, clRed, "\\chbgdkhoriz\\chcfpat1"},
      {bsVertical, clRed, "\\chbgdkvert\\chcfpat1"},
      {bsFDiagonal, clRed, "\\chbgdkbdiag\\chcfpat1"},
      {bsBDiagonal, clRed, "\\chbgdkfdiag\\chcfpat1"},
      {bsCross, clRed, "\\chbgdkcross\\chcfpat1"},
      {bsDiagCross, clBlue, "\\chbgdkdcross\\chcfpat2"},
      {bsSolid, clWindow, ""},  // a system colour that resolves to white
  };
  // One context serves every case, so red is numbered 1 at its first use and blue 2 later; white
  // and clear fills write no shading at all.
  TRtfContext ctx;
  for (const Case& c : cases) EXPECT_EQ(ShadingSpec(ctx, TBrush{c.color, c.style}), c.out) << int(c.style);
}

TEST(RtfFormat, AlignmentWords) {
  EXPECT_STREQ(AlignmentSpec(alignLeft), "\\ql");
  EXPECT_STREQ(AlignmentSpec(alignRight), "\\qr");
  EXPECT_STREQ(AlignmentSpec(alignCenter), "\\qc");
  EXPECT_STREQ(AlignmentSpec(alignJustify), "\\qj");
  // A value outside the four alignments falls back to \ql.
  EXPECT_STREQ(AlignmentSpec(9), "\\ql");
}

TEST(RtfFormat, BorderByPenStyleWithWidthInTwips) {
  struct Case {
    TPenStyle style;
    const char* out;
  } cases[] = {
      {psSolid, "\\brdrs\\brdrw30\\brdrcf1"},
      {psInsideFrame, "\\brdrs\\brdrw30\\brdrcf1"},
      {psDash, "\\brdrdash\\brdrw30\\brdrcf1"},
      {psDot, "\\brdrdot\\brdrw30\\brdrcf1"},
      {psDashDot, "\\brdrdashd\\brdrw30\\brdrcf1"},
      {psDashDotDot, "\\brdrdashdd\\brdrw30\\brdrcf1"},
      {psClear, "\\brdrw30\\brdrcf1"},
  };
  TRtfContext ctx;
  // Width 2 is written as \brdrw30, 15 twips per unit; psClear writes no style word but keeps the
  // width and colour.
  for (const Case& c : cases) EXPECT_EQ(BorderSpec(ctx, c.style, 2, clBlack), c.out) << int(c.style);
}

TEST(RtfFormat, DrawingPenUsesRgbNotTableNumbers) {
  TRtfContext ctx;
  struct Case {
    TPenStyle style;
    const char* word;
  } cases[] = {{psSolid, "\\dplinesolid"},      {psDash, "\\dplinedash"},         {psDot, "\\dplinedot"},
               {psDashDot, "\\dplinedado"},     {psDashDotDot, "\\dplinedadodo"}, {psClear, "\\dplinehollow"},
               {psInsideFrame, "\\dplinesolid"}};
  // 0x00336699 holds red in its low byte, so 0x99 gives 153, 0x66 gives 102 and 0x33 gives 51;
  // width 1 gives \dplinew15.
  for (const Case& c : cases)
    EXPECT_EQ(DrawingPenSpec(ctx, TPen{0x00336699, 1, c.style}),
              std::string(c.word) + "\\dplinecor153\\dplinecog102\\dplinecob51\\dplinew15 ");
  // Drawing pens write RGB directly, so the colour table stays empty.
  EXPECT_EQ(ctx.colors.Count(), 0u);
}

TEST(RtfFormat, DrawingFillPatternByBrushStyle) {
  const std::pair<TBrushStyle, int> cases[] = {{bsSolid, 1},     {bsClear, 0},      {bsHorizontal, 14},
                                               {bsVertical, 15}, {bsFDiagonal, 16}, {bsBDiagonal, 17},
                                               {bsCross, 18},    {bsDiagCross, 19}};
  // Only the pattern number follows the brush style; for every style, clear included, the fill
  // words keep white in front and the brush's red behind.
  for (const auto& [style, pattern] : cases)
    EXPECT_EQ(
        DrawingFillSpec(TBrush{clRed, style}),
        "\\dpfillfgcr255\\dpfillfgcg255\\dpfillfgcb255\\dpfillbgcr255\\dpfillbgcg0\\dpfillbgcb0\\dpfillpat" +
            std::to_string(pattern) + " ");
}

}  // namespace
}  // namespace duetto::rtf
