// Numbers, colours, strings and dates as the PDF writer puts them into the file.
#include "engine/pdf/pdf_text.h"

#include <cstdio>
#include <limits>
#include <locale>

#include <gtest/gtest.h>

namespace duetto::pdf {
namespace {

// A numpunct facet that uses "," for decimals and "." for thousands, as many user locales do.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(FormatPDFNumber, FourDecimalsPointAndNoGroupingWhateverTheLocale) {
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {612, "612.0000"},         {-1.5, "-1.5000"},     {601.02, "601.0200"},
        {850.0104, "850.0104"},    {0, "0.0000"},         {1234567.25, "1234567.2500"},
        {0.00004, "0.0000"},       {-0.00004, "0.0000"},  {-0.00006, "-0.0001"},
        {-0.0, "0.0000"},
        {0.75, "0.7500"},          {1.0 / 3.0, "0.3333"}, {2.0 / 3.0, "0.6667"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatPDFNumber(c.value), c.text) << c.value;
    std::locale::global(saved);
}

// Coordinates far outside any page still come out whole, as every digit of the value.
TEST(FormatPDFNumber, HugeValuesAreWrittenInFull) {
    for (double v : {1e60, -1e100, std::numeric_limits<double>::max()}) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.4f", v);
        EXPECT_EQ(FormatPDFNumber(v), expected);
    }
}

TEST(RGBToPDF, ComponentsInRedGreenBlueOrder) {
    EXPECT_EQ(RGBToPDF(0xFFFFFF), "1.0000 1.0000 1.0000");
    EXPECT_EQ(RGBToPDF(0x0000FF), "1.0000 0.0000 0.0000");  // 0x00BBGGRR: red in the low byte
    EXPECT_EQ(RGBToPDF(0x000000), "0.0000 0.0000 0.0000");
    EXPECT_EQ(RGBToPDF(0x804020), "0.1255 0.2510 0.5020");
}

TEST(EscapePDFString, EscapesDelimitersBackslashAndControlBytes) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"Hello (world)", "Hello \\(world\\)"},
        {"C:\\Docs", "C:\\\\Docs"},
        {"a\rb\nc\td", "a\\rb\\nc\\td"},
        {std::string("\b\f", 2), "\\b\\f"},
        {std::string("\xE9\x80\x01", 3), std::string("\xE9\x80\x01", 3)},  // other bytes unchanged
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapePDFString(c.in), c.out);
}

TEST(HexEncode, TwoUppercaseDigitsPerByte) {
    EXPECT_EQ(HexEncode("D:"), "443A");
    EXPECT_EQ(HexEncode(std::string("\x00\xFF\x0a", 3)), "00FF0A");
    EXPECT_EQ(HexEncode(""), "");
}

TEST(UnicodeHexString, ByteOrderMarkThenUtf16CodeUnits) {
    EXPECT_EQ(UnicodeHexString(u""), "FEFF");
    EXPECT_EQ(UnicodeHexString(u"A\u00E9"), "FEFF004100E9");
    EXPECT_EQ(UnicodeHexString(u"\U0001F600"), "FEFFD83DDE00");
}

TEST(FormatZonePart, SignHoursAndMinutesFromTheBias) {
    const struct {
        int bias;
        const char* text;
    } cases[] = {
        {-60, "+01'00'"}, {300, "-05'00'"}, {-330, "+05'30'"}, {0, "+00'00'"},
        {330, "-05'30'"}, {-765, "+12'45'"},
        {30, "-00'30'"},   // under an hour west of UTC: the sign stays on the hours
        {-30, "+00'30'"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatZonePart(c.bias), c.text) << c.bias;
}

TEST(FormatCreationDate, DateTimeAndZone) {
    engine::TLocalDateTime when{2024, 3, 15, 14, 30, 0, 0, 5, -60};
    EXPECT_EQ(FormatCreationDate(when), "D:20240315143000+01'00'");
    when.BiasMinutes = 300;
    EXPECT_EQ(FormatCreationDate(when), "D:20240315143000-05'00'");
    when = {1999, 12, 31, 23, 59, 59, 0, 5, -330};
    EXPECT_EQ(FormatCreationDate(when), "D:19991231235959+05'30'");
}

}  // namespace
}  // namespace duetto::pdf
