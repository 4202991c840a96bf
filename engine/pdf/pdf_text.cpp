// Locale-free text helpers of the PDF writer.
#include "engine/pdf/pdf_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>

namespace duetto::pdf {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

void AppendPDFNumber(std::string& out, double x) {
    if (!std::isfinite(x)) x = 0.0;
    // Values that would print as -0.0000 (negative zero among them) are zero on the page;
    // write them as such.
    if (x <= 0 && x > -0.00005) x = 0.0;
    // Room for every digit of the largest double (309 before the point) plus sign and decimals.
    char buf[320];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 4);
    out.append(buf, res.ptr);
}

std::string FormatPDFNumber(double x) {
    std::string s;
    AppendPDFNumber(s, x);
    return s;
}

std::string IntToStr(long long value) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

void AppendRGBToPDF(std::string& s, std::uint32_t rgb) {
    for (int shift = 0; shift <= 16; shift += 8) {
        if (shift) s += ' ';
        AppendPDFNumber(s, static_cast<double>((rgb >> shift) & 0xFF) / 255.0);
    }
}

std::string RGBToPDF(std::uint32_t rgb) {
    std::string s;
    AppendRGBToPDF(s, rgb);
    return s;
}

std::string EscapePDFString(std::string_view text) {
    std::string s;
    s.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
            case '(': s += "\\("; break;
            case ')': s += "\\)"; break;
            case '\\': s += "\\\\"; break;
            case '\r': s += "\\r"; break;
            case '\n': s += "\\n"; break;
            case '\t': s += "\\t"; break;
            case '\b': s += "\\b"; break;
            case '\f': s += "\\f"; break;
            default: s += c;
        }
    }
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
    std::snprintf(buf, sizeof buf, "%c%02d'%02d'", biasMinutes > 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return buf;
}

std::string FormatCreationDate(const engine::TLocalDateTime& w) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "D:%04d%02d%02d%02d%02d%02d", w.Year, w.Month, w.Day, w.Hour, w.Minute,
                  w.Second);
    return buf + FormatZonePart(w.BiasMinutes);
}

}  // namespace duetto::pdf
