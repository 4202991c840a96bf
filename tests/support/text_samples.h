// Texts in many scripts that every layer must keep exactly: the data files, the enciphered
// user details and both agenda writers. Each sample says how it is stored: the Windows-1252
// ones as their single bytes (exactly the bytes earlier versions wrote), the others as the
// UTF-8 byte-order mark and UTF-8. `enciphered` is the stored form of the sample as a user
// detail under the default settings passphrase, computed by the independent implementation
// in tools/cipher-check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace duetto::test {

struct TextSample {
  std::string_view name;
  std::string utf8;    // the text as typed
  bool windows1252;    // stored as Windows-1252 bytes (else mark + UTF-8)
  std::string cp1252;  // those bytes, for the Windows-1252 samples
  std::string_view enciphered;

  // The bytes a data file holding exactly this text contains.
  std::string storedBytes() const { return windows1252 ? cp1252 : "\xEF\xBB\xBF" + utf8; }
};

inline const std::vector<TextSample>& textSamples() {
  static const std::vector<TextSample> samples{
      {"Polish", "Łukasz Żółć: zażółć gęślą jaźń", false, "",
       "2CLEg2y4DUdE41uDVg7V47Vd/HzNtwfji1rIg28J4QZQXeKDdqGioxfzGoNXCOIh"},
      {"Czech", "Příliš žluťoučký kůň úpěl ďábelské ódy", false, "",
       "2CLEFihUpYtb8L7nzQjYSkJc3imYCetN9CRbLShio64XWsE2KVYKBvMWuOePqApVXFrSZi5+Al83mXtG7c1mJg=="},
      {"Turkish", "Işık İstanbul'da: ğüşöç ĞÜŞÖÇ ı", false, "",
       "2CLEDyhSopdcub/2nrkHSFXsF2GJrFwG8wa4+ihSpZD0PluCcw7646la7YVq7aKXN5l7Ru3NZiY="},
      {"Greek", "Αλέξανδρος: καλημέρα σας", false, "",
       "2CLEiHwD3eiaV8WIXAPb6INW+ohSAuQcF1fBiFwD3eiAV8eIQALn6Ia5tMUjfKmkN5l7Ru3NZiY="},
      {"Russian", "Дмитрий: съешь же ещё этих булок", false, "",
       "2CLElnkd2vaPSPmXbR3e9o6jW5dsHOz2gkjzl2HttpDnLFuWWBzv96a5qss8T7ae5hxbllwc5faMScWWV81mIw=="},
      {"Ukrainian", "Ґанна: їжак і єнот, Є Ї І", false, "",
       "2CLElH0d1vaKScaWXfdG96BJzZZdHdwG5g9bl3kd2/aJSPlqzR3iBuceW5ZrzWYj"},
      {"Chinese", "王小明：会议议程", false, "", "2CLEoWNGg5a4f+PIAnH8wosDk+hDJciI0DHwRu3NZiU="},
      {"Japanese", "山田太郎、ありがとうございます。カタカナ", false, "",
       "2CLEo1x8gbKHfN/sBE7oxbcYmMdvLuSs1Bj3pWxlhaexevrSDkzwxbYdmMdTLue/1Bn5pW9mhaSIevntDk7sIQ=="},
      {"Korean", "김민준: 회의 안건", false, "", "2CLErFRNjYmLdd/G1+2LvLt15t7NIfOu3SjPRu3NZiU="},
      {"Emoji", "Great quarter \U0001F389 done", false, "", "2CLEAZ+oB1IX6A4nn7kDVBdp5Mhk7QJJWfx7Ru3NZiQ="},
      {"Arabic", "مرحبا", false, "", "2CLEn2gV1/6aQdOeSs1mIw=="},
      {"Windows1252", "Café € 5 – “quoted” ‘so’ … naïve Œuvre ™", true,
       "Caf\xE9 \x80 5 \x96 \x93quoted\x94 \x91so\x92 \x85 na\xEFve \x8C"
       "uvre \x99",
       "dPgdr81NRhMXD1vVnLgJUlL972Z8vgm0FxxbKIwiEEMXFQ4wn6hGvzeZe0btzWYm"},
      // Every byte 0x80 to 0x9F, the five that Windows-1252 leaves undefined included.
      {"HighBytes", "0x80-0x9F: €\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ", true,
       "0x80-0x9F: \x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
       "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F",
       "B+FDdsD9Hh9xo1vGbE/lorIf/M5kR+2quhf01nxf9bKiD+zedFf9uqoH5EbtzWYl"},
  };
  return samples;
}

}  // namespace duetto::test
