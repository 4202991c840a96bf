// The font and colour registries of the RTF writer. They number fonts and colours in the
// order of first use over the whole document and produce the font and colour tables of the
// file header. Lookups are hashed, so registering costs the same however long the document.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace duetto::rtf {

class TRtfFontRegistry {
 public:
  // The number of the font with this name (exact, case-sensitive) and charset; a new pair is
  // appended and gets the next number, starting at 0.
  int Number(const std::string& name, int charset);

  // The entries of "{\fonttbl...}" in registry order, for a system with this code page.
  std::string TableEntries(int codePage) const;

  std::size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    std::string name;
    int charset;
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::string, int> index_;  // key: charset, NUL, name
};

class TRtfColorRegistry {
 public:
  // The number of the colour (0x00BBGGRR); a new colour is appended. Numbers start at 1:
  // 0 is the automatic colour of the table's leading ";".
  int Number(std::uint32_t rgb);

  // The entries of "{\colortbl;...}" in registry order.
  std::string TableEntries() const;

  std::size_t Count() const { return colors_.size(); }

 private:
  std::vector<std::uint32_t> colors_;
  std::unordered_map<std::uint32_t, int> index_;
};

}  // namespace duetto::rtf
