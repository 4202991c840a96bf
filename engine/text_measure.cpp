// Text measurement through fontconfig (family lookup, aliases such as "Arial" → Liberation
// Sans) and FreeType (whole-pixel metrics). Faces, size metrics and advances are cached.
#include "engine/text_measure.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "engine/font_fallback.h"
#include "engine/freetype_handles.h"

namespace duetto::engine {

namespace {

struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

bool FontconfigReady() {
  static const bool ready = FcInit() == FcTrue;
  return ready;
}

}  // namespace

bool HasBlankedControls(std::u16string_view text) {
  // Four code units at a time: (x - 0x20 in each lane) & ~x has a lane's top bit set only if
  // some lane is below the blank (a borrow reaches a lane only from a lower one that is), so
  // the test is exact for "none"; a group that may hold one is looked at unit by unit.
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  for (; end - p >= 4; p += 4) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if (((x - 0x0020002000200020ULL) & ~x & 0x8000800080008000ULL) == 0) continue;
    for (int k = 0; k < 4; ++k)
      if (IsBlankedControl(p[k])) return true;
  }
  for (; p != end; ++p)
    if (*p < 0x20 && IsBlankedControl(*p)) return true;
  return false;
}

std::u16string BlankControls(std::u16string_view text) {
  // Most texts have none: they are copied whole.
  if (!HasBlankedControls(text)) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'\t') {
      out.append(kTabBlanks, u' ');
    } else {
      out += IsBlankedControl(c) ? u' ' : c;
    }
  }
  return out;
}

namespace {

std::optional<TFontFileMatch> MatchFontFile(FcConfig* config, const std::string& family, bool bold,
                                            bool italic) {
  FcPatternPtr pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcPatternPtr match(FcFontMatch(config, pattern.get(), &result));
  if (!match) return std::nullopt;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
  TFontFileMatch found;
  found.Path = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) found.FaceIndex = index;
  FcChar8* foundFamily = nullptr;
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &foundFamily) == FcResultMatch && foundFamily) {
    found.Family = reinterpret_cast<const char*>(foundFamily);
  }
  return found;
}

// A configuration reference that is given back when it goes.
struct FcConfigReleaser {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
using FcConfigRef = std::unique_ptr<FcConfig, FcConfigReleaser>;

}  // namespace

std::optional<TFontFileMatch> FindFontFile(const std::string& family, bool bold, bool italic) {
  if (!FontconfigReady()) return std::nullopt;
  // Matching scores every installed font, so each family and style is matched once for each
  // configuration: the measurer and the PDF writer ask for the same fonts. Taking the current
  // configuration also lets fontconfig replace it when its files or font folders changed; the
  // answers kept for an earlier configuration are then forgotten.
  FcConfigRef config(FcConfigReference(nullptr));
  if (!config) return std::nullopt;
  using Key = std::tuple<std::string, bool, bool>;
  static std::mutex guard;
  const std::lock_guard lock(guard);
  static FcConfig* answered = nullptr;
  static std::map<Key, std::optional<TFontFileMatch>> answers;
  if (answered != config.get()) {
    answers.clear();
    answered = config.get();
  }
  Key key{family, bold, italic};
  if (auto it = answers.find(key); it != answers.end()) return it->second;
  auto found = MatchFontFile(config.get(), family, bold, italic);
  answers.emplace(std::move(key), found);
  return found;
}

namespace {

struct FreeDeleter {
  void operator()(std::int16_t* p) const { std::free(p); }
};
using TAdvanceTable = std::unique_ptr<std::int16_t[], FreeDeleter>;

}  // namespace

struct TFreeTypeTextMeasurer::Impl {
  struct FaceEntry;
  struct SizeCache {
    FaceEntry* owner = nullptr;
    TFontPixelMetrics metrics;
    // Per BMP code unit the advance stored as ~advance (so negative), 0 = not yet measured.
    // Zero-filled by the system: the pages of characters never measured are never touched, so
    // a size costs the few pages its text uses, not 128 KiB written at its first use.
    TAdvanceTable bmp;
    std::unordered_map<char32_t, int> astral;
  };
  struct FaceEntry {
    std::unique_ptr<detail::TFreeTypeFace> face;
    std::map<int, SizeCache> sizes;  // by em pixels
    int activeEm = -1;
  };
  using FaceKey = std::tuple<std::string, bool, bool>;

  detail::TFreeTypeLibrary library;
  TFontFallback fallback;
  std::map<FaceKey, FaceEntry*> byFont;
  std::map<std::pair<std::string, int>, std::unique_ptr<FaceEntry>> byFile;
  std::string pinnedFile;

  // The last lookup, so a run of measurements in one font skips the maps.
  std::string lastName;
  bool lastBold = false;
  bool lastItalic = false;
  int lastPoints = -1;  // the font size and resolution that gave lastSize
  int lastPixelsPerInch = -1;
  FaceEntry* lastFace = nullptr;
  SizeCache* lastSize = nullptr;

  FaceEntry& Face(const TFont& font) {
    FaceKey key{font.Name, font.Style.Bold, font.Style.Italic};
    auto it = byFont.find(key);
    if (it != byFont.end()) return *it->second;
    std::string path = pinnedFile;
    int index = 0;
    if (path.empty()) {
      auto match = FindFontFile(font.Name, font.Style.Bold, font.Style.Italic);
      if (!match) throw std::runtime_error("No font found for " + font.Name);
      path = match->Path;
      index = match->FaceIndex;
    }
    FaceEntry& slot = FileFace(path, index);
    byFont.emplace(key, &slot);
    return slot;
  }

  FaceEntry& FileFace(const std::string& path, int index) {
    const std::pair<std::string, int> fileKey{path, index};
    auto& slot = byFile[fileKey];
    if (!slot) {
      // Opened before it is stored: a file that fails leaves no entry without a face behind.
      auto face = std::make_unique<detail::TFreeTypeFace>(library.get(), path, index);
      if (!*face) {
        byFile.erase(fileKey);
        throw std::runtime_error("Font file could not be opened: " + path);
      }
      slot = std::make_unique<FaceEntry>();
      slot->face = std::move(face);
    }
    return *slot;
  }

  void Activate(FaceEntry& entry, int em) {
    if (entry.activeEm != em) {
      FT_Set_Pixel_Sizes(entry.face->get(), 0, static_cast<FT_UInt>(em));
      entry.activeEm = em;
    }
  }

  SizeCache& Size(FaceEntry& entry, int em) {
    auto it = entry.sizes.find(em);
    if (it != entry.sizes.end()) return it->second;
    SizeCache& cache = entry.sizes[em];
    cache.owner = &entry;
    cache.metrics.EmPixels = em;
    FT_Face face = entry.face->get();
    const double upem = face->units_per_EM ? face->units_per_EM : 2048;
    double ascent = face->ascender;
    double descent = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
      if (os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
      }
    }
    // Whole pixels rounded outwards, as the rasteriser reserves them.
    cache.metrics.Ascent = static_cast<int>(std::ceil(ascent * em / upem - 1e-9));
    cache.metrics.Descent = static_cast<int>(std::ceil(descent * em / upem - 1e-9));
    cache.bmp.reset(static_cast<std::int16_t*>(std::calloc(0x10000, sizeof(std::int16_t))));
    if (!cache.bmp) throw std::bad_alloc();
    return cache;
  }

  SizeCache& Lookup(const TFont& font, int pixelsPerInch) {
    if (lastSize && lastPoints == font.Size && lastPixelsPerInch == pixelsPerInch &&
        lastBold == font.Style.Bold && lastItalic == font.Style.Italic && lastName == font.Name) {
      return *lastSize;
    }
    const int em = static_cast<int>(std::lround(font.Size * static_cast<double>(pixelsPerInch) / 72.0));
    FaceEntry& entry = Face(font);
    SizeCache& size = Size(entry, em);
    lastName = font.Name;
    lastBold = font.Style.Bold;
    lastItalic = font.Style.Italic;
    lastPoints = font.Size;
    lastPixelsPerInch = pixelsPerInch;
    lastFace = &entry;
    lastSize = &size;
    return size;
  }

  int Advance(SizeCache& size, char32_t cp, const TFont& font) {
    // A surrogate code point (only ever a lone half) is measured each time: its slot stays
    // unknown, so that TextExtent can read any known slot without first checking for pairs.
    if (cp >= 0xD800 && cp < 0xE000) return MeasureGlyph(size, cp, font);
    // A blanked control is as wide as the blanks shown in its place; its slot stays unknown
    // too, so that the tables' fast loops stop at it.
    if (cp < 0x20 && IsBlankedControl(static_cast<char16_t>(cp)))
      return (cp == u'\t' ? kTabBlanks : 1) * Advance(size, u' ', font);
    if (cp < 0x10000) {
      std::int16_t& slot = size.bmp[cp];
      if (slot < 0) return ~slot;
      const int advance = MeasureGlyph(size, cp, font);  // 0 to 32767
      slot = static_cast<std::int16_t>(~advance);
      return advance;
    }
    auto it = size.astral.find(cp);
    if (it != size.astral.end()) return it->second;
    const int advance = MeasureGlyph(size, cp, font);
    size.astral.emplace(cp, advance);
    return advance;
  }

  // The advance of the glyph that draws `cp`: the own face's, or for a character outside
  // Windows-1252 that it lacks, the fallback face's at the same size (font_fallback.h).
  int MeasureGlyph(SizeCache& size, char32_t cp, const TFont& font) {
    if (size.metrics.EmPixels <= 0) return 0;
    FaceEntry* entry = size.owner;
    FT_UInt glyph = FT_Get_Char_Index(entry->face->get(), cp);
    if (glyph == 0 && !AlwaysOwnFace(cp)) {
      if (const TFontFileMatch* other = fallback.FallbackFor(font, cp, false)) {
        try {
          FaceEntry& fallbackEntry = FileFace(other->Path, other->FaceIndex);
          if (const FT_UInt found = FT_Get_Char_Index(fallbackEntry.face->get(), cp); found != 0) {
            entry = &fallbackEntry;
            glyph = found;
          }
        } catch (const std::runtime_error&) {
          // an unreadable fallback face: the own face's missing-glyph box stands in
        }
      }
    }
    Activate(*entry, size.metrics.EmPixels);
    FT_Face face = entry->face->get();
    // The font's own advance, scaled and rounded to whole pixels. FreeType's TrueType hinting
    // (interpreter 40, the default) leaves horizontal advances as they are, so the glyph and
    // size programs are not run for them: the same widths at a fraction of the cost.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) != 0) return 0;
    const long advance = (face->glyph->advance.x + 32) >> 6;
    return advance > 0 ? static_cast<int>(std::min<long>(advance, 32767)) : 0;
  }
};

TFreeTypeTextMeasurer::TFreeTypeTextMeasurer() : impl_(std::make_unique<Impl>()) {}
TFreeTypeTextMeasurer::~TFreeTypeTextMeasurer() = default;

namespace {

// Adds up the advances of the code units from p on while the table knows them (surrogates
// never have one there) and leaves p at the first it does not know. Kept apart from the
// measuring of unknown characters so that this loop stays tight.
[[gnu::noinline]] long SumOfKnownAdvances(const std::int16_t* table, const char16_t*& p,
                                          const char16_t* end) {
  long stored = 0;  // the sum of ~advance over the known units: -(their width) - their count
  const char16_t* q = p;
  // Four at a time while all four are known (a known slot is negative, and so is the AND of
  // four only if all four are).
  for (; end - q >= 4; q += 4) {
    const int a0 = table[q[0]], a1 = table[q[1]], a2 = table[q[2]], a3 = table[q[3]];
    if ((a0 & a1 & a2 & a3) >= 0) break;
    stored += a0 + a1 + a2 + a3;
  }
  for (; q != end; ++q) {
    const int known = table[*q];
    if (known >= 0) break;
    stored += known;
  }
  const long count = q - p;
  p = q;
  return -stored - count;
}

}  // namespace

TSize TFreeTypeTextMeasurer::TextExtent(std::u16string_view text, const TFont& font, int pixelsPerInch) {
  if (text.empty()) return {};
  auto& size = impl_->Lookup(font, pixelsPerInch);
  const std::int16_t* bmp = size.bmp.get();
  long width = 0;
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  for (;;) {
    width += SumOfKnownAdvances(bmp, p, end);
    if (p == end) break;
    char32_t cp = *p++;
    if (cp >= 0xD800 && cp < 0xDC00 && p != end && *p >= 0xDC00 && *p < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (*p - 0xDC00);
      ++p;
    }
    width += impl_->Advance(size, cp, font);
  }
  return {static_cast<int>(width), size.metrics.Height()};
}

void TFreeTypeTextMeasurer::CharAdvances(std::u16string_view text, const TFont& font, int pixelsPerInch,
                                         std::vector<int>& advances) {
  advances.resize(text.size());
  if (text.empty()) return;
  auto& size = impl_->Lookup(font, pixelsPerInch);
  const std::int16_t* bmp = size.bmp.get();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Known advances are read straight from the table (surrogates never have one there), four
    // at a time while all four are known.
    while (i + 4 <= text.size()) {
      const int a0 = bmp[text[i]], a1 = bmp[text[i + 1]], a2 = bmp[text[i + 2]], a3 = bmp[text[i + 3]];
      if ((a0 & a1 & a2 & a3) >= 0) break;
      advances[i] = ~a0;
      advances[i + 1] = ~a1;
      advances[i + 2] = ~a2;
      advances[i + 3] = ~a3;
      i += 4;
    }
    if (i == text.size()) break;
    if (const int known = bmp[text[i]]; known < 0) {
      advances[i] = ~known;
      continue;
    }
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      advances[i] = impl_->Advance(size, 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00), font);
      advances[++i] = 0;  // the second half of the pair
      continue;
    }
    advances[i] = impl_->Advance(size, cp, font);
  }
}

TFontPixelMetrics TFreeTypeTextMeasurer::Metrics(const TFont& font, int pixelsPerInch) {
  return impl_->Lookup(font, pixelsPerInch).metrics;
}

int TFreeTypeTextMeasurer::CharAdvance(char16_t ch, const TFont& font, int pixelsPerInch) {
  return impl_->Advance(impl_->Lookup(font, pixelsPerInch), ch, font);
}

void TFreeTypeTextMeasurer::PinFontFile(const std::string& path) {
  impl_->pinnedFile = path;
  impl_->byFont.clear();
  impl_->lastSize = nullptr;
  impl_->lastFace = nullptr;
}

void ITextMeasurer::CharAdvances(std::u16string_view text, const TFont& font, int pixelsPerInch,
                                 std::vector<int>& advances) {
  advances.assign(text.size(), 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t length = 1;
    if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      length = 2;
    }
    advances[i] = TextExtent(text.substr(i, length), font, pixelsPerInch).cx;
    i += length - 1;
  }
}

std::shared_ptr<ITextMeasurer> DefaultTextMeasurer() {
  static std::shared_ptr<ITextMeasurer> measurer = std::make_shared<TFreeTypeTextMeasurer>();
  return measurer;
}

}  // namespace duetto::engine
