#include "codec/cp1252.h"

#include <gtest/gtest.h>

#include <random>

namespace duetto::codec {
namespace {

TEST(Cp1252, EveryByteSurvivesARoundTripThroughUtf16AndUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  bool lossy = true;
  EXPECT_EQ(encodeCp1252(decodeCp1252(all), &lossy), all);
  EXPECT_FALSE(lossy);
  EXPECT_EQ(encodeCp1252FromUtf8(decodeCp1252ToUtf8(all), &lossy), all);
  EXPECT_FALSE(lossy);
}

TEST(Cp1252, MapsTheHighControlRangeAsWindowsDoes) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  };
  const Case cases[] = {
      {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8A, u'\u0160'}, {0x93, u'\u201C'},
      {0x96, u'\u2013'}, {0x9F, u'\u0178'}, {0xE9, u'\u00E9'}, {0x41, u'A'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp1252ToUnicode(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(unicodeToCp1252(c.unicode), c.byte) << int(c.byte);
  }
}

TEST(Cp1252, UnrepresentableCharactersBecomeOneQuestionMarkEach) {
  struct Case {
    std::string utf8;
    std::string expected;
    bool lossy;
  };
  const Case cases[] = {
      {"caf\xC3\xA9", "caf\xE9", false},   {"\xE2\x82\xAC 5", "\x80 5", false},
      {"\xCE\xA9mega", "?mega", true},      // Greek capital omega
      {"a\xF0\x9F\x98\x80z", "a?z", true},  // emoji: one character, one '?'
      {"bad\xFF", "bad?", true},            // invalid UTF-8 byte
      {"cut\xE2\x82", "cut??", true},       // truncated sequence
  };
  for (const auto& c : cases) {
    bool lossy = !c.lossy;
    EXPECT_EQ(encodeCp1252FromUtf8(c.utf8, &lossy), c.expected) << c.utf8;
    EXPECT_EQ(lossy, c.lossy) << c.utf8;
    lossy = !c.lossy;
    EXPECT_EQ(encodeCp1252(utf8ToUtf16(c.utf8), &lossy), c.expected) << c.utf8;
    EXPECT_EQ(lossy, c.lossy) << c.utf8;
  }
  // UTF-16 that no UTF-8 can carry: lone surrogates, each one '?', between plain text.
  bool lossy = false;
  EXPECT_EQ(encodeCp1252(std::u16string{u'a', char16_t(0xDC00), u'\u00E9', char16_t(0xD800)}, &lossy),
            "a?\xE9?");
  EXPECT_TRUE(lossy);
}

TEST(Cp1252, Utf16RoundTripKeepsSurrogatePairsAndReplacesLoneSurrogates) {
  const std::string emoji = "x\xF0\x9F\x98\x80y";
  EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(emoji)), emoji);
  EXPECT_EQ(utf8ToUtf16(emoji).size(), 4u);
  const std::u16string lone = {u'a', char16_t(0xD800), u'b'};
  EXPECT_EQ(utf16ToUtf8(lone),
            "a\xEF\xBF\xBD"
            "b");
}

// ASCII runs are copied apart from the other characters: runs of every length at the start,
// between and at the end, around two-, three- and four-byte characters and broken bytes.
TEST(Cp1252, AsciiRunsAroundOtherCharactersConvertAsEachCharacterDoes) {
  struct Piece {
    std::string utf8;
    std::u16string utf16;
    std::string backToUtf8;
  };
  const Piece others[] = {
      {"\xC3\xA9", u"\u00E9", "\xC3\xA9"},
      {"\xE2\x82\xAC", u"\u20AC", "\xE2\x82\xAC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"\xFF", u"\uFFFD", "\xEF\xBF\xBD"},
      {"\xE2\x82", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (std::size_t run = 0; run <= 9; ++run) {
    const std::string ascii = std::string("abcdefghi").substr(0, run);
    const std::u16string ascii16(ascii.begin(), ascii.end());
    for (const Piece& other : others) {
      const std::string utf8 = ascii + other.utf8 + ascii + other.utf8 + ascii;
      const std::u16string utf16 = ascii16 + other.utf16 + ascii16 + other.utf16 + ascii16;
      EXPECT_EQ(utf8ToUtf16(utf8), utf16) << run;
      EXPECT_EQ(utf16ToUtf8(utf16), ascii + other.backToUtf8 + ascii + other.backToUtf8 + ascii) << run;
    }
    // Windows-1252 bytes: ASCII stays one byte, 0x80 (the euro) and 0xE9 become two or three.
    const std::string bytes = ascii + "\x80" + ascii + "\xE9" + ascii;
    EXPECT_EQ(decodeCp1252ToUtf8(bytes), ascii + "\xE2\x82\xAC" + ascii + "\xC3\xA9" + ascii) << run;
  }
}

// Random texts built from the pieces that matter to the conversions: ASCII runs long and
// short, line breaks, NUL, every high byte alone, well-formed sequences of each length, and the
// malformed kinds (cut off, overlong, surrogate, above U+10FFFF, stray continuation bytes). The
// conversions that copy ASCII in blocks and runs must agree with each other and with the plain
// character-by-character ones.
TEST(Cp1252, FastConversionsMatchThePlainOnesOnRandomText) {
  const std::string pieces[] = {
      "a",
      "plain words ",
      std::string(40, 'x'),
      "\r",
      "\n",
      "\r\n",
      std::string(1, '\0'),
      "\xC3\xA9",
      "\xE2\x82\xAC",
      "\xF0\x9F\x98\x80",
      "\xEF\xBF\xBD",
      "\xEF\xBB\xBF",
      "\xE2\x82",
      "\xF0\x9F\x98",
      "\xC0\x80",
      "\xE0\x80\xAF",
      "\xED\xA0\x80",
      "\xF4\x90\x80\x80",
      "\x80",
      "\xBF",
      "\xF8\x88\x80\x80\x80",
      "\xFF",
  };
  // And code units, with lone surrogates and characters just outside Windows-1252.
  const std::u16string units[] = {u"a",
                                  u"plain words ",
                                  std::u16string(40, u'x'),
                                  u"\r\n",
                                  std::u16string(1, u'\0'),
                                  u"\u00E9",
                                  u"\u20AC",
                                  u"\u0080",
                                  u"\u0100",
                                  u"\uFFFD",
                                  u"\U0001F600",
                                  std::u16string(1, char16_t(0xD800)),
                                  std::u16string(1, char16_t(0xDC00)),
                                  std::u16string(1, char16_t(0xFF7F))};
  std::mt19937 random(16);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) + 7);
  std::uniform_int_distribution<std::size_t> pickUnit(0, std::size(units) - 1);
  std::uniform_int_distribution<int> length(0, 30);
  std::uniform_int_distribution<int> highByte(0x80, 0xFF);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    std::u16string text;
    for (int n = length(random); n > 0; --n) {
      const std::size_t k = pick(random);
      bytes += k < std::size(pieces) ? pieces[k] : std::string(1, static_cast<char>(highByte(random)));
      text += units[pickUnit(random)];
    }
    const std::string shown = testing::PrintToString(bytes);
    ASSERT_EQ(repairUtf8(bytes), utf16ToUtf8(utf8ToUtf16(bytes))) << shown;
    ASSERT_EQ(decodeCp1252ToUtf8(bytes), utf16ToUtf8(decodeCp1252(bytes))) << shown;
    const std::u16string decoded = decodeCp1252(bytes);
    ASSERT_EQ(decoded.size(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      ASSERT_EQ(decoded[i], cp1252ToUnicode(static_cast<unsigned char>(bytes[i]))) << shown << i;
    }
    bool lossy = false;
    bool plainLossy = false;
    ASSERT_EQ(encodeCp1252(text, &lossy), encodeCp1252FromUtf8(utf16ToUtf8(text), &plainLossy))
        << testing::PrintToString(utf16ToUtf8(text));
    ASSERT_EQ(lossy, plainLossy);
  }
}

}  // namespace
}  // namespace duetto::codec
