// Hyperlink fields around link tokens, with the engine's link finder.
#include "engine/rtf/rtf_links.h"

#include <gtest/gtest.h>

namespace duetto::rtf {
namespace {

std::string Field(const std::string& target, const std::string& shown, int blue = 1) {
  return "{\\field{\\*\\fldinst {HYPERLINK \"" + target + "\"}}{\\fldrslt {\\ul\\cf" + std::to_string(blue) +
         " " + shown + "}}}";
}

TEST(RtfLinks, TextWithoutLinksIsUnchangedAndAddsNoColour) {
  TRtfColorRegistry colors;
  EXPECT_EQ(LinkifyRtf("plain text, no address", colors), "plain text, no address");
  EXPECT_EQ(LinkifyRtf("", colors), "");
  EXPECT_EQ(colors.Count(), 0u);
}

TEST(RtfLinks, PrefixByKindOfToken) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"see www.velmora.example now",
       "see " + Field("http://www.velmora.example", "www.velmora.example") + " now"},
      {"http://a.example/x?y=1", Field("http://a.example/x?y=1", "http://a.example/x?y=1")},
      {"ftp://files.example/a", Field("ftp://files.example/a", "ftp://files.example/a")},
      // The finder ignores letter case, so a scheme in capitals is not prefixed a second time.
      {"HTTP://A.EXAMPLE/X", Field("HTTP://A.EXAMPLE/X", "HTTP://A.EXAMPLE/X")},
      {"Ftp://files.example/a", Field("Ftp://files.example/a", "Ftp://files.example/a")},
      {"mail bob.smith@corp.example.",
       "mail " + Field("mailto:bob.smith@corp.example.", "bob.smith@corp.example.")},
      // A path in escaped text: the instruction doubles its backslashes, the shown text does not.
      {"open C:\\\\docs\\\\a.txt now",
       "open " + Field("C:\\\\\\\\docs\\\\\\\\a.txt", "C:\\\\docs\\\\a.txt") + " now"},
  };
  for (const Case& c : cases) {
    TRtfColorRegistry colors;
    EXPECT_EQ(LinkifyRtf(c.in, colors), c.out) << c.in;
  }
}

// Code page bytes of typographic quotes and a bullet stand before the address: each address
// still gets its field, and so does the one after it.
TEST(RtfLinks, AddressesBehindTypographicPunctuation) {
  TRtfColorRegistry colors;
  EXPECT_EQ(LinkifyRtf("Contact \x93jane@example.com\x94 or www.example.org, \x95"
                       "bob@example.org",
                       colors),
            "Contact \x93" + Field("mailto:jane@example.com", "jane@example.com") + "\x94 or " +
                Field("http://www.example.org", "www.example.org") + ", \x95" +
                Field("mailto:bob@example.org", "bob@example.org"));
}

TEST(RtfLinks, PathLeavesOtherBackslashesOfTheTextAlone) {
  TRtfColorRegistry colors;
  EXPECT_EQ(LinkifyRtf("a\\\\b then C:\\\\x.txt", colors),
            "a\\\\b then " + Field("C:\\\\\\\\x.txt", "C:\\\\x.txt"));
}

TEST(RtfLinks, RepeatedTokenGivesOneFieldPerOccurrenceNeverNested) {
  TRtfColorRegistry colors;
  colors.Number(0x000000);  // blue is numbered after what is already there
  const std::string out = LinkifyRtf("www.a.example and WWW.A.EXAMPLE and www.a.example", colors);
  EXPECT_EQ(out, Field("http://www.a.example", "www.a.example", 2) + " and " +
                     Field("http://WWW.A.EXAMPLE", "WWW.A.EXAMPLE", 2) + " and " +
                     Field("http://www.a.example", "www.a.example", 2));
  EXPECT_EQ(colors.Count(), 2u);
}

TEST(RtfLinks, TokenInsideALongerTokenStaysInItsOwnField) {
  TRtfColorRegistry colors;
  EXPECT_EQ(LinkifyRtf("http://www.a.example/x then www.a.example", colors),
            Field("http://www.a.example/x", "http://www.a.example/x") + " then " +
                Field("http://www.a.example", "www.a.example"));
}

TEST(RtfLinks, FinderPositionsMapOntoEncodedBytes) {
  // High bytes and escapes in front of the token must not shift it.
  TRtfColorRegistry colors;
  EXPECT_EQ(LinkifyRtf("caf\xE9 \\{x\\} www.b.example", colors),
            "caf\xE9 \\{x\\} " + Field("http://www.b.example", "www.b.example"));
}

// A token the finder reads from inside an escape of the encoded text (the digits of "\\'3F"
// taken into a mail name, the "~" of "\\~" taken for a drive letter) must not put a field
// inside the escape: the escape's backslash would take the field's brace for a character and
// the document's groups would no longer close. The address starts after the escape; a path
// whose drive letter was the escape is no link.
TEST(RtfLinks, NoFieldBeginsInsideAnEscape) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\\u452\\'3Fjohn@example.com", "\\u452\\'3F" + Field("mailto:john@example.com", "john@example.com")},
      {"\\u452?www.a.example", "\\u452?" + Field("http://www.a.example", "www.a.example")},
      {"x\\~\\~:\\\\dir\\\\f.txt", "x\\~\\~:\\\\dir\\\\f.txt"},
      {"\\{C:\\\\d\\\\f.txt", "\\{" + Field("C:\\\\\\\\d\\\\\\\\f.txt", "C:\\\\d\\\\f.txt")},
  };
  for (const Case& c : cases) {
    TRtfColorRegistry colors;
    const std::string out = LinkifyRtf(c.in, colors);
    EXPECT_EQ(out, c.out) << c.in;
    // Every unescaped brace is matched.
    int depth = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '\\') {
        ++i;
      } else if (out[i] == '{') {
        ++depth;
      } else if (out[i] == '}') {
        EXPECT_GT(depth--, 0) << out;
      }
    }
    EXPECT_EQ(depth, 0) << out;
  }
}

}  // namespace
}  // namespace duetto::rtf
