// The link finder: web addresses, e-mail addresses and file paths in a text.
#include "engine/link_finder.h"

#include <array>

namespace duetto::engine {

bool IsCodePageLetter(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
  if (c >= 0xC0 && c <= 0xFF) return c != 0xD7 && c != 0xF7;  // not the multiplication and division signs
  switch (c) {
    case 0x0160:
    case 0x0161:  // S with caron
    case 0x017D:
    case 0x017E:  // Z with caron
    case 0x0152:
    case 0x0153:  // OE ligature
    case 0x0178:  // Y with diaeresis
      return true;
    default:
      return false;
  }
}

namespace {

char16_t ToLower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  return c;
}

bool IsAsciiLetterOrDigit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The characters an address token runs over. The accented letters belong to it as well as
// to a mail name, so a token that starts at such a letter always reaches its "@".
bool IsTokenChar(char16_t c) {
  if (IsAsciiLetterOrDigit(c) || IsCodePageLetter(c)) return true;
  switch (c) {
    case u'%':
    case u'&':
    case u'+':
    case u'-':
    case u'.':
    case u'/':
    case u':':
    case u'=':
    case u'?':
    case u'@':
    case u'_':
      return true;
    default:
      return false;
  }
}

// Characters a mail name may hold before the "@": letters of the code page, digits, "-", "."
// and "_". Quotes, dashes, bullets and other punctuation end the name.
bool IsMailNameChar(char16_t c) {
  return IsAsciiLetterOrDigit(c) || IsCodePageLetter(c) || c == u'-' || c == u'.' || c == u'_';
}

}  // namespace

namespace {

// Every marker has a ":", an "@" or "www.", so a text without any has no link and is ruled out
// in one pass, without the lower-cased copy. The same for code units and for code page bytes:
// these characters are ASCII in both.
template <typename Char>
bool MayHoldLinkIn(std::basic_string_view<Char> text) {
  auto lower = [](Char c) { return c >= 'A' && c <= 'Z' ? static_cast<Char>(c + 32) : c; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c > '@' || c < '.') continue;  // letters, blanks and most else: one test for the common case
    if (c == ':' || c == '@') return true;
    if (c == '.' && i >= 3 && lower(text[i - 1]) == 'w' && lower(text[i - 2]) == 'w' &&
        lower(text[i - 3]) == 'w')
      return true;
  }
  return false;
}

}  // namespace

bool MayHoldLink(std::u16string_view text) { return MayHoldLinkIn(text); }

bool MayHoldLink(std::string_view codePageText) { return MayHoldLinkIn(codePageText); }

std::u16string FindNextLink(std::u16string_view text, int& position) {
  const std::size_t offset = position > 0 ? static_cast<std::size_t>(position - 1) : 0;
  if (offset >= text.size()) return {};
  if (!MayHoldLink(text.substr(offset))) return {};
  std::u16string rest(text.substr(offset));
  for (auto& c : rest) c = ToLower(c);

  static constexpr std::array<std::u16string_view, 5> kMarkers = {u"www.", u"ftp://", u"http://", u"@",
                                                                  u":\\"};
  std::size_t best = rest.size();
  int kind = -1;
  for (int k = 0; k < static_cast<int>(kMarkers.size()); ++k) {
    std::size_t at = rest.find(kMarkers[k]);
    if (at == std::u16string::npos) continue;
    if (k == 3) {
      if (rest.find(u'.', at + 1) == std::u16string::npos) continue;  // not an address
      while (at > 0 && IsMailNameChar(rest[at - 1])) --at;
    } else if (k == 4) {
      if (at == 0) continue;  // no drive letter before the colon
      --at;
    }
    if (at < best) {
      best = at;
      kind = k;
    }
  }
  if (kind < 0) return {};

  std::size_t end = best;
  if (kind == 4) {
    const std::size_t lastSlash = rest.rfind(u'\\');
    const std::size_t dot = rest.find(u'.', lastSlash + 1);
    if (lastSlash == std::u16string::npos || dot == std::u16string::npos) return {};
    const std::size_t blank = rest.find(u' ', dot);
    end = blank == std::u16string::npos ? rest.size() : blank;
  } else {
    while (end < rest.size() && IsTokenChar(rest[end])) ++end;
  }
  if (end <= best) return {};
  position = static_cast<int>(offset + best + 1);
  return std::u16string(text.substr(offset + best, end - best));
}

}  // namespace duetto::engine
