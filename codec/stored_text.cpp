// Stored text: Windows-1252 where it suffices, the byte-order mark and UTF-8 elsewhere.
#include "codec/stored_text.h"

#include "codec/cp1252.h"

namespace duetto::codec {

std::string encodeStoredText(std::string_view utf8) {
  bool lossy = false;
  std::string bytes = encodeCp1252FromUtf8(utf8, &lossy);
  if (!lossy && !std::string_view(bytes).starts_with(kUtf8Mark)) return bytes;
  // Repaired, so that what is written is well-formed UTF-8.
  return std::string(kUtf8Mark) + repairUtf8(utf8);
}

std::string decodeStoredText(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return repairUtf8(bytes.substr(kUtf8Mark.size()));
  return decodeCp1252ToUtf8(bytes);
}

std::u16string decodeStoredTextToUtf16(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return utf8ToUtf16(bytes.substr(kUtf8Mark.size()));
  return decodeCp1252(bytes);
}

}  // namespace duetto::codec
