// Locale-free text helpers of the PDF writer.
#include "engine/pdf/pdf_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace duetto::pdf {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

namespace {

// Writes q ten-thousandths as the whole number, a point and four decimals.
[[gnu::always_inline]] inline char* WriteTenThousandths(char* p, std::uint64_t q) {
  std::uint64_t whole = q / 10000;
  const auto decimals = static_cast<unsigned>(q % 10000);
  if (whole < 10) {
    *p++ = static_cast<char>('0' + whole);
  } else if (whole < 100) {
    std::memcpy(p, kDigitPairs + 2 * whole, 2);
    p += 2;
  } else {
    int length = 1;
    for (std::uint64_t limit = 10; length < 20 && whole >= limit; limit *= 10) ++length;
    char* d = p + length;
    while (whole >= 100) {
      d -= 2;
      std::memcpy(d, kDigitPairs + 2 * (whole % 100), 2);
      whole /= 100;
    }
    if (whole >= 10) {
      d -= 2;
      std::memcpy(d, kDigitPairs + 2 * whole, 2);
    } else {
      *--d = static_cast<char>('0' + whole);
    }
    p += length;
  }
  *p = '.';
  std::memcpy(p + 1, kDigitPairs + 2 * (decimals / 100), 2);
  std::memcpy(p + 3, kDigitPairs + 2 * (decimals % 100), 2);
  return p + 5;
}

// Writes |x| with four decimals exactly as std::to_chars(fixed, 4) does (the decimal value of
// the double, rounded half to even) for |x| < 1e15, whose ten-thousandths fit in 64 bits;
// returns nullptr for larger values. The double is taken apart into M × 2^E, so the scaled
// value M × 10000 × 2^E and its rounding are computed exactly in integers.
char* FormatFixed4(char* p, double magnitude) {
  if (!(magnitude < 1e15)) return nullptr;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int e = (biased == 0 ? 1 : biased) - 1075;
  std::uint64_t q;  // magnitude × 10000, rounded
  if (e >= 0) {
    q = (m << e) * 10000;  // below 1e19: no overflow
  } else if (e < -100) {
    q = 0;  // below 2^-47: far less than half a ten-thousandth
  } else {
    const unsigned s = static_cast<unsigned>(-e);
    __extension__ using u128 = unsigned __int128;  // a compiler extension, named once
    const u128 scaled = static_cast<u128>(m) * 10000;
    q = static_cast<std::uint64_t>(scaled >> s);
    const u128 rest = scaled & ((static_cast<u128>(1) << s) - 1);
    const u128 half = static_cast<u128>(1) << (s - 1);
    if (rest > half || (rest == half && (q & 1))) ++q;
  }
  return WriteTenThousandths(p, q);
}

// Writes |x| with four decimals as FormatFixed4 does, for |x| below a million whose scaled
// value is not within a hair of a rounding tie: there the double product |x| × 10000 (off by
// at most half a unit in its last place, far below 1e-5 at this size) rounds as the exact
// value does. Returns nullptr otherwise, for FormatFixed4 to decide.
char* FormatFixed4Fast(char* p, double magnitude) {
  if (!(magnitude < 1e6)) return nullptr;
  const double scaled = magnitude * 10000.0;
  auto q = static_cast<std::uint64_t>(scaled);  // the whole part: truncation of a positive value
  const double fraction = scaled - static_cast<double>(q);
  if (std::fabs(fraction - 0.5) < 1e-5) return nullptr;
  if (fraction > 0.5) ++q;
  return WriteTenThousandths(p, q);
}

}  // namespace

void AppendPDFNumber(std::string& out, double x) {
  if (!std::isfinite(x)) x = 0.0;
  // Values that would print as -0.0000 (negative zero among them) are zero on the page;
  // write them as such.
  if (x <= 0 && x > -0.00005) x = 0.0;
  char buf[32];
  char* p = buf;
  if (x < 0) *p++ = '-';
  if (char* end = FormatFixed4Fast(p, std::fabs(x))) {
    out.append(buf, end);
    return;
  }
  if (char* end = FormatFixed4(p, std::fabs(x))) {
    out.append(buf, end);
    return;
  }
  // Room for every digit of the largest double (309 before the point) plus sign and decimals.
  char big[320];
  auto res = std::to_chars(big, big + sizeof big, x, std::chars_format::fixed, 4);
  out.append(big, res.ptr);
}

std::string FormatPDFNumber(double x) {
  std::string s;
  AppendPDFNumber(s, x);
  return s;
}

std::string IntToStr(long long value) {
  std::string s;
  AppendInt(s, value);
  return s;
}

void AppendInt(std::string& out, long long value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void AppendRGBToPDF(std::string& s, std::uint32_t rgb) {
  // The 256 possible components, formatted once.
  static const auto components = [] {
    std::array<std::array<char, 6>, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
      std::string text;
      AppendPDFNumber(text, static_cast<double>(byte) / 255.0);
      std::memcpy(table[byte].data(), text.data(), 6);  // always "d.dddd"
    }
    return table;
  }();
  char buf[20];
  for (int i = 0; i < 3; ++i) {
    std::memcpy(buf + 7 * i, components[(rgb >> (8 * i)) & 0xFF].data(), 6);
    if (i < 2) buf[7 * i + 6] = ' ';
  }
  s.append(buf, sizeof buf);
}

std::string RGBToPDF(std::uint32_t rgb) {
  std::string s;
  AppendRGBToPDF(s, rgb);
  return s;
}

void AppendEscapedPDFString(std::string& out, std::string_view text) {
  // The second character of each byte's escape, 0 for bytes written as they are.
  static constexpr auto kEscape = [] {
    std::array<char, 256> table{};
    table['('] = '(';
    table[')'] = ')';
    table['\\'] = '\\';
    table['\r'] = 'r';
    table['\n'] = 'n';
    table['\t'] = 't';
    table['\b'] = 'b';
    table['\f'] = 'f';
    return table;
  }();
  // Runs of bytes that need no escape are appended whole.
  const char* const data = text.data();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char second = kEscape[static_cast<unsigned char>(data[i])];
    if (second == 0) continue;
    out.append(data + start, i - start);
    const char escape[2] = {'\\', second};
    out.append(escape, 2);
    start = i + 1;
  }
  out.append(data + start, text.size() - start);
}

std::string EscapePDFString(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 8);
  AppendEscapedPDFString(s, text);
  return s;
}

std::string HexEncode(std::string_view bytes) {
  std::string s;
  s.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    s += kHexDigits[b >> 4];
    s += kHexDigits[b & 0xF];
  }
  return s;
}

std::string UnicodeHexString(std::u16string_view text) {
  std::string s = "FEFF";
  s.reserve(4 + text.size() * 4);
  for (char16_t u : text) {
    for (int shift = 12; shift >= 0; shift -= 4) s += kHexDigits[(u >> shift) & 0xF];
  }
  return s;
}

std::string FormatZonePart(int biasMinutes) {
  // Sign and magnitude are taken apart so that zones less than an hour from UTC keep their
  // sign on the hours and never get a negative minutes field.
  const int magnitude = std::abs(biasMinutes);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%02d'%02d'", biasMinutes > 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return buf;
}

std::string FormatCreationDate(const engine::TLocalDateTime& w) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "D:%04d%02d%02d%02d%02d%02d", w.Year, w.Month, w.Day, w.Hour, w.Minute,
                w.Second);
  return buf + FormatZonePart(w.BiasMinutes);
}

}  // namespace duetto::pdf
