// The form in which the data files and the enciphered user details hold text. A text that
// Windows-1252 can hold is stored as its Windows-1252 bytes, exactly as the program always
// stored it; any other text is stored as the UTF-8 byte-order mark followed by UTF-8. Reading
// tells the two apart by the mark alone, so files written before UTF-8 was possible read as
// they always did.
#pragma once

#include <string>
#include <string_view>

namespace duetto::codec {

// EF BB BF: the UTF-8 byte-order mark that starts a text stored as UTF-8.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Stored bytes for a UTF-8 text. Windows-1252 when every character has a byte there and those
// bytes do not themselves begin with the mark (a text starting with "ï»¿" would otherwise
// read back as UTF-8); else the mark and the text as UTF-8, malformed input becoming U+FFFD.
std::string encodeStoredText(std::string_view utf8);

// The text of stored bytes: after the mark UTF-8 (malformed sequences become U+FFFD), else
// Windows-1252. Only the first mark is taken off.
std::string decodeStoredText(std::string_view bytes);
std::u16string decodeStoredTextToUtf16(std::string_view bytes);

}  // namespace duetto::codec
