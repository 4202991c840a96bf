// The link finder against a plain reading of its rules, written here a character at a time:
// the earliest of "www.", "ftp://", "http://", "@" (moved back over the mail name, counted only
// with a "." after it) and ":\" (one character before the colon, a path); a web or mail token
// runs over its character set, a path to the first blank after the first "." after the last
// "\". Checks: the same token and position, the token is the text at that position, a failed
// search leaves the position alone, and walking the text token by token ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/link_finder.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool between(char16_t c, char16_t a, char16_t b) { return c >= a && c <= b; }

// The letters of the Windows-1252 code page: A-Z, a-z, the accented Latin-1 letters (not the
// multiplication and division signs) and S, Z with caron, the OE ligature and Y with diaeresis.
bool codePageLetter(char16_t c) {
  return between(c, u'a', u'z') || between(c, u'A', u'Z') ||
         (between(c, 0xC0, 0xFF) && c != 0xD7 && c != 0xF7) ||
         std::u16string_view(u"\u0160\u0161\u017D\u017E\u0152\u0153\u0178").find(c) !=
             std::u16string_view::npos;
}

// An address runs over the code page's letters, digits and "%&+-./:=?@_".
bool webChar(char16_t c) {
  return codePageLetter(c) || between(c, u'0', u'9') ||
         std::u16string_view(u"%&+-./:=?@_").find(c) != std::u16string_view::npos;
}

// Letters of the code page, digits, "-", "." and "_".
bool mailNameChar(char16_t c) {
  return codePageLetter(c) || between(c, u'0', u'9') || c == u'-' || c == u'.' || c == u'_';
}

// Where `what` first occurs in `r` at or after `from`, or r.size().
std::size_t firstAt(const std::u16string& r, std::u16string_view what, std::size_t from = 0) {
  for (std::size_t i = from; i + what.size() <= r.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < what.size() && same; ++k) same = r[i + k] == what[k];
    if (same) return i;
  }
  return r.size();
}

std::u16string plainFindNextLink(std::u16string_view text, int& position) {
  const std::size_t offset = position > 0 ? static_cast<std::size_t>(position) - 1 : 0;
  if (offset >= text.size()) return {};
  std::u16string r;
  for (std::size_t i = offset; i < text.size(); ++i) r += lower(text[i]);

  std::size_t best = r.size();
  int kind = -1;
  const std::u16string_view markers[] = {u"www.", u"ftp://", u"http://", u"@", u":\\"};
  for (int k = 0; k < 5; ++k) {
    std::size_t at = firstAt(r, markers[k]);
    if (at == r.size()) continue;
    if (k == 3) {
      if (firstAt(r, u".", at + 1) == r.size()) continue;
      while (at > 0 && mailNameChar(r[at - 1])) --at;
    }
    if (k == 4) {
      if (at == 0) continue;
      at -= 1;
    }
    if (at < best) {
      best = at;
      kind = k;
    }
  }
  if (kind < 0) return {};

  std::size_t end = best;
  if (kind == 4) {
    std::size_t lastSlash = r.size();
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (r[i] == u'\\') lastSlash = i;
    }
    if (lastSlash == r.size()) return {};
    const std::size_t dot = firstAt(r, u".", lastSlash + 1);
    if (dot == r.size()) return {};
    end = firstAt(r, u" ", dot);
  } else {
    while (end < r.size() && webChar(r[end])) ++end;
  }
  if (end <= best) return {};
  position = static_cast<int>(offset + best + 1);
  return std::u16string(text.substr(offset + best, end - best));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte is the start position; the rest is text: printable ASCII as it is, a
  // control byte one of the markers' characters, a byte with the top bit a Latin-1 character.
  static const char16_t kAlphabet[] = u"wW.ftpFTPh:/\\@ a-_x0%?&=+,)(\t\u00d7";
  std::u16string text;
  for (std::size_t i = 1; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b >= 0x20 && b < 0x7F) {
      text += static_cast<char16_t>(b);
    } else {
      text +=
          b & 0x80 ? static_cast<char16_t>(0xB0 + (b & 0x7F)) : kAlphabet[b % (sizeof(kAlphabet) / 2 - 1)];
    }
  }
  int position = data[0] % (text.size() + 2);
  int plainPosition = position;
  const int before = position;
  const std::u16string token = duetto::engine::FindNextLink(text, position);
  const std::u16string expected = plainFindNextLink(text, plainPosition);
  require(token == expected);
  require(position == plainPosition);
  if (token.empty()) {
    require(position == before);
  } else {
    require(position >= 1 && static_cast<std::size_t>(position) + token.size() - 1 <= text.size());
    require(text.compare(static_cast<std::size_t>(position) - 1, token.size(), token) == 0);
  }

  // The writers' walk: after each token, on past it; it must end.
  int walk = 0;
  for (std::size_t steps = 0; steps <= text.size() + 1; ++steps) {
    const std::u16string next = duetto::engine::FindNextLink(text, walk);
    if (next.empty()) return 0;
    walk += static_cast<int>(next.size()) + 1;
  }
  require(false);
  return 0;
}
