// The link finder shared by the writers: the next web address, e-mail address or file path
// in a text.
//
// Choices where the rule leaves room:
// - An "@" with no "." after it is not an address and is no candidate at all: the other
//   four markers are still found in the same text (the empty text when there is none).
// - The end of a path token is found in the same text as its start: both are positions in
//   the part of the text from `position` on, and the token is cut from that part.
#pragma once

#include <string>
#include <string_view>

namespace duetto::engine {

// `position` is 1-based into `text`, 0 to start at the beginning. On success it is moved to
// the token's first character (1-based) and the token is returned; otherwise the result is
// empty and `position` is left as it was.
std::u16string FindNextLink(std::u16string_view text, int& position);

}  // namespace duetto::engine
