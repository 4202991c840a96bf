// Base64 coder of the stored cipher form (see base64.h).
#include "cipher/base64.h"

#include <array>
#include <cstdint>

namespace duetto::cipher {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
// '+' and 'z' are the lowest and highest characters of the alphabet, so the accepted range also
// lets through the characters between them that are not in it, '=' among them.
constexpr char kFirstAccepted = '+';
constexpr char kLastAccepted = 'z';
// Above any 6-bit value; the decoder never tests for it and uses it as a value like any other.
constexpr std::uint8_t kNotInAlphabet = 127;

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  // Every entry starts as kNotInAlphabet, then each alphabet character maps to its index, all at
  // compile time.
  for (auto& value : table) value = kNotInAlphabet;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}
constexpr std::array<std::uint8_t, 256> kDecodeTable = makeDecodeTable();

void checkAccepted(char c) {
  if (c < kFirstAccepted || c > kLastAccepted) throw Base64Error();
}

}  // namespace

Base64Error::Base64Error() : std::runtime_error("Invalid Base64 Character") {}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // Four characters per started group of three bytes: 5 bytes give (5 + 2) / 3 = 2 groups, 8
  // characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 3 <= size so that no subtraction can wrap for inputs under three bytes.
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16 |
                            std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8 |
                            std::uint32_t{static_cast<unsigned char>(bytes[i + 2])};
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
    // Missing bytes stay zero: one leftover byte gives two characters and two '=', two give three
    // characters and one '='.
    if (rest == 2) v |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : kPad;
    out += kPad;
  }
  return out;
}

std::string Base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  // Length rounded down to whole groups: 10 characters give 8, two groups.
  const std::size_t whole = text.size() - text.size() % 4;
  for (std::size_t i = 0; i < whole; i += 4) {
    const std::string_view group = text.substr(i, 4);
    for (const char c : group) checkAccepted(c);
    const auto value = [&](std::size_t k) {
      return std::uint32_t{kDecodeTable[static_cast<unsigned char>(group[k])]};
    };
    const std::uint32_t d0 = value(0), d1 = value(1), d2 = value(2), d3 = value(3);
    // Each value is shifted into place and the result cut to 8 bits, so the extra bit of a 127
    // lands in the output byte or is trimmed by the cast.
    out += static_cast<char>(static_cast<std::uint8_t>(d0 << 2 | d1 >> 4));
    if (group[2] != kPad) {
      out += static_cast<char>(static_cast<std::uint8_t>(d1 << 4 | d2 >> 2));
      if (group[3] != kPad) out += static_cast<char>(static_cast<std::uint8_t>(d2 << 6 | d3));
    }
  }
  for (const char c : text.substr(whole)) checkAccepted(c);
  return out;
}

}  // namespace duetto::cipher
