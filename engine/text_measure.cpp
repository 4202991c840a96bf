// Text measurement through fontconfig and FreeType.
#include "engine/text_measure.h"

#include <stdexcept>

namespace duetto::engine {

struct TFreeTypeTextMeasurer::Impl {};

std::optional<TFontFileMatch> FindFontFile(const std::string&, bool, bool) {
  throw std::logic_error("not implemented yet");
}

TFreeTypeTextMeasurer::TFreeTypeTextMeasurer() : impl_(std::make_unique<Impl>()) {}
TFreeTypeTextMeasurer::~TFreeTypeTextMeasurer() = default;
TSize TFreeTypeTextMeasurer::TextExtent(std::u16string_view, const TFont&, int) {
  throw std::logic_error("not implemented yet");
}
TFontPixelMetrics TFreeTypeTextMeasurer::Metrics(const TFont&, int) { throw std::logic_error("not implemented yet"); }
int TFreeTypeTextMeasurer::CharAdvance(char16_t, const TFont&, int) { throw std::logic_error("not implemented yet"); }
void TFreeTypeTextMeasurer::PinFontFile(const std::string&) {}

std::shared_ptr<ITextMeasurer> DefaultTextMeasurer() {
  static std::shared_ptr<ITextMeasurer> measurer = std::make_shared<TFreeTypeTextMeasurer>();
  return measurer;
}

}  // namespace duetto::engine
