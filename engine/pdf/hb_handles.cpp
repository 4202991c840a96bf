#include "engine/pdf/hb_handles.h"

namespace duetto::pdf::detail {

const HarfBuzz& HarfBuzz::Get() {
  static const HarfBuzz harfBuzz;
  return harfBuzz;
}

HarfBuzz::HarfBuzz()
    : core_({"libharfbuzz.so.0", "font library", "libharfbuzz0b", "Fonts cannot be embedded"}) {
#define DUETTO_HB_LOOKUP(name) core_.Bind(name, "hb_" #name);
  DUETTO_HB_FUNCTIONS(DUETTO_HB_LOOKUP)
#undef DUETTO_HB_LOOKUP
  // The subsetter needs the core library: a core that is not HarfBuzz is named as such above
  // rather than as a symbol the subsetter misses.
  subset_.emplace(engine::LazyLibraryNames{"libharfbuzz-subset.so.0", "font subsetting library",
                                           "libharfbuzz-subset0", "Fonts cannot be embedded"});
#define DUETTO_HB_LOOKUP(name) subset_->Bind(name, "hb_" #name);
  DUETTO_HB_SUBSET_FUNCTIONS(DUETTO_HB_LOOKUP)
#undef DUETTO_HB_LOOKUP
}

}  // namespace duetto::pdf::detail
