// Folding text for search: case folded, accents dropped, so that "resume" finds "Résumé" and
// "STRASSE" finds "Straße". ICU does the work (compatibility decomposition, so that ligatures,
// full- and half-width forms, superscripts and the like become the plain characters; then the
// accents are dropped; then Unicode case folding), so every script folds by its own rules. Only
// the accents of the combining diacritical blocks (Latin, Greek, Cyrillic) are dropped: vowel
// signs and other marks of Indic scripts, Thai, Arabic, Hebrew and kana are part of the word.
// A few Latin letters that have no decomposition (ø, æ, œ, ł, đ, ß) and the typographic quotes
// and dashes of Windows-1252 get a small table of their own. Hangul syllables are kept whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace duetto::workbook {

// `utf8` folded. When `origins` is given it receives, for every byte of the result, the byte
// offset in `utf8` of the character it came from, plus one final entry `utf8.size()`.
// Malformed UTF-8 bytes are skipped.
std::string foldForSearch(std::string_view utf8, std::vector<std::uint32_t>* origins = nullptr);

// The byte range in the original text of the folded range [begin, end), given the origins of
// foldForSearch; the range covers whole characters (with any accents that were dropped).
struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};
TextRange originalRange(const std::vector<std::uint32_t>& origins, std::size_t begin, std::size_t end);

// The words of a search query, folded: split at spaces, tabs and line breaks; empty words
// dropped; duplicates kept once.
std::vector<std::string> searchWords(std::string_view query);

}  // namespace duetto::workbook
