// Text and number forms of the RTF writer: escaping, the two text encodings (ANSI and
// \u escapes), lengths in twips, and the charset that goes with a code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace duetto::rtf {

// The ANSI code page the writer declares in "\ansicpg" and converts text to.
inline constexpr int kAnsiCodePage = 1252;

// Replaces "\" by "\\", "{" by "\{" and "}" by "\}"; every other byte is kept as it is.
std::string EscapeRtfText(std::string_view ansi);
void AppendEscapedRtfText(std::string& out, std::string_view ansi);

// ANSI form: the text in Windows-1252, escaped; a character outside the code page as
// "\uN?" (N the signed UTF-16 code unit, "?" the fallback for readers without Unicode).
std::string EncodeRtfAnsi(std::u16string_view text);

// Unicode form: every UTF-16 code unit above 256 becomes "\u<value>\'<fallback byte>";
// the others are converted to the code page and escaped.
std::string EncodeRtfUnicode(std::u16string_view text);

// Whether a font of this charset takes the ANSI form (charset 0, or 1 on a 1252 system).
bool UsesAnsiForm(int charset, int codePage = kAnsiCodePage);

// The form that belongs to the charset.
std::string EncodeRtfText(std::u16string_view text, int charset);

// The charset that stands for a code page in the font table (0 for an unknown one).
int CharsetForCodePage(int codePage);

// Rounds to the nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
std::int64_t RoundHalfEven(double value);

// A length in the engine's pixel unit as whole twips.
std::int64_t PixelsToTwips(double pixels, double twipsPerPixel);

// Appends an integer in plain decimal, independent of the user's locale.
void AppendInt(std::string& out, std::int64_t value);
std::string IntText(std::int64_t value);

}  // namespace duetto::rtf
