// Text helpers of the PDF writer: numbers, colours, strings and dates exactly as they go into
// the file. Everything here is locale-free: numbers always use "." and never a thousands
// separator, whatever the user's locale says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/services.h"

namespace duetto::pdf {

// Fixed-point text with exactly four decimals ("612.0000", "-1.5000"). A value that rounds to
// zero is written "0.0000", never "-0.0000".
std::string FormatPDFNumber(double x);
// Appends FormatPDFNumber(x) to out without a temporary string (hot path of page content).
void AppendPDFNumber(std::string& out, double x);

// Decimal text of an integer, classic locale.
std::string IntToStr(long long value);
// Appends IntToStr(value) to out.
void AppendInt(std::string& out, long long value);

// "r g b" of an RGB value 0x00BBGGRR, each component = byte / 255 to four decimals
// ("1.0000 0.0000 0.0000" for red). System colours are resolved by the caller first.
std::string RGBToPDF(std::uint32_t rgb);
void AppendRGBToPDF(std::string& out, std::uint32_t rgb);

// Backslash-escapes "(", ")", "\" and the control bytes CR, LF, TAB, BS and FF.
std::string EscapePDFString(std::string_view text);
// Appends EscapePDFString(text) to out without a temporary string (hot path of page content).
void AppendEscapedPDFString(std::string& out, std::string_view text);
// Two uppercase hexadecimal digits per byte.
std::string HexEncode(std::string_view bytes);
// "FEFF" followed by four uppercase hexadecimal digits per UTF-16 code unit.
std::string UnicodeHexString(std::u16string_view text);

// The zone part of a PDF date from a time-zone bias in minutes (UTC = local + bias):
// -60 gives "+01'00'", 300 gives "-05'00'", -330 gives "+05'30'", 0 gives "+00'00'".
std::string FormatZonePart(int biasMinutes);

// "D:" + yyyymmddhhnnss + the zone part of the moment's standard bias.
std::string FormatCreationDate(const engine::TLocalDateTime& when);

}  // namespace duetto::pdf
