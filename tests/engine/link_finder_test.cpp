// The link finder, as one table: text, start position, expected token and position.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codec/cp1252.h"
#include "engine/link_finder.h"

namespace duetto::engine {
namespace {

// FindNextLink takes a 1-based position in and out. On a hit the position becomes the 1-based
// start of the token; on a miss it is left as given.
TEST(LinkFinder, Cases) {
  struct Row {
    const char16_t* text;
    int start;
    const char16_t* token;
    int position;
  };
  const Row rows[] = {
      {u"no markers here", 0, u"", 0},
      {u"no markers here", 5, u"", 5},  // p unchanged
      {u"see www.velmora.example today", 0, u"www.velmora.example", 5},
      {u"mail ann.lee_2@velmora.example or www.velmora.example", 0, u"ann.lee_2@velmora.example", 6},
      {u"go http://www.velmora.example/x", 0, u"http://www.velmora.example/x", 4},  // http:// lies first
      {u"(www.a.example), next", 0, u"www.a.example", 2},
      {u"www.a.example, next", 0, u"www.a.example", 1},
      {u"www.a.example/q?x=1%20y&z=2 more", 0, u"www.a.example/q?x=1%20y&z=2", 1},
      {u"FTP://Files.Example/a.zip", 0, u"FTP://Files.Example/a.zip", 1},  // case kept in the token
      {u"open C:\\Users\\ann\\notes.txt now", 0, u"C:\\Users\\ann\\notes.txt", 6},
      {u"open C:\\Users\\ann\\notes now", 0, u"", 0},  // no "." in the last part
      {u"C:\\a\\b.txt", 0, u"C:\\a\\b.txt", 1},
      {u"user@localhost then www.x.example", 0, u"user@localhost", 1},  // a "." follows somewhere
      {u"user@localhost", 0, u"", 0},                                   // no "." after the "@"
      {u"a www.one.example b www.two.example", 3, u"www.one.example", 3},
      {u"a www.one.example b www.two.example", 18, u"www.two.example", 21},
      {u"a www.one.example", 99, u"", 99},
  };
  for (const Row& r : rows) {
    int position = r.start;
    const std::u16string token = FindNextLink(r.text, position);
    EXPECT_EQ(token, r.token) << codec::utf16ToUtf8(r.text) << " from " << r.start;
    EXPECT_EQ(position, r.position) << codec::utf16ToUtf8(r.text) << " from " << r.start;
  }
}

TEST(LinkFinder, WalksATextFromLeftToRight) {
  const std::u16string text = u"Visit www.velmora.example or write to info@velmora.example.";
  std::vector<std::u16string> tokens;
  int position = 0;
  for (;;) {
    const std::u16string token = FindNextLink(text, position);
    if (token.empty()) break;
    tokens.push_back(token);
    position += static_cast<int>(token.size()) + 1;
  }
  EXPECT_EQ(tokens, (std::vector<std::u16string>{u"www.velmora.example", u"info@velmora.example."}));
}

// Addresses behind typographic punctuation: the name before the "@" stops at the punctuation,
// and the addresses after it in the same text are still found.
TEST(LinkFinder, PunctuationEndsAMailName) {
  struct Row {
    const char16_t* text;
    std::vector<std::u16string> tokens;
  };
  const Row rows[] = {
      {u"Contact \u201Cjane@example.com\u201D or www.example.org", {u"jane@example.com", u"www.example.org"}},
      {u"\u2022bob@example.org", {u"bob@example.org"}},
      {u"\u2013ann@example.net", {u"ann@example.net"}},
      {u"\u2014x@y.example \u2026z@w.example\u2122", {u"x@y.example", u"z@w.example"}},
      {u"\u20ACk\u00B5m@a.example", {u"m@a.example"}},                 // euro and micro signs
      {u"\u2018Jos\u00E9@a.example\u2019", {u"Jos\u00E9@a.example"}},  // an accented letter belongs to it
      {u"\u0160\u0153@a.example", {u"\u0160\u0153@a.example"}},
  };
  for (const Row& r : rows) {
    std::vector<std::u16string> tokens;
    int position = 0;
    for (;;) {
      const std::u16string token = FindNextLink(r.text, position);
      if (token.empty()) break;
      tokens.push_back(token);
      position += static_cast<int>(token.size()) + 1;
    }
    EXPECT_EQ(tokens, r.tokens) << codec::utf16ToUtf8(r.text);
  }
}

// A plain reading of the finder's rules, written for clarity, not speed.
namespace reference {

// Accepts U+00C0 to U+00FF except U+00D7 and U+00F7, plus the seven letters listed after them.
const std::u16string kAccented =
    u"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C6\u00C7\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD\u00CE\u00CF"
    u"\u00D0\u00D1\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8\u00D9\u00DA\u00DB\u00DC\u00DD\u00DE\u00DF"
    u"\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6\u00E7\u00E8\u00E9\u00EA\u00EB\u00EC\u00ED\u00EE\u00EF"
    u"\u00F0\u00F1\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8\u00F9\u00FA\u00FB\u00FC\u00FD\u00FE\u00FF"
    u"\u0160\u0161\u017D\u017E\u0152\u0153\u0178";
const std::u16string kAscii = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

bool Letter(char16_t c) {
  return kAscii.find(c) != std::u16string::npos || kAccented.find(c) != std::u16string::npos;
}
bool Digit(char16_t c) { return c >= u'0' && c <= u'9'; }
// These are the characters walked back over from an "@" to find where a mail name begins.
bool NameChar(char16_t c) { return Letter(c) || Digit(c) || c == u'-' || c == u'.' || c == u'_'; }
// A token of any kind except a drive path runs over these characters and stops at the first one
// outside the set.
bool TokenChar(char16_t c) {
  return Letter(c) || Digit(c) || std::u16string(u"%&+-./:=?@_").find(c) != std::u16string::npos;
}

// Lowercases only ASCII A to Z in a copy, so markers match in any case while the returned token
// keeps the original case. Each marker's first hit is a candidate, and the smallest start wins; on
// a tie the strict comparison keeps the marker listed earlier. An "@" counts only if some "."
// follows it anywhere in the rest of the text, and its start moves back over name characters. A
// ":\" needs one character before it, taken as the drive letter.
std::u16string Find(const std::u16string& text, int& position) {
  const std::size_t offset = position > 0 ? static_cast<std::size_t>(position - 1) : 0;
  if (offset >= text.size()) return {};
  std::u16string r = text.substr(offset);
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  long start = -1;
  int kind = -1;
  const std::u16string markers[] = {u"www.", u"ftp://", u"http://", u"@", u":\\"};
  for (int k = 0; k < 5; ++k) {
    const std::size_t hit = r.find(markers[k]);
    if (hit == std::u16string::npos) continue;
    long s = static_cast<long>(hit);
    if (k == 3) {
      if (r.find(u'.', hit) == std::u16string::npos) continue;
      while (s > 0 && NameChar(r[static_cast<std::size_t>(s - 1)])) --s;
    }
    if (k == 4) {
      if (s == 0) continue;
      --s;
    }
    if (start < 0 || s < start) {
      start = s;
      kind = k;
    }
  }
  if (kind < 0) return {};
  std::size_t end = static_cast<std::size_t>(start);
  if (kind == 4) {
    // The last backslash of the whole remaining text decides where the file name begins. A dot
    // must follow it, and the token then ends at the first blank after that dot. Without such a
    // dot no link is returned, as in the "notes now" row.
    const std::size_t slash = r.rfind(u'\\');
    const std::size_t dot = r.find(u'.', slash + 1);
    if (dot == std::u16string::npos) return {};
    const std::size_t blank = r.find(u' ', dot);
    end = blank == std::u16string::npos ? r.size() : blank;
  } else {
    while (end < r.size() && TokenChar(r[end])) ++end;
  }
  if (end <= static_cast<std::size_t>(start)) return {};
  position = static_cast<int>(offset) + static_cast<int>(start) + 1;
  return text.substr(offset + static_cast<std::size_t>(start), end - static_cast<std::size_t>(start));
}

}  // namespace reference

// Random texts built from address pieces and typographic punctuation: the finder and the plain
// reading of its rules agree on every token and position, from every start position.
TEST(LinkFinder, AgreesWithAPlainReadingOfTheRulesOnRandomTexts) {
  // The pieces mix the markers, name characters, ASCII punctuation and typographic marks. They
  // also include Latin-1 characters that are not letters (U+00D7, U+00AA, U+00BF) and U+0100,
  // which lies outside the code page. The fixed seed makes runs repeatable, and the loop stops
  // after five differences to keep the failure output short.
  const std::vector<std::u16string> pieces = {
      u"\u201C", u"\u201D", u"\u2018", u"\u2019", u"\u2013",  u"\u2014", u"\u2022", u"\u2026", u"\u20AC",
      u"\u2122", u"\u00B5", u"\u00E9", u"\u00C9", u"\u00D7",  u"\u0161", u"\u0153", u"\u00AA", u"@",
      u".",      u"-",      u"_",      u" ",      u"a",       u"Z",      u"7",      u"www.",   u"http://",
      u"ftp://", u"C:\\",   u"\\",     u"jane",   u"example", u"org",    u",",      u"(",      u")",
      u"?",      u"%",      u"/",      u"\r\n",   u"\u0100",  u"\u00BF"};
  std::mt19937 random(20261212);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 14);
  int differences = 0;
  for (int round = 0; round < 4000 && differences < 5; ++round) {
    std::u16string text;
    for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
    // MayHoldLink must give the same answer for the Windows-1252 bytes as for the UTF-16 text.
    // Whenever it answers no, the reference must find no link from any start.
    const bool mayHoldLink = MayHoldLink(text);
    EXPECT_EQ(MayHoldLink(codec::encodeCp1252(text)), mayHoldLink) << codec::utf16ToUtf8(text);  // as bytes
    // Starts run from 0 to size + 1. This covers the 0 and 1 starts that both mean the beginning,
    // and one start past the end.
    for (int start = 0; start <= static_cast<int>(text.size()) + 1; ++start) {
      int mine = start, theirs = start;
      const std::u16string a = FindNextLink(text, mine);
      const std::u16string b = reference::Find(text, theirs);
      if (!mayHoldLink) {
        EXPECT_TRUE(b.empty()) << codec::utf16ToUtf8(text);  // the pre-check rules out no link
      }
      if (a != b || mine != theirs) {
        ++differences;
        ADD_FAILURE() << codec::utf16ToUtf8(text) << " from " << start << ": " << codec::utf16ToUtf8(a)
                      << " at " << mine << ", expected " << codec::utf16ToUtf8(b) << " at " << theirs;
      }
    }
  }
}

// IsCodePageLetter agrees with the reference's Letter. It refuses digits, "-", the multiplication
// and division signs, the micro and ordinal signs, U+0192, typographic marks and U+0100.
TEST(LinkFinder, CodePageLetters) {
  for (char16_t c : {u'a', u'Z', u'\u00C0', u'\u00FF', u'\u0160', u'\u0153', u'\u0178'})
    EXPECT_TRUE(IsCodePageLetter(c)) << int(c);
  for (char16_t c : {u'1', u'-', u'\u00D7', u'\u00F7', u'\u00B5', u'\u00AA', u'\u0192', u'\u201C', u'\u2022',
                     u'\u20AC', u'\u0100'})
    EXPECT_FALSE(IsCodePageLetter(c)) << int(c);
}

}  // namespace
}  // namespace duetto::engine
