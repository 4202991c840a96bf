// Turns web addresses, e-mail addresses and file paths in encoded RTF text into hyperlink
// fields, using the engine's link finder.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/rtf/rtf_registry.h"

namespace duetto::rtf {

// Finds the next link token in a text from a 1-based position (0 at first), moves the
// position to the token's first character and returns the token; empty when there is none.
using TLinkFinder = std::function<std::u16string(std::u16string_view text, int& position)>;

// The encoded text (escaped, code page bytes) with every token the finder reports replaced by
// one field at the place where it stands. Each occurrence becomes its own field; a field is
// never placed inside another. Blue joins the colour table only when a link is written.
std::string LinkifyRtf(std::string_view encoded, TRtfColorRegistry& colors, const TLinkFinder& finder);

// The same with the engine's link finder.
std::string LinkifyRtf(std::string_view encoded, TRtfColorRegistry& colors);

}  // namespace duetto::rtf
