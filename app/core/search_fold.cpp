// Search folding through ICU's compatibility decomposition and case folding, one character at
// a time so that every folded byte knows where it came from.

#include "app/core/search_fold.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace duetto::workbook {
namespace {

void appendUtf8(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, c, error);
  if (!error) out.append(buffer, static_cast<std::size_t>(length));
}

// Letters and signs with no canonical decomposition that a reader still takes as plain
// Latin letters or ASCII punctuation; `c` is already case folded.
const char* latinExtra(UChar32 c) {
  switch (c) {
    case 0x00DF:
      return "ss";  // ß
    case 0x00E6:
      return "ae";  // æ
    case 0x0153:
      return "oe";  // œ
    case 0x00F8:
      return "o";  // ø
    case 0x0142:
      return "l";  // ł
    case 0x0111:
      return "d";  // đ
    case 0x0127:
      return "h";  // ħ
    case 0x0131:
      return "i";  // dotless i
    case 0x00FE:
      return "th";  // þ
    case 0x00F0:
      return "d";  // ð
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2032:
      return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033:
      return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2212:
      return "-";
    case 0x00A0:
    case 0x202F:
      return " ";
    default:
      return nullptr;
  }
}

// A mark that is an accent on a letter rather than part of the word: a non-spacing or
// enclosing mark of the combining diacritical blocks, which Latin, Greek and Cyrillic (and
// symbols) use. The vowel signs, viramas and tone marks of Indic scripts, Thai, Arabic,
// Hebrew and the kana voicing marks are letters of their words and stay.
bool isAccent(UChar32 c) {
  const int8_t type = u_charType(c);
  if (type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK) return false;
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

bool isHangulSyllable(UChar32 c) { return c >= 0xAC00 && c <= 0xD7A3; }

bool isMark(UChar32 c) {
  const int8_t type = u_charType(c);
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// Appends the folded form of one decomposed character.
void appendFolded(std::string& out, UChar32 c) {
  if (isAccent(c)) return;
  const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
  if (const char* extra = latinExtra(folded)) {
    out += extra;
  } else {
    appendUtf8(out, folded);
  }
}

const UNormalizer2* normalizer(bool compatibility) {
  static const UNormalizer2* const instances[2] = {[] {
                                                     UErrorCode status = U_ZERO_ERROR;
                                                     const UNormalizer2* n = unorm2_getNFDInstance(&status);
                                                     return U_SUCCESS(status) ? n : nullptr;
                                                   }(),
                                                   [] {
                                                     UErrorCode status = U_ZERO_ERROR;
                                                     const UNormalizer2* n = unorm2_getNFKDInstance(&status);
                                                     return U_SUCCESS(status) ? n : nullptr;
                                                   }()};
  return instances[compatibility ? 1 : 0];
}

// The decomposition of `c` into `buffer` (its length), or -1 when it has none. The compatibility
// decomposition makes "ﬁ" "fi", "Ａ" "A", "²" "2" and "ｶ" "カ"; a spacing accent such as "´",
// whose compatibility form is a space and a combining accent, keeps its canonical form, so that
// it does not split a word.
int32_t decompose(UChar32 c, UChar* buffer, int32_t capacity) {
  if (isHangulSyllable(c)) return -1;  // kept whole, as typed
  for (bool compatibility : {true, false}) {
    const UNormalizer2* n = normalizer(compatibility);
    if (n == nullptr) continue;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = unorm2_getDecomposition(n, c, buffer, capacity, &status);
    if (U_FAILURE(status) || length <= 0) continue;
    if (compatibility && buffer[0] == u' ') continue;
    return length;
  }
  return -1;
}

// Replaces out[from...] by its canonical composition.
void composeCanonically(std::string& out, std::size_t from) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return;
  std::u16string text;
  for (std::size_t k = from; k < out.size();) {
    UChar32 c = 0;
    U8_NEXT_UNSAFE(out.data(), k, c);
    if (U_IS_BMP(c)) {
      text += static_cast<char16_t>(c);
    } else {
      text += static_cast<char16_t>(U16_LEAD(c));
      text += static_cast<char16_t>(U16_TRAIL(c));
    }
  }
  std::u16string composed(text.size() * 3, u'\0');
  const int32_t n = unorm2_normalize(nfc, text.data(), static_cast<int32_t>(text.size()), composed.data(),
                                     static_cast<int32_t>(composed.size()), &status);
  if (U_FAILURE(status)) return;
  out.resize(from);
  for (int32_t k = 0; k < n;) {
    UChar32 c = 0;
    U16_NEXT(composed.data(), k, n, c);
    appendUtf8(out, c);
  }
}

}  // namespace

std::string foldForSearch(std::string_view utf8, std::vector<std::uint32_t>* origins) {
  std::string out;
  out.reserve(utf8.size());
  if (origins) {
    origins->clear();
    origins->reserve(utf8.size() + 1);
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    const std::size_t before = out.size();
    if (bytes[i] < 0x80) {
      const char c = static_cast<char>(bytes[i++]);
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    } else {
      // A character and the marks that follow it, each decomposed, accents dropped, folded.
      bool keptMark = false;
      for (bool first = true; i < length && bytes[i] >= 0x80; first = false) {
        const int32_t at = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
          if (first) break;  // malformed: skipped
          i = at;
          break;
        }
        // Only a mark, or a modifier letter such as the half-width voicing mark "ﾞ", can be
        // one in decomposed form; any other character starts the next segment.
        if (!first && !isMark(c) && u_charType(c) != U_MODIFIER_LETTER) {
          i = at;
          break;
        }
        UChar decomposition[32];  // the longest decomposition has 18 units
        int32_t n = decompose(c, decomposition, 32);
        if (n <= 0) {
          n = 0;
          U16_APPEND_UNSAFE(decomposition, n, c);
        }
        UChar32 lead = 0;
        U16_GET_UNSAFE(decomposition, 0, lead);
        if (!first && !isMark(lead)) {
          i = at;  // the next character: a segment of its own
          break;
        }
        for (int32_t k = 0; k < n;) {
          UChar32 part = 0;
          U16_NEXT(decomposition, k, n, part);
          keptMark = keptMark || (isMark(part) && !isAccent(part) &&
                                  u_getIntPropertyValue(part, UCHAR_NFC_QUICK_CHECK) != UNORM_YES);
          appendFolded(out, part);
        }
      }
      // Marks that are letters of the word and that Unicode composes with their character
      // (the kana voicing marks) are composed again, so that "が" (also "ｶﾞ") is one letter
      // and "か" does not find it.
      if (keptMark) composeCanonically(out, before);
    }
    if (origins) origins->insert(origins->end(), out.size() - before, static_cast<std::uint32_t>(start));
  }
  if (origins) origins->push_back(static_cast<std::uint32_t>(utf8.size()));
  return out;
}

TextRange originalRange(const std::vector<std::uint32_t>& origins, std::size_t begin, std::size_t end) {
  if (origins.empty()) return {};
  const std::size_t last = origins.size() - 1;  // the entry for the end of the text
  begin = std::min(begin, last);
  end = std::clamp(end, begin, last);
  TextRange range{origins[begin], origins[begin]};
  if (end == begin) return range;
  // The range ends where the next character that produced folded bytes starts, so that the
  // last character is whole, with any dropped accents after it.
  std::size_t next = end;
  while (next < last && origins[next] == origins[end - 1]) ++next;
  range.end = origins[next];
  return range;
}

std::vector<std::string> searchWords(std::string_view query) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const std::string folded = foldForSearch(query);
  while (i < folded.size()) {
    while (i < folded.size() &&
           (folded[i] == ' ' || folded[i] == '\t' || folded[i] == '\r' || folded[i] == '\n'))
      ++i;
    std::size_t end = i;
    while (end < folded.size() && folded[end] != ' ' && folded[end] != '\t' && folded[end] != '\r' &&
           folded[end] != '\n') {
      ++end;
    }
    if (end > i) {
      std::string word = folded.substr(i, end - i);
      if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
    }
    i = end;
  }
  return words;
}

}  // namespace duetto::workbook
