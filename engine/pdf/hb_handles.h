// Owners of HarfBuzz's handles, which subsets the faces the PDF fonts embed: each handle is
// freed once, on every path.
#pragma once

#include <hb-subset.h>
#include <hb.h>

#include <memory>
#include <span>

namespace duetto::pdf::detail {

struct HbBlobDeleter {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct HbFaceDeleter {
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct HbInputDeleter {
  void operator()(hb_subset_input_t* i) const { hb_subset_input_destroy(i); }
};
struct HbPlanDeleter {
  void operator()(hb_subset_plan_t* p) const { hb_subset_plan_destroy(p); }
};
using HbBlob = std::unique_ptr<hb_blob_t, HbBlobDeleter>;
using HbFace = std::unique_ptr<hb_face_t, HbFaceDeleter>;
using HbInput = std::unique_ptr<hb_subset_input_t, HbInputDeleter>;
using HbPlan = std::unique_ptr<hb_subset_plan_t, HbPlanDeleter>;

// Marks every table of `face` but those in `keep` to be dropped by the subset `input` makes.
void DropTablesExcept(hb_subset_input_t* input, hb_face_t* face, std::span<const hb_tag_t> keep);

}  // namespace duetto::pdf::detail
