// The link finder shared by the writers: the next web address, e-mail address or file path
// in a text.
//
// Choices where the rule leaves room:
// - An "@" with no "." after it is not an address and is no candidate at all: the other
//   four markers are still found in the same text (the empty text when there is none).
// - Letters are those of Windows-1252: A-Z, a-z and the accented letters (À-ÿ without the
//   multiplication and division signs, Š š Ž ž Œ œ Ÿ). Symbols such as µ, ª, º and ƒ and all
//   punctuation (quotes, dashes, bullets, ellipsis) are not letters. A token runs over these
//   letters too, so a mail name with an accented letter is not cut before its "@".
// - The end of a path token is found in the same text as its start: both are positions in
//   the part of the text from `position` on, and the token is cut from that part.
#pragma once

#include <string>
#include <string_view>

namespace duetto::engine {

// Whether a character is a letter of the Windows-1252 code page (as above).
bool IsCodePageLetter(char16_t c);

// `position` is 1-based into `text`, 0 to start at the beginning. On success it is moved to
// the token's first character (1-based) and the token is returned; otherwise the result is
// empty and `position` is left as it was.
std::u16string FindNextLink(std::u16string_view text, int& position);

// False when the text certainly holds no link: it has no ":", no "@" and no "www." in any
// case, and FindNextLink finds nothing in it from any position. One pass, no copy.
bool MayHoldLink(std::u16string_view text);
// The same for a text in the code page's bytes.
bool MayHoldLink(std::string_view codePageText);

}  // namespace duetto::engine
