// Windows-1252 tables and the UTF-8 / UTF-16 walkers used by the conversions.
#include "codec/cp1252.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace duetto::codec {
namespace {

// Bytes 0x80..0x9F. Undefined positions (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t kReplacement = 0xFFFD;

// The number of ASCII bytes `p` begins with, of at most `n`: 32 bytes a step while all are
// ASCII, then byte by byte up to the first that is not.
std::size_t asciiPrefix(const char* p, std::size_t n) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t i = 0;
  for (; n - i >= 32; i += 32) {
    std::uint64_t w[4];
    std::memcpy(w, p + i, sizeof w);
    if ((w[0] | w[1] | w[2] | w[3]) & kHighBits) break;
  }
  for (; n - i >= 8; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    if (w & kHighBits) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

// Copies the ASCII bytes `s` begins with to `p` as code units, sixteen a step while a whole
// block is ASCII; returns how many it copied (none where the processor has no SSE2). The
// callers go on one by one from there.
std::size_t widenAsciiBlocks(const char* s, std::size_t n, char16_t* p) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; n - i >= 16; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (_mm_movemask_epi8(bytes) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 8), _mm_unpackhi_epi8(bytes, zero));
  }
#else
  (void)s, (void)n, (void)p;
#endif
  return i;
}

// The other way: code units below 0x80 that `s` begins with, to `p` as bytes, sixteen a step.
std::size_t narrowAsciiBlocks(const char16_t* s, std::size_t n, char* p) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  for (; n - i >= 16; i += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
    const __m128i outside = _mm_and_si128(_mm_or_si128(low, high), notAscii);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(outside, zero)) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(low, high));
  }
#else
  (void)s, (void)n, (void)p;
#endif
  return i;
}

// The UTF-8 of each Windows-1252 byte 0x80..0xFF: length and bytes.
struct Utf8Char {
  unsigned char length;
  char bytes[3];
};

constexpr Utf8Char utf8Of(char16_t u) {
  if (u < 0x800) return {2, {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F)), 0}};
  return {3,
          {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
           static_cast<char>(0x80 | (u & 0x3F))}};
}

constexpr std::array<Utf8Char, 128> kHighBytesUtf8 = [] {
  std::array<Utf8Char, 128> table{};
  for (std::size_t k = 0; k < table.size(); ++k) {
    table[k] = utf8Of(k < kHighControls.size() ? kHighControls[k] : static_cast<char16_t>(0x80 + k));
  }
  return table;
}();

// Reads one code point from UTF-8 at `i`, advancing `i`; malformed input yields kReplacement
// and consumes one byte.
char32_t nextUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  if (s.size() - i < static_cast<std::size_t>(extra) + 1) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return cp;
}

// Reads one code point from UTF-16 at `i`, advancing `i`; a lone surrogate yields kReplacement.
char32_t nextUtf16(std::u16string_view s, std::size_t& i) {
  const char16_t u = s[i++];
  if (u >= 0xD800 && u <= 0xDBFF) {
    if (i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
      const char16_t lo = s[i++];
      return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (lo - 0xDC00);
    }
    return kReplacement;
  }
  if (u >= 0xDC00 && u <= 0xDFFF) return kReplacement;
  return u;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void appendCp1252(std::string& out, char32_t cp, bool& lost) {
  if (const auto byte = unicodeToCp1252(cp)) {
    out += static_cast<char>(*byte);
  } else {
    out += '?';
    lost = true;
  }
}

}  // namespace

char16_t cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

std::optional<unsigned char> detail::cp1252ByteFromTable(char32_t cp) {
  // The table holds nothing above U+2122 nor between U+02DC and U+2013: most other
  // scripts are ruled out without a search.
  if (cp > 0x2122 || (cp > 0x02DC && cp < 0x2013)) return std::nullopt;
  for (std::size_t k = 0; k < kHighControls.size(); ++k) {
    if (kHighControls[k] == cp) return static_cast<unsigned char>(0x80 + k);
  }
  return std::nullopt;
}

std::u16string decodeCp1252(std::string_view bytes) {
  // Every byte gives exactly one code unit: the result is sized once and filled in place.
  std::u16string out(bytes.size(), u'\0');
  char16_t* p = out.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t ascii = widenAsciiBlocks(bytes.data() + i, bytes.size() - i, p + i);
    i += ascii;
    if (i == bytes.size()) break;
    p[i] = cp1252ToUnicode(static_cast<unsigned char>(bytes[i]));
  }
  return out;
}

std::string decodeCp1252ToUtf8(std::string_view bytes) {
  // Runs of ASCII, the common case, are found a word at a time and appended whole; all-ASCII
  // text is copied as it is.
  std::size_t i = asciiPrefix(bytes.data(), bytes.size());
  if (i == bytes.size()) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  out.append(bytes.data(), i);
  while (i < bytes.size()) {
    const Utf8Char& high = kHighBytesUtf8[static_cast<unsigned char>(bytes[i]) - 0x80];
    out.append(high.bytes, high.length);
    ++i;
    const std::size_t run = asciiPrefix(bytes.data() + i, bytes.size() - i);
    out.append(bytes.data() + i, run);
    i += run;
  }
  return out;
}

std::string encodeCp1252(std::u16string_view text, bool* lossy) {
  // Every code unit gives at most one byte (a surrogate pair gives one '?'): the result is
  // sized once, filled in place and cut to length. ASCII, the common case, is copied as it is.
  std::string out(text.size(), '\0');
  char* p = out.data();
  bool lost = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t blocks = narrowAsciiBlocks(text.data() + i, text.size() - i, p);
    i += blocks;
    p += blocks;
    for (; i < text.size() && text[i] < 0x80; ++i) *p++ = static_cast<char>(text[i]);
    if (i == text.size()) break;
    if (const auto byte = unicodeToCp1252(nextUtf16(text, i))) {
      *p++ = static_cast<char>(*byte);
    } else {
      *p++ = '?';
      lost = true;
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  if (lossy) *lossy = lost;
  return out;
}

std::string encodeCp1252FromUtf8(std::string_view utf8, bool* lossy) {
  std::string out;
  out.reserve(utf8.size());
  bool lost = false;
  for (std::size_t i = 0; i < utf8.size();) appendCp1252(out, nextUtf8(utf8, i), lost);
  if (lossy) *lossy = lost;
  return out;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
  // No input gives more code units than it has bytes (four bytes give a pair, a bad byte one
  // replacement): the result is sized once, filled in place with ASCII copied straight, and cut.
  std::u16string out(utf8.size(), u'\0');
  char16_t* p = out.data();
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t blocks = widenAsciiBlocks(utf8.data() + i, utf8.size() - i, p);
    i += blocks;
    p += blocks;
    for (; i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80; ++i)
      *p++ = static_cast<unsigned char>(utf8[i]);
    if (i == utf8.size()) break;
    char32_t cp = nextUtf8(utf8, i);
    if (cp < 0x10000) {
      *p++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *p++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *p++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

std::string repairUtf8(std::string_view utf8) {
  // Well-formed text is copied in runs as long as possible: only a byte that begins no
  // well-formed sequence breaks a run and is replaced.
  std::string out;
  out.reserve(utf8.size());
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    i += asciiPrefix(utf8.data() + i, utf8.size() - i);
    if (i == utf8.size()) break;
    std::size_t next = i;
    nextUtf8(utf8, next);
    if (next - i == 1) {  // one byte from 0x80 up taken alone: not well-formed
      out.append(utf8.data() + runStart, i - runStart);
      out += "\xEF\xBF\xBD";
      runStart = next;
    }
    i = next;
  }
  out.append(utf8.data() + runStart, utf8.size() - runStart);
  return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  // Runs of ASCII are copied into place in one step each.
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size();) {
    std::size_t j = i;
    while (j < utf16.size() && utf16[j] < 0x80) ++j;
    if (j > i) {
      const std::size_t at = out.size();
      out.resize(at + (j - i));
      char* p = out.data() + at;
      for (std::size_t k = i; k < j; ++k) *p++ = static_cast<char>(utf16[k]);
    }
    i = j;
    if (i == utf16.size()) break;
    appendUtf8(out, nextUtf16(utf16, i));
  }
  return out;
}

}  // namespace duetto::codec
