#include "codec/stored_text.h"

#include <gtest/gtest.h>

#include "codec/cp1252.h"
#include "tests/support/text_samples.h"

namespace duetto::codec {
namespace {

TEST(StoredText, EverySampleIsStoredInItsFormAndReadBackExactly) {
  for (const test::TextSample& sample : test::textSamples()) {
    SCOPED_TRACE(sample.name);
    const std::string stored = encodeStoredText(sample.utf8);
    EXPECT_EQ(stored, sample.storedBytes());
    EXPECT_EQ(decodeStoredText(stored), sample.utf8);
    EXPECT_EQ(decodeStoredTextToUtf16(stored), utf8ToUtf16(sample.utf8));
  }
}

TEST(StoredText, Windows1252TextKeepsTheBytesEarlierVersionsWrote) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  const std::string text = decodeCp1252ToUtf8(everyByte);
  EXPECT_EQ(encodeStoredText(text), everyByte);
  EXPECT_EQ(decodeStoredText(everyByte), text);
  EXPECT_EQ(encodeStoredText(""), "");
  EXPECT_EQ(decodeStoredText(""), "");
}

// Text whose Windows-1252 bytes would begin with the mark ("ï»¿") must not be read back as
// UTF-8, so it is stored as UTF-8 itself; a text that starts with U+FEFF keeps it.
TEST(StoredText, TextThatLooksLikeTheMarkIsStoredAsUtf8) {
  struct Case {
    std::string utf8;
    std::string stored;
  };
  const Case cases[] = {
      {"\xC3\xAF\xC2\xBB\xC2\xBFtext", "\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBFtext"},
      {"x\xC3\xAF\xC2\xBB\xC2\xBF", "x\xEF\xBB\xBF"},  // not at the start: Windows-1252
      {"\xEF\xBB\xBFword", "\xEF\xBB\xBF\xEF\xBB\xBFword"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encodeStoredText(c.utf8), c.stored) << c.utf8;
    EXPECT_EQ(decodeStoredText(c.stored), c.utf8) << c.utf8;
  }
}

TEST(StoredText, MalformedUtf8BecomesReplacementCharacters) {
  // A hand-edited file: the mark, then bytes that are not UTF-8.
  EXPECT_EQ(decodeStoredText("\xEF\xBB\xBF"
                             "a\xFF"
                             "b\xE2\x82"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(decodeStoredTextToUtf16("\xEF\xBB\xBF"
                                    "a\xFF"),
            u"a\uFFFD");
  // Malformed input to be stored is not Windows-1252 text: it is written as valid UTF-8.
  EXPECT_EQ(encodeStoredText("bad\xFF"),
            "\xEF\xBB\xBF"
            "bad\xEF\xBF\xBD");
  // A mark on its own is an empty UTF-8 text.
  EXPECT_EQ(decodeStoredText("\xEF\xBB\xBF"), "");
}

}  // namespace
}  // namespace duetto::codec
