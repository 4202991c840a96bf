// Item helpers and the page container.
#include "engine/items.h"

namespace duetto::engine {

const std::u16string& TgtTextItem::Text() const {
  static const std::u16string kEmpty;
  return Lines.empty() ? kEmpty : Lines.front();
}

TgtPageItem::TgtPageItem(TgtCustomDocumentEngine* engine, const TgtPageSettings& page)
    : Engine(engine), PageSettings(page) {
  PageSettings.SetUnitFactor(1.0);
}

}  // namespace duetto::engine
