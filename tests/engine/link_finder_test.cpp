// The link finder, as one table: text, start position, expected token and position.
#include <gtest/gtest.h>

#include "codec/cp1252.h"
#include "engine/link_finder.h"

namespace duetto::engine {
namespace {

TEST(LinkFinder, Cases) {
  struct Row { const char16_t* text; int start; const char16_t* token; int position; };
  const Row rows[] = {
      {u"no markers here", 0, u"", 0},
      {u"no markers here", 5, u"", 5},                                       // p unchanged
      {u"see www.velmora.example today", 0, u"www.velmora.example", 5},
      {u"mail ann.lee_2@velmora.example or www.velmora.example", 0, u"ann.lee_2@velmora.example", 6},
      {u"go http://www.velmora.example/x", 0, u"http://www.velmora.example/x", 4},  // http:// lies first
      {u"(www.a.example), next", 0, u"www.a.example", 2},
      {u"www.a.example, next", 0, u"www.a.example", 1},
      {u"www.a.example/q?x=1%20y&z=2 more", 0, u"www.a.example/q?x=1%20y&z=2", 1},
      {u"FTP://Files.Example/a.zip", 0, u"FTP://Files.Example/a.zip", 1},        // case kept in the token
      {u"open C:\\Users\\ann\\notes.txt now", 0, u"C:\\Users\\ann\\notes.txt", 6},
      {u"open C:\\Users\\ann\\notes now", 0, u"", 0},                             // no "." in the last part
      {u"C:\\a\\b.txt", 0, u"C:\\a\\b.txt", 1},
      {u"user@localhost then www.x.example", 0, u"user@localhost", 1},         // a "." follows somewhere
      {u"user@localhost", 0, u"", 0},                                           // no "." after the "@"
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

}  // namespace
}  // namespace duetto::engine
