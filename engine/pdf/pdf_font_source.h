// Where the PDF writer gets font data: an installed font file found by family name and style,
// and the quantities it measures in it. The lookup goes through fontconfig, so a family that
// is not installed resolves to a metric-compatible or fallback face as the desktop would.
#pragma once

#include <optional>
#include <string>

namespace duetto::pdf {

struct FontFileRef {
    std::string path;
    int index = 0;  // face index inside a collection file
};

// The installed font file for (family, bold, italic), or nothing when fontconfig finds none.
std::optional<FontFileRef> FindFontFile(const std::string& family, bool bold, bool italic);

}  // namespace duetto::pdf
