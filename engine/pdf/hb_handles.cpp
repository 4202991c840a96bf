/*
 * Fills a subset input's drop-table set from a face's table tags, so the subset keeps only listed
 * tables.
 */
#include "engine/pdf/hb_handles.h"

#include <algorithm>

namespace duetto::pdf::detail {

void DropTablesExcept(hb_subset_input_t* input, hb_face_t* face, std::span<const hb_tag_t> keep) {
  hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  hb_tag_t tags[64];
  for (unsigned offset = 0;;) {
    unsigned count = 64;
    // Reads up to 64 tags from offset; count returns how many were written, 0 past the end.
    hb_face_get_table_tags(face, offset, &count, tags);
    if (count == 0) break;
    for (unsigned i = 0; i < count; ++i)
      if (std::find(keep.begin(), keep.end(), tags[i]) == keep.end()) hb_set_add(drop, tags[i]);
    offset += count;
  }
}

}  // namespace duetto::pdf::detail
