// Font and colour numbering and the tables they produce.
#include "engine/rtf/rtf_registry.h"

#include <gtest/gtest.h>

namespace duetto::rtf {
namespace {

TEST(RtfFontRegistry, NumbersByNameAndCharsetInOrderOfFirstUse) {
  TRtfFontRegistry fonts;
  EXPECT_EQ(fonts.TableEntries(1252), "");
  EXPECT_EQ(fonts.Number("Arial", 0), 0);
  EXPECT_EQ(fonts.Number("Times New Roman", 0), 1);
  EXPECT_EQ(fonts.Number("Arial", 0), 0);
  EXPECT_EQ(fonts.Number("arial", 0), 2);  // names compare case-sensitively
  EXPECT_EQ(fonts.Number("Arial", 204), 3);
  EXPECT_EQ(fonts.Number("Arial", 1), 4);
  EXPECT_EQ(fonts.Count(), 5u);
  EXPECT_EQ(fonts.TableEntries(1252),
            "{\\f0\\fcharset0 Arial;}{\\f1\\fcharset0 Times New Roman;}{\\f2\\fcharset0 arial;}"
            "{\\f3\\fcharset204 Arial;}{\\f4 Arial;}");
  // On another code page every entry carries that code page's charset.
  EXPECT_EQ(fonts.TableEntries(1251).substr(0, 42), "{\\f0\\fcharset204 Arial;}{\\f1\\fcharset204 T");
}

TEST(RtfFontRegistry, NamesAreWrittenUnescaped) {
  TRtfFontRegistry fonts;
  fonts.Number("Odd{Name}", 0);
  EXPECT_EQ(fonts.TableEntries(1252), "{\\f0\\fcharset0 Odd{Name};}");
}

TEST(RtfColorRegistry, NumbersFromOneAndWritesRgb) {
  TRtfColorRegistry colors;
  EXPECT_EQ(colors.TableEntries(), "");
  EXPECT_EQ(colors.Number(0x000000), 1);
  EXPECT_EQ(colors.Number(0xFF0000), 2);  // blue in 0x00BBGGRR
  EXPECT_EQ(colors.Number(0x000000), 1);
  EXPECT_EQ(colors.Number(0x123456), 3);
  EXPECT_EQ(colors.TableEntries(), "\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red86\\green52\\blue18;");
}

}  // namespace
}  // namespace duetto::rtf
