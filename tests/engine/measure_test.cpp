// Font measurement through fontconfig and FreeType with the installed fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/text_measure.h"

namespace duetto::engine {
namespace {

// The control check reads four code units at a time: one control at every position of texts
// around the group size, beside neighbours just above the blank and with the top bit set.
TEST(BlankedControls, FoundAtEveryPositionAndOnlyThere) {
  const std::u16string fillers[] = {u"a", u" ", u"\u8000", u"\uFFFF", u"!", u"\r", u"\n", u"\u0120"};
  for (std::size_t length = 0; length <= 11; ++length) {
    for (const std::u16string& filler : fillers) {
      std::u16string text;
      for (std::size_t k = 0; k < length; ++k) text += filler;
      EXPECT_FALSE(HasBlankedControls(text)) << length;
      for (std::size_t at = 0; at < length; ++at) {
        for (const char16_t control : {u'\t', u'\0', u'\x1F', u'\x0B', u'\x0E'}) {
          std::u16string marked = text;
          marked[at] = control;
          EXPECT_TRUE(HasBlankedControls(marked)) << length << " at " << at << " " << int(control);
        }
      }
    }
  }
  EXPECT_FALSE(HasBlankedControls(u"line\r\nnext\r\n"));
  EXPECT_TRUE(HasBlankedControls(u"line\r\nne\txt"));
}

TEST(FontLookup, ArialResolvesToAMetricCompatibleFace) {
  const auto match = FindFontFile("Arial", false, false);
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->Family, "Liberation Sans");
  const auto bold = FindFontFile("Arial", true, false);
  ASSERT_TRUE(bold.has_value());
  EXPECT_NE(bold->Path, match->Path);
}

TEST(FreeTypeMeasurer, EmSizesAndWholePixelMetrics) {
  TFreeTypeTextMeasurer measurer;
  struct Row {
    int points;
    int em;
  };
  for (const Row& r : {Row{8, 11}, Row{10, 13}, Row{12, 16}}) {
    TFont font;
    font.Size = r.points;
    const auto metrics = measurer.Metrics(font, 96);
    EXPECT_EQ(metrics.EmPixels, r.em) << r.points;
    // Liberation Sans carries Arial's Windows ascent and descent (1854 and 434 per 2048).
    EXPECT_EQ(metrics.Ascent, (1854 * r.em + 2047) / 2048) << r.points;
    EXPECT_EQ(metrics.Descent, (434 * r.em + 2047) / 2048) << r.points;
    EXPECT_EQ(measurer.TextExtent(u"W", font, 96).cy, metrics.Height());
  }
}

TEST(FreeTypeMeasurer, WidthIsTheSumOfWholePixelAdvances) {
  TFreeTypeTextMeasurer measurer;
  TFont font;
  const std::u16string text = u"Quarterly review: goals, résumé";
  int sum = 0;
  for (char16_t c : text) sum += measurer.CharAdvance(c, font, 96);
  EXPECT_EQ(measurer.TextExtent(text, font, 96).cx, sum);
  EXPECT_EQ(measurer.TextExtent(u"", font, 96), (TSize{0, 0}));
  TFont bold = font;
  bold.Style.Bold = true;
  EXPECT_GT(measurer.TextExtent(u"mmmm", bold, 96).cx, 0);
  EXPECT_EQ(measurer.CharAdvance(u' ', font, 96) * 4, measurer.TextExtent(u"    ", font, 96).cx);
  // Twice the resolution, (about) twice the width.
  EXPECT_NEAR(measurer.TextExtent(text, font, 192).cx, 2.0 * sum, 0.1 * sum);
}

// Per-character advances add up to the whole text's width, also into a vector reused from a
// longer text, for pairs of surrogates (the second half 0) and for a lone half, measured alike
// the first and the second time (it is not kept in the table of known advances).
TEST(FreeTypeMeasurer, CharAdvancesSumToTheTextWidth) {
  TFreeTypeTextMeasurer measurer;
  TFont font;
  std::vector<int> advances(40, 999);
  const std::u16string texts[] = {
      u"Plain words, then a pair \U0001F600 and more",
      std::u16string{u'a', char16_t(0xD83D), char16_t(0xDE00), u'b'},
      std::u16string{u'x', char16_t(0xD800), u'y', char16_t(0xDC00)},
      std::u16string{u'x', char16_t(0xD800), u'y', char16_t(0xDC00)},
  };
  for (const std::u16string& text : texts) {
    measurer.CharAdvances(text, font, 96, advances);
    ASSERT_EQ(advances.size(), text.size());
    int sum = 0;
    for (int a : advances) sum += a;
    EXPECT_EQ(sum, measurer.TextExtent(text, font, 96).cx);
  }
}

// The measurer itself measures controls as the blanks shown in their place: a tab as four,
// every other blanked control as one, CR and LF as themselves; a control first met in the
// fast table loop or in the per-character advances measures the same, the second time too.
TEST(FreeTypeMeasurer, ControlsMeasureAsTheBlanksShownForThem) {
  TFreeTypeTextMeasurer measurer;
  TFont font;
  ASSERT_TRUE(measurer.MeasuresControlsAsBlanks());
  const int blank = measurer.CharAdvance(u' ', font, 96);
  ASSERT_GT(blank, 0);
  const std::u16string withControls{u'a', u'\t', u'b', char16_t(1), u'c', char16_t(0), u'd', char16_t(31)};
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(measurer.TextExtent(withControls, font, 96).cx,
              measurer.TextExtent(BlankControls(withControls), font, 96).cx);
    std::vector<int> advances;
    measurer.CharAdvances(withControls, font, 96, advances);
    EXPECT_EQ(advances[1], 4 * blank);
    EXPECT_EQ(advances[3], blank);
    EXPECT_EQ(advances[5], blank);
    EXPECT_EQ(advances[7], blank);
  }
  EXPECT_EQ(measurer.TextExtent(u"a\r\nb", font, 96).cx,
            measurer.CharAdvance(u'a', font, 96) + measurer.CharAdvance(u'\r', font, 96) +
                measurer.CharAdvance(u'\n', font, 96) + measurer.CharAdvance(u'b', font, 96));
}

// The measurer takes each glyph's advance without running the font's hinting programs. That
// gives the hinted advance only because FreeType's TrueType hinting leaves horizontal advances
// alone: checked here against a hinted load for the faces the agenda uses, at the sizes of
// its fonts and around them, for every character of the code page's range and beyond.
TEST(FreeTypeMeasurer, AdvancesAreTheHintedAdvances) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  TFreeTypeTextMeasurer measurer;
  for (const bool bold : {false, true}) {
    const auto file = FindFontFile("Arial", bold, false);
    ASSERT_TRUE(file);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, file->Path.c_str(), file->FaceIndex, &face), 0);
    TFont font;
    font.Style.Bold = bold;
    for (int points = 6; points <= 36; points += 2) {
      const int em = static_cast<int>(std::lround(points * 96 / 72.0));
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
      font.Size = points;
      for (char32_t c = 0x21; c < 0x250; ++c) {
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) continue;
        const long hinted = (face->glyph->advance.x + 32) >> 6;
        ASSERT_EQ(measurer.CharAdvance(static_cast<char16_t>(c), font, 96), hinted)
            << file->Path << " " << points << " pt U+" << std::hex << static_cast<unsigned>(c);
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

// A font file FreeType cannot open fails every measurement the same way, the second as well as
// the first, and a good font pinned afterwards measures again.
TEST(FreeTypeMeasurer, UnreadableFontFileFailsEveryTime) {
  const auto notAFont =
      std::filesystem::temp_directory_path() / ("duetto-not-a-font-" + std::to_string(::getpid()) + ".ttf");
  std::ofstream(notAFont) << "not a font";
  TFreeTypeTextMeasurer measurer;
  measurer.PinFontFile(notAFont.string());
  TFont font;
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW(measurer.TextExtent(u"W", font, 96), std::runtime_error) << attempt;
  }
  const auto arial = FindFontFile("Arial", false, false);
  ASSERT_TRUE(arial.has_value());
  measurer.PinFontFile(arial->Path);
  EXPECT_GT(measurer.TextExtent(u"W", font, 96).cx, 0);
  std::filesystem::remove(notAFont);
}

}  // namespace
}  // namespace duetto::engine
