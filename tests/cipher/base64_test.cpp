// Base64 of the stored form: plain encoding, and the lenient decoding older settings files
// were read with.
#include "cipher/base64.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace duetto::cipher {
namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (const int v : values) s += static_cast<char>(v);
  return s;
}

struct Pair {
  std::string bytes;
  std::string text;
};

TEST(Base64, EncodesAndDecodesStandardVectors) {
  const Pair cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {bytes({0x00, 0xFF, 0xFE, 0x80, 0x7F}), "AP/+gH8="},
      {bytes({0xFB, 0xEF, 0xBE}), "++++"},
      {bytes({0xFF, 0xFF, 0xFF}), "////"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(c.bytes), c.text);
    EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
  }
}

TEST(Base64, LongInputIsOneUnbrokenText) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i);
  const std::string text = Base64Encode(bytes);
  EXPECT_EQ(text.size(), 400u);
  EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
            std::string::npos);
  EXPECT_EQ(Base64Decode(text), bytes);
}

TEST(Base64, CharactersInRangeButOutsideTheAlphabetDecodeAs127) {
  // 127 enters the formulas unchanged and every result is cut to 8 bits.
  const Pair cases[] = {
      {bytes({0xFF, 0xFF, 0xFF}), "::::"},
      {bytes({0xFF, 0xFF, 0xFF}), "@[]_"},
      {bytes({0xFC, 0x00, 0x00}), "=AAA"},  // "=" first is the value 127, not padding
      {bytes({0x07, 0xF0, 0x00}), "A=AA"},  // "=" second likewise
      {bytes({0x00, 0x1F, 0xFF}), "AA``"},
      {bytes({0x00}), "AA=A"},  // "=" third: one byte, the fourth is not looked at
      {bytes({0x00}), "AA=:"},
      {bytes({0x00, 0x00}), "AAA="},
      {bytes({0x00, 0x00, 0x00, 0x00}), "AA==AAAA"},  // padding in mid-text ends only its group
  };
  for (const auto& c : cases) EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
}

TEST(Base64, CharactersOutsidePlusToZAreRejected) {
  const std::string cases[] = {
      "AAA ",       "AA\r\nAA==", "AAAA\n", "*AAA", "AAA{", "AAA~", std::string("AA\0A", 4),
      "AA\xC3\xA9", "AAAA\x7F",
  };
  for (const auto& text : cases) {
    try {
      Base64Decode(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const Base64Error& e) {
      EXPECT_STREQ(e.what(), "Invalid Base64 Character");
    }
  }
}

TEST(Base64, TrailingIncompleteGroupIsIgnored) {
  const Pair cases[] = {
      {"foo", "Zm9vY"}, {"foo", "Zm9vYm"}, {"foo", "Zm9vYmE"}, {"", "Q"}, {"", "+/z"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace duetto::cipher
