// Colours, the screen and the font height.
#include "engine/types.h"

#include <cmath>

namespace duetto::engine {

namespace {
// Shared by TScreen's getter and setter and read by TFont::Height on every call; it stays 96 until
// SetPixelsPerInch changes it.
int g_pixelsPerInch = 96;

// The classic desktop scheme, 0x00BBGGRR, by system colour index.
constexpr std::uint32_t kSystemColors[] = {
    0xC8D0D4, 0x984E00, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080,
    0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000, 0xE1FFFF,
};
}  // namespace

std::uint32_t ColorToRGB(TColor color) {
  const auto value = static_cast<std::uint32_t>(color);
  // A set top bit marks a system colour whose low byte indexes the table; an index past the
  // table's end resolves to black (0).
  if (value & 0x80000000u) {
    const std::uint32_t index = value & 0xFFu;
    if (index < std::size(kSystemColors)) return kSystemColors[index];
    return 0;
  }
  return value & 0x00FFFFFFu;
}

int TScreen::PixelsPerInch() { return g_pixelsPerInch; }

void TScreen::SetPixelsPerInch(int pixelsPerInch) {
  if (pixelsPerInch >= 1) g_pixelsPerInch = pixelsPerInch;
}

int TFont::Height() const {
  // Rounded, then negated: 10 pt at 96 pixels per inch is 10 × 96 / 72 = 13.33, so the height is
  // -13.
  return -static_cast<int>(std::lround(Size * static_cast<double>(TScreen::PixelsPerInch()) / 72.0));
}

}  // namespace duetto::engine
