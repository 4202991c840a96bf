// Text and number forms of the RTF writer.
#include "engine/rtf/rtf_text.h"

#include <charconv>
#include <cmath>

#include "codec/cp1252.h"
#include "engine/text_measure.h"

namespace duetto::rtf {

void AppendEscapedRtfText(std::string& out, std::string_view ansi) {
  // Runs of bytes that need nothing are appended whole.
  std::size_t start = 0;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    const char c = ansi[i];
    const bool control = c >= 0 && c < 0x20 && c != '\r' && c != '\n';
    if (!control && c != '\\' && c != '{' && c != '}') continue;
    out.append(ansi.data() + start, i - start);
    start = i + 1;
    if (control) {
      // As the engine measured it: a tab as four blanks, another control as one; unbreakable,
      // because the engine did not break the line there either.
      for (int n = c == '\t' ? engine::kTabBlanks : 1; n > 0; --n) out += "\\~";
    } else {
      out += '\\';
      out += c;
    }
  }
  out.append(ansi.data() + start, ansi.size() - start);
}

std::string EscapeRtfText(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  AppendEscapedRtfText(out, ansi);
  return out;
}

std::string EncodeRtfAnsi(std::u16string_view text) {
  bool outside = false;
  std::string ansi = codec::encodeCp1252(text, &outside);
  if (!outside) return EscapeRtfText(ansi);
  // Characters outside the code page as "\uN?" (N the signed 16-bit code unit, each half of a
  // surrogate pair on its own; "?" what a reader without Unicode shows), the rest as before.
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t unit : text) {
    if (const auto byte = codec::unicodeToCp1252(unit); byte && (unit < 0xD800 || unit > 0xDFFF)) {
      AppendEscapedRtfText(out, std::string_view(reinterpret_cast<const char*>(&*byte), 1));
    } else {
      out += "\\u";
      AppendInt(out, static_cast<std::int16_t>(unit));
      out += '?';
    }
  }
  return out;
}

std::string EncodeRtfUnicode(std::u16string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char16_t unit : text) {
    if (unit > 256) {
      // A surrogate half or a character outside the code page falls back to "?".
      const auto fallback = codec::unicodeToCp1252(unit).value_or('?');
      out += "\\u";
      AppendInt(out, static_cast<std::uint16_t>(unit));
      out += "\\'";
      out += kHex[fallback >> 4];
      out += kHex[fallback & 0x0F];
    } else {
      AppendEscapedRtfText(out, codec::encodeCp1252(std::u16string_view(&unit, 1)));
    }
  }
  return out;
}

bool UsesAnsiForm(int charset, int codePage) { return charset == 0 || (charset == 1 && codePage == 1252); }

std::string EncodeRtfText(std::u16string_view text, int charset) {
  return UsesAnsiForm(charset) ? EncodeRtfAnsi(text) : EncodeRtfUnicode(text);
}

int CharsetForCodePage(int codePage) {
  struct Entry {
    int charset;
    int codePage;
  };
  static constexpr Entry kTable[] = {
      {0, 1252},   {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950}, {161, 1253}, {162, 1254},
      {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250}, {0, 1200},
  };
  for (const Entry& e : kTable)
    if (e.codePage == codePage) return e.charset;
  return 0;
}

std::int64_t RoundHalfEven(double value) {
  const double floorValue = std::floor(value);
  const double fraction = value - floorValue;
  auto result = static_cast<std::int64_t>(floorValue);
  if (fraction > 0.5 || (fraction == 0.5 && (result % 2 != 0))) ++result;
  return result;
}

std::int64_t PixelsToTwips(double pixels, double twipsPerPixel) {
  return RoundHalfEven(pixels * twipsPerPixel);
}

void AppendInt(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string IntText(std::int64_t value) {
  std::string out;
  AppendInt(out, value);
  return out;
}

}  // namespace duetto::rtf
