// Numbers, colours, strings and dates as the PDF writer puts them into the file.
#include "engine/pdf/pdf_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <locale>
#include <random>
#include <string>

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
      {612, "612.0000"},      {-1.5, "-1.5000"},    {601.02, "601.0200"},
      {850.0104, "850.0104"}, {0, "0.0000"},        {1234567.25, "1234567.2500"},
      {0.00004, "0.0000"},    {-0.00004, "0.0000"}, {-0.00006, "-0.0001"},
      {-0.0, "0.0000"},       {0.75, "0.7500"},     {1.0 / 3.0, "0.3333"},
      {2.0 / 3.0, "0.6667"},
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

// The number formatter against the standard library's correctly rounded fixed notation, on
// every value where rounding can go wrong: every exact tie (odd multiples of 1/32 are the only
// doubles halfway between two ten-thousandths), the neighbours on both sides of each rounding
// boundary, every binary fraction of a fine grid, values across the whole exponent range, and
// the limits of the fast path.
TEST(FormatPDFNumber, SameTextAsTheStandardFixedNotationEverywhere) {
  auto expected = [](double x) {
    if (!std::isfinite(x)) x = 0.0;
    if (x <= 0 && x > -0.00005) x = 0.0;
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 4);
    return std::string(buf, res.ptr);
  };
  std::size_t checked = 0, failed = 0;
  std::string got;
  auto check = [&](double x) {
    for (double v : {x, -x}) {
      got.clear();
      AppendPDFNumber(got, v);
      ++checked;
      if (got != expected(v) && ++failed <= 10)
        ADD_FAILURE() << std::hexfloat << v << std::defaultfloat << ": " << got << " != " << expected(v);
    }
  };
  // Every multiple of 1/64 up to 32768: all ties and their even and odd neighbours.
  for (std::int64_t k = 0; k <= (std::int64_t{1} << 21); ++k) check(static_cast<double>(k) / 64.0);
  // Both sides of the boundaries n + 0.5 ten-thousandths, spread over many magnitudes.
  for (std::int64_t n = 0; n < 200000; ++n) {
    for (std::int64_t scale :
         {std::int64_t{1}, std::int64_t{997}, std::int64_t{1000003}, std::int64_t{4999999999}}) {
      const double boundary = (static_cast<double>(n * scale) + 0.5) / 10000.0;
      check(std::nextafter(boundary, 0.0));
      check(boundary);
      check(std::nextafter(boundary, 1e300));
    }
  }
  // Random doubles over the whole range of exponents that matter, and beyond the fast path.
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 400000; ++i) {
    const std::uint64_t mantissa = random() & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t exponent = 1023 - 60 + random() % 120;  // 2^-60 .. 2^60
    check(std::bit_cast<double>((exponent << 52) | mantissa));
  }
  for (double v : {0.0, 5e-324, 2.2250738585072014e-308, 0.00005, 0.00015, 1e-5, 0.99995, 9.99995,
                   999999999999999.9, 1e15, std::nextafter(1e15, 0.0), 1e15 + 2, 9007199254740993.0, 1e300,
                   std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    check(v);
  EXPECT_EQ(failed, 0u) << "of " << checked;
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

// Every byte value at every position of texts longer and shorter than the eight bytes looked
// at together, against a byte-by-byte reading of the rule.
TEST(EscapePDFString, EveryByteAtEveryPositionAgreesWithAPlainReading) {
  auto plain = [](const std::string& in) {
    std::string out;
    for (char c : in) {
      switch (c) {
        case '(':
          out += "\\(";
          break;
        case ')':
          out += "\\)";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        default:
          out += c;
      }
    }
    return out;
  };
  for (std::size_t length : {1u, 7u, 8u, 9u, 17u}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string in(length, 'a');
        in[at] = static_cast<char>(byte);
        if (at + 1 < length) in[at + 1] = static_cast<char>(255 - byte);  // a neighbour that varies too
        ASSERT_EQ(EscapePDFString(in), plain(in)) << length << " " << at << " " << byte;
      }
    }
  }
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
      {-60, "+01'00'"},
      {300, "-05'00'"},
      {-330, "+05'30'"},
      {0, "+00'00'"},
      {330, "-05'30'"},
      {-765, "+12'45'"},
      {30, "-00'30'"},  // under an hour west of UTC: the sign stays on
                        // the hours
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
