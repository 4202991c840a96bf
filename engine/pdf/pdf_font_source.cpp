// Font file lookup through fontconfig.
#include "engine/pdf/pdf_font_source.h"

#include <memory>

#include <fontconfig/fontconfig.h>

namespace duetto::pdf {

namespace {
// Gives the pattern pointers a deleter, so every early return below frees the fontconfig patterns
// it created.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
}  // namespace

// Builds a pattern from family, weight and slant, lets fontconfig expand it, and takes the best
// match, so a family that is not installed still resolves to a fallback face.
std::optional<FontFileRef> FindFontFile(const std::string& family, bool bold, bool italic) {
    if (!FcInit()) return std::nullopt;
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The configuration and default substitutions must run before FcFontMatch.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    FontFileRef ref;
    // The string belongs to the match pattern, so it is copied here before that pattern is
    // destroyed.
    ref.path = reinterpret_cast<const char*>(file);
    int index = 0;
    // A match without a face index keeps index 0.
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) ref.index = index;
    return ref;
}

}  // namespace duetto::pdf
