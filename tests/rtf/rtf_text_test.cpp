// Escaping, the two text encodings and twips rounding.
#include "engine/rtf/rtf_text.h"

#include <gtest/gtest.h>

namespace duetto::rtf {
namespace {

// Backslash and braces are escaped; a tab becomes four unbreakable blanks and another control
// byte but CR and LF one, as the engine measured them. Nothing else is touched.
TEST(RtfText, EscapeTouchesBackslashBracesAndControlBytes) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a\\b", "a\\\\b"},
      {"{x}", "\\{x\\}"},
      {"\\{}", "\\\\\\{\\}"},
      {"caf\xE9 \x80", "caf\xE9 \x80"},  // high bytes stay raw
      {"\r\n\t", "\r\n\\~\\~\\~\\~"},
      {"a\x01"
       "b\x0B\x0C\x1B",
       "a\\~b\\~\\~\\~"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeRtfText(c.in), c.out) << c.in;
}

TEST(RtfText, AnsiFormConvertsToCodePageThenEscapes) {
  EXPECT_EQ(EncodeRtfAnsi(u"C:\\x {\u00E9}"), "C:\\\\x \\{\xE9\\}");
  EXPECT_EQ(EncodeRtfAnsi(u"\u20AC \u0101"), "\x80 \\u257?");  // euro is in 1252, a-macron is not
  // Above U+7FFF the code unit is negative; a character beyond U+FFFF is its surrogate pair.
  EXPECT_EQ(EncodeRtfAnsi(u"\u738B{\U0001F389}"), "\\u29579?\\{\\u-10180?\\u-8311?\\}");
}

TEST(RtfText, UnicodeFormEscapesCodeUnitsAbove256) {
  struct Case {
    std::u16string_view in;
    std::string_view out;
  } cases[] = {
      {u"abc", "abc"},
      {u"\u00E9{", "\xE9\\{"},      // 233: ANSI byte
      {u"\u0100", "?"},             // 256 itself: ANSI form, not in 1252
      {u"\u0101", "\\u257\\'3F"},   // no one-byte fallback
      {u"\u20AC", "\\u8364\\'80"},  // fallback is the 1252 byte
      {u"\u041F\\", "\\u1055\\'3F\\\\"},
      {u"\uFFFD", "\\u65533\\'3F"},                   // unsigned decimal
      {u"\U0001F600", "\\u55357\\'3F\\u56832\\'3F"},  // each surrogate half on its own
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeRtfUnicode(c.in), c.out);
}

TEST(RtfText, FormFollowsCharset) {
  EXPECT_TRUE(UsesAnsiForm(0));
  EXPECT_TRUE(UsesAnsiForm(1));
  EXPECT_FALSE(UsesAnsiForm(1, 1250));
  EXPECT_FALSE(UsesAnsiForm(204));
  EXPECT_EQ(EncodeRtfText(u"\u041F", 0), "\\u1055?");
  EXPECT_EQ(EncodeRtfText(u"\u041F", 204), "\\u1055\\'3F");
}

TEST(RtfText, RoundsHalvesToEven) {
  struct Case {
    double in;
    std::int64_t out;
  } cases[] = {
      {0.0, 0},  {0.5, 0},  {1.5, 2},   {2.5, 2},   {3.5, 4},    {0.49, 0},
      {0.51, 1}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {-0.51, -1}, {1e9 + 0.5, 1000000000},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
  // 96 pixels per inch: 15 twips per pixel, so 1/30 pixel is half a twip.
  EXPECT_EQ(PixelsToTwips(1.0 / 30.0, 15.0), 0);
  EXPECT_EQ(PixelsToTwips(0.1, 15.0), 2);  // 1.5 twips
  EXPECT_EQ(PixelsToTwips(793.0, 15.0), 11895);
}

TEST(RtfText, CharsetOfCodePage) {
  EXPECT_EQ(CharsetForCodePage(1252), 0);
  EXPECT_EQ(CharsetForCodePage(1251), 204);
  EXPECT_EQ(CharsetForCodePage(932), 128);
  EXPECT_EQ(CharsetForCodePage(1200), 0);
  EXPECT_EQ(CharsetForCodePage(437), 0);
}

TEST(RtfText, IntegersInPlainDecimal) {
  EXPECT_EQ(IntText(0), "0");
  EXPECT_EQ(IntText(-1440), "-1440");
  EXPECT_EQ(IntText(1234567), "1234567");  // no grouping, whatever the locale
}

}  // namespace
}  // namespace duetto::rtf
