// HarfBuzz, which subsets the faces the PDF fonts embed, and owners of its handles that free
// each handle once, on every path. libharfbuzz and libharfbuzz-subset are opened on the first
// subset, so a document that embeds no font never loads them (nor graphite2 and glib, which
// they bring along).
#pragma once

#include <hb-subset.h>
#include <hb.h>

#include <memory>
#include <optional>
#include <span>

#include "engine/lazy_library.h"

namespace duetto::pdf::detail {

// clang-format off
// The functions of libharfbuzz used here, without their "hb_" prefix.
#define DUETTO_HB_FUNCTIONS(X)                                                                       \
  X(blob_create) X(blob_destroy) X(blob_get_data) X(face_create) X(face_destroy)                     \
  X(face_get_glyph_count) X(face_get_table_tags) X(face_reference_blob) X(face_reference_table)      \
  X(map_get) X(set_add) X(set_add_range) X(set_clear) X(set_invert)
// The functions of libharfbuzz-subset.
#define DUETTO_HB_SUBSET_FUNCTIONS(X)                                                                \
  X(subset_input_create_or_fail) X(subset_input_destroy) X(subset_input_glyph_set)                   \
  X(subset_input_set) X(subset_input_set_flags) X(subset_input_unicode_set) X(subset_or_fail)        \
  X(subset_plan_create_or_fail) X(subset_plan_destroy) X(subset_plan_execute_or_fail)                \
  X(subset_plan_old_to_new_glyph_mapping)
// clang-format on

// Both libraries, opened once and closed at exit, with their functions looked up once: call
// HarfBuzz::Get().set_add(...) where the headers have hb_set_add(...).
class HarfBuzz {
 public:
#define DUETTO_HB_MEMBER(name) decltype(&::hb_##name) name = nullptr;
  DUETTO_HB_FUNCTIONS(DUETTO_HB_MEMBER)
  DUETTO_HB_SUBSET_FUNCTIONS(DUETTO_HB_MEMBER)
#undef DUETTO_HB_MEMBER

  // The libraries; throws engine::LibraryUnavailable naming the one that cannot be opened. A
  // failed attempt is tried again on the next call.
  static const HarfBuzz& Get();

  HarfBuzz(const HarfBuzz&) = delete;
  HarfBuzz& operator=(const HarfBuzz&) = delete;

 private:
  HarfBuzz();

  engine::LazyLibrary core_;
  std::optional<engine::LazyLibrary> subset_;  // opened once the core's functions are bound
};

// The owners; a handle only exists once the libraries are open.
struct HbBlobDeleter {
  void operator()(hb_blob_t* b) const { HarfBuzz::Get().blob_destroy(b); }
};
struct HbFaceDeleter {
  void operator()(hb_face_t* f) const { HarfBuzz::Get().face_destroy(f); }
};
struct HbInputDeleter {
  void operator()(hb_subset_input_t* i) const { HarfBuzz::Get().subset_input_destroy(i); }
};
struct HbPlanDeleter {
  void operator()(hb_subset_plan_t* p) const { HarfBuzz::Get().subset_plan_destroy(p); }
};
using HbBlob = std::unique_ptr<hb_blob_t, HbBlobDeleter>;
using HbFace = std::unique_ptr<hb_face_t, HbFaceDeleter>;
using HbInput = std::unique_ptr<hb_subset_input_t, HbInputDeleter>;
using HbPlan = std::unique_ptr<hb_subset_plan_t, HbPlanDeleter>;

// Marks every table of `face` but those in `keep` to be dropped by the subset `input` makes.
void DropTablesExcept(hb_subset_input_t* input, hb_face_t* face, std::span<const hb_tag_t> keep);

}  // namespace duetto::pdf::detail
