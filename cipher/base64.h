// Base64 text of the stored cipher form. Encoding is plain RFC 4648 with "=" padding and no
// line breaks. Decoding keeps the lenient rules that earlier versions wrote and read with, so
// it is not a standard decoder: see Base64Decode.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace duetto::cipher {

// Raised for a character outside "+".."z"; its text is "Invalid Base64 Character".
class Base64Error : public std::runtime_error {
 public:
  Base64Error();
};

std::string Base64Encode(std::string_view bytes);

// Decodes groups of four characters:
//  - every character must lie in "+".."z", else Base64Error;
//  - characters of that range outside the alphabet ("=" included) count as the value 127 and
//    give wrong bytes rather than an error;
//  - a group gives one byte when its third character is "=", two when only its fourth is "=",
//    else three; "=" in the first or second place is just the value 127;
//  - a trailing group of one to three characters (text length not a multiple of four) is
//    range-checked and then ignored: it cannot hold a whole byte of the stored form, and
//    ignoring it matches how the block decoder ignores bytes after the last whole block.
std::string Base64Decode(std::string_view text);

}  // namespace duetto::cipher
