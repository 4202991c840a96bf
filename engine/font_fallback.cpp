// Fallback faces through fontconfig: a pattern of the font's family and style that asks for
// the character, and a check that the face fontconfig returns really has it.
#include "engine/font_fallback.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include <fontconfig/fontconfig.h>

#include "codec/cp1252.h"
#include "engine/freetype_handles.h"

namespace duetto::engine {
namespace {

// Lets the unique_ptr aliases below release fontconfig objects on every early return of
// MatchForCharacter.
struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcCharSetDeleter {
  void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;
using FcCharSetPtr = std::unique_ptr<FcCharSet, FcCharSetDeleter>;

// The face fontconfig offers for `cp` in the font's family and style, when it has the glyph
// in outlines (a colour bitmap face could not be embedded).
std::optional<TFontFileMatch> MatchForCharacter(const TFont& font, char32_t cp) {
  // When fontconfig cannot load its configuration, no fallback is offered and the caller keeps the
  // font's own face.
  if (FcInit() != FcTrue) return std::nullopt;
  FcPatternPtr pattern(FcPatternCreate());
  FcCharSetPtr wanted(FcCharSetCreate());
  if (!pattern || !wanted) return std::nullopt;
  FcCharSetAddChar(wanted.get(), cp);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(font.Name.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, font.Style.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, font.Style.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // The character set asks fontconfig to prefer faces that cover `cp`, while family, weight and
  // slant keep the match close to the requested font.
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
  // Config substitution has to run before default substitution, and both before FcFontMatch, so
  // that aliases and defaults are filled in.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return std::nullopt;
  FcCharSet* has = nullptr;
  FcBool outline = FcFalse;
  FcChar8* file = nullptr;
  // FcFontMatch returns the closest face even when no installed face has the character, so
  // coverage is checked again on the result, together with outlines and a file path.
  if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, cp) ||
      FcPatternGetBool(match.get(), FC_OUTLINE, 0, &outline) != FcResultMatch || !outline ||
      FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) {
    return std::nullopt;
  }
  TFontFileMatch found;
  // The strings read from `match` belong to it and are freed when it is destroyed on return.
  found.Path = reinterpret_cast<const char*>(file);
  int index = 0;
  // When the match carries no face index, FaceIndex keeps its default.
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) found.FaceIndex = index;
  FcChar8* family = nullptr;
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch && family) {
    found.Family = reinterpret_cast<const char*>(family);
  }
  return found;
}

}  // namespace

// The code point counts as Windows-1252 only when the codec maps it to a byte.
bool AlwaysOwnFace(char32_t cp) { return codec::unicodeToCp1252(cp).has_value(); }

struct TFontFallback::Impl {
  using FontKey = std::tuple<std::string, bool, bool>;
  using CharKey = std::tuple<std::string, bool, bool, char32_t>;

  // Created on the first own-face lookup, so FreeType starts only when some non-Windows-1252
  // character needs checking.
  std::optional<detail::TFreeTypeLibrary> library;
  std::map<FontKey, detail::TFreeTypeFace> ownFaces;  // empty owner: the font has no file
  // Misses are cached as nullopt too, so a character with no fallback is not matched again.
  std::map<CharKey, std::optional<TFontFileMatch>> answers;

  bool OwnFaceHasGlyph(const TFont& font, char32_t cp) {
    const FontKey key{font.Name, font.Style.Bold, font.Style.Italic};
    auto it = ownFaces.find(key);
    if (it == ownFaces.end()) {
      if (!library) library.emplace();
      // A font with no file stores an empty owner, so later lookups return false without searching
      // again.
      const auto file = FindFontFile(font.Name, font.Style.Bold, font.Style.Italic);
      it = ownFaces
               .emplace(key, file ? detail::TFreeTypeFace(library->get(), file->Path, file->FaceIndex)
                                  : detail::TFreeTypeFace(nullptr, std::string(), 0))
               .first;
    }
    FT_Face face = it->second.get();
    // Glyph index 0 is FreeType's missing glyph, so it means the own face lacks `cp`.
    return face && FT_Get_Char_Index(face, cp) != 0;
  }
};

TFontFallback::TFontFallback() : impl_(std::make_unique<Impl>()) {}
TFontFallback::~TFontFallback() = default;

const TFontFileMatch* TFontFallback::FallbackFor(const TFont& font, char32_t cp) {
  // Testing Windows-1252 first keeps such text from opening the own face at all.
  if (AlwaysOwnFace(cp)) return nullptr;
  return FallbackFor(font, cp, impl_->OwnFaceHasGlyph(font, cp));
}

const TFontFileMatch* TFontFallback::FallbackFor(const TFont& font, char32_t cp, bool ownFaceHasGlyph) {
  if (ownFaceHasGlyph || AlwaysOwnFace(cp)) return nullptr;
  const Impl::CharKey key{font.Name, font.Style.Bold, font.Style.Italic, cp};
  auto it = impl_->answers.find(key);
  // Entries are never erased and std::map nodes do not move, so the returned pointer stays valid
  // for the object's lifetime.
  if (it == impl_->answers.end()) it = impl_->answers.emplace(key, MatchForCharacter(font, cp)).first;
  return it->second ? &*it->second : nullptr;
}

}  // namespace duetto::engine
