// Windows-1252 text codec: the single-byte code page of the program's data files and of the
// document writers. Every conversion between 8-bit text and Unicode in the program goes
// through here. Decoding never fails (the five bytes Windows-1252 leaves undefined map to the
// C1 control of the same value, as Windows does); encoding turns a character the code page
// cannot hold into '?' and tells the caller that it happened.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace duetto::codec {

// The UTF-16 code unit for one Windows-1252 byte.
char16_t cp1252ToUnicode(unsigned char byte);

namespace detail {
// unicodeToCp1252 for the code points outside ASCII and U+00A0..U+00FF.
std::optional<unsigned char> cp1252ByteFromTable(char32_t codePoint);
}  // namespace detail

// The Windows-1252 byte for one Unicode code point, if the code page holds it. Inline for the
// common case (the font fallback and the writers ask it for every character).
inline std::optional<unsigned char> unicodeToCp1252(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
    return static_cast<unsigned char>(codePoint);
  return detail::cp1252ByteFromTable(codePoint);
}

// Windows-1252 bytes to UTF-16 / UTF-8.
std::u16string decodeCp1252(std::string_view bytes);
std::string decodeCp1252ToUtf8(std::string_view bytes);

// UTF-16 / UTF-8 to Windows-1252 bytes. Characters outside the code page (and malformed
// input: lone surrogates, invalid UTF-8 sequences) become '?', one per character; `lossy`,
// when given, is set to whether that happened.
std::string encodeCp1252(std::u16string_view text, bool* lossy = nullptr);
std::string encodeCp1252FromUtf8(std::string_view utf8, bool* lossy = nullptr);

// Plain Unicode transcoding, for the seams between UTF-8 callers and the UTF-16 engine.
// Malformed input becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

// UTF-8 made well-formed: each malformed sequence becomes U+FFFD exactly as in
// utf16ToUtf8(utf8ToUtf16(utf8)), without the trip through UTF-16.
std::string repairUtf8(std::string_view utf8);

}  // namespace duetto::codec
