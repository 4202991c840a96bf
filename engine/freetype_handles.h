// Move-only owners of a FreeType library and of a face opened from a font file, shared by the
// text measurer and the PDF writer's font measuring. Internal: only code that links FreeType
// itself includes this header.
#pragma once

#include <string>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace duetto::engine::detail {

class TFreeTypeLibrary {
 public:
  TFreeTypeLibrary();  // throws std::runtime_error when FreeType cannot start
  ~TFreeTypeLibrary();
  TFreeTypeLibrary(TFreeTypeLibrary&& other) noexcept : library_(std::exchange(other.library_, nullptr)) {}
  TFreeTypeLibrary& operator=(TFreeTypeLibrary&& other) noexcept;
  TFreeTypeLibrary(const TFreeTypeLibrary&) = delete;
  TFreeTypeLibrary& operator=(const TFreeTypeLibrary&) = delete;

  FT_Library get() const noexcept { return library_; }

 private:
  FT_Library library_ = nullptr;
};

class TFreeTypeFace {
 public:
  // Opens face `index` of the file; the owner is empty when FreeType cannot open it.
  TFreeTypeFace(FT_Library library, const std::string& path, int index) noexcept;
  ~TFreeTypeFace();
  TFreeTypeFace(TFreeTypeFace&& other) noexcept : face_(std::exchange(other.face_, nullptr)) {}
  TFreeTypeFace& operator=(TFreeTypeFace&& other) noexcept;
  TFreeTypeFace(const TFreeTypeFace&) = delete;
  TFreeTypeFace& operator=(const TFreeTypeFace&) = delete;

  FT_Face get() const noexcept { return face_; }
  explicit operator bool() const noexcept { return face_ != nullptr; }

 private:
  FT_Face face_ = nullptr;
};

}  // namespace duetto::engine::detail
