// FreeType owners (see freetype_handles.h).
#include "engine/freetype_handles.h"

#include <stdexcept>

namespace duetto::engine::detail {

TFreeTypeLibrary::TFreeTypeLibrary() {
  if (FT_Init_FreeType(&library_) != 0) {
    // Keeps the member null after a failed start, whatever FreeType left in it.
    library_ = nullptr;
    throw std::runtime_error("FreeType could not be initialised");
  }
}

TFreeTypeLibrary::~TFreeTypeLibrary() {
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

TFreeTypeLibrary& TFreeTypeLibrary::operator=(TFreeTypeLibrary&& other) noexcept {
  if (this != &other) {
    // Releases the library this object holds before taking the other's. The other is left empty,
    // so its destructor frees nothing.
    if (library_ != nullptr) FT_Done_FreeType(library_);
    library_ = std::exchange(other.library_, nullptr);
  }
  return *this;
}

TFreeTypeFace::TFreeTypeFace(FT_Library library, const std::string& path, int index) noexcept {
  // A failure, including a null library as passed for fonts with no file, leaves an empty owner
  // instead of throwing.
  if (FT_New_Face(library, path.c_str(), index, &face_) != 0) face_ = nullptr;
}

TFreeTypeFace::~TFreeTypeFace() {
  if (face_ != nullptr) FT_Done_Face(face_);
}

TFreeTypeFace& TFreeTypeFace::operator=(TFreeTypeFace&& other) noexcept {
  if (this != &other) {
    if (face_ != nullptr) FT_Done_Face(face_);
    face_ = std::exchange(other.face_, nullptr);
  }
  return *this;
}

}  // namespace duetto::engine::detail
