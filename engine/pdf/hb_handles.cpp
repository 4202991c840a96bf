#include "engine/pdf/hb_handles.h"

#include <algorithm>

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

void DropTablesExcept(hb_subset_input_t* input, hb_face_t* face, std::span<const hb_tag_t> keep) {
  const HarfBuzz& hb = HarfBuzz::Get();
  hb_set_t* drop = hb.subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  hb_tag_t tags[64];
  for (unsigned offset = 0;;) {
    unsigned count = 64;
    hb.face_get_table_tags(face, offset, &count, tags);
    if (count == 0) break;
    for (unsigned i = 0; i < count; ++i)
      if (std::find(keep.begin(), keep.end(), tags[i]) == keep.end()) hb.set_add(drop, tags[i]);
    offset += count;
  }
}

}  // namespace duetto::pdf::detail
