// Font and colour numbering and the two tables of the RTF file header.
#include "engine/rtf/rtf_registry.h"

#include "engine/rtf/rtf_text.h"

namespace duetto::rtf {

// The key is the charset's decimal text, a NUL, then the name, so charset 1 with "2Arial" and
// charset 12 with "Arial" stay apart. A repeated key returns its first number and appends nothing.
int TRtfFontRegistry::Number(const std::string& name, int charset) {
  std::string key = IntText(charset);
  key += '\0';
  key += name;
  const auto [it, inserted] = index_.try_emplace(std::move(key), static_cast<int>(entries_.size()));
  if (inserted) entries_.push_back({name, charset});
  return it->second;
}

std::string TRtfFontRegistry::TableEntries(int codePage) const {
  std::string out;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    out += "{\\f";
    AppendInt(out, static_cast<std::int64_t>(i));
    // On a 1252 system each font keeps its own charset, left out when it is 1; any other code page
    // gives every font that code page's charset.
    if (codePage == 1252) {
      if (e.charset != 1) {
        out += "\\fcharset";
        AppendInt(out, e.charset);
      }
    } else {
      out += "\\fcharset";
      AppendInt(out, CharsetForCodePage(codePage));
    }
    out += ' ';
    out += e.name;  // font names go out as they are, unescaped
    out += ";}";
  }
  return out;
}

int TRtfColorRegistry::Number(std::uint32_t rgb) {
  // The top byte is dropped, so 0xFF0000FF and 0x000000FF share one number.
  rgb &= 0x00FFFFFFu;
  const auto [it, inserted] = index_.try_emplace(rgb, static_cast<int>(colors_.size()) + 1);
  if (inserted) colors_.push_back(rgb);
  return it->second;
}

std::string TRtfColorRegistry::TableEntries() const {
  std::string out;
  for (std::uint32_t c : colors_) {
    out += "\\red";
    // Red sits in the low byte and blue in the third.
    AppendInt(out, c & 0xFF);
    out += "\\green";
    AppendInt(out, (c >> 8) & 0xFF);
    out += "\\blue";
    AppendInt(out, (c >> 16) & 0xFF);
    out += ';';
  }
  return out;
}

}  // namespace duetto::rtf
