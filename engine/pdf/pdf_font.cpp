// Font measuring through FreeType, font dictionaries and descriptors, and font file embedding
// (whole file or a subset built with HarfBuzz).
#include "engine/pdf/pdf_font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-subset.h>
#include <hb.h>

#include "codec/cp1252.h"
#include "engine/freetype_handles.h"
#include "engine/pdf/hb_handles.h"
#include "engine/pdf/pdf_compress.h"
#include "engine/pdf/pdf_object_writer.h"
#include "engine/pdf/pdf_text.h"

namespace duetto::pdf {

// The order is relied on by the TgtPDFFont constructor. Times, Helvetica and Courier each take
// four slots in the order regular, bold, italic, bold-italic (0–3, 4–7, 8–11). Subtracting 2 from
// a bold-italic slot gives the upright bold one, and subtracting 1 more gives the regular one.
const std::array<const char*, 14> kStandardFontNames = {
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Symbol",      "ZapfDingbats"};

const char* FontEncodingName(TgtFontEncoding encoding) {
  switch (encoding) {
    case feWinAnsiEncoding:
      return "WinAnsiEncoding";
    case feMacRomanEncoding:
      return "MacRomanEncoding";
    case feMacExpertEncoding:
      return "MacExpertEncoding";
    case feStandardEncoding:
      return "StandardEncoding";
    case fePDFDocEncoding:
      return "PDFDocEncoding";
  }
  // Reached only for a value outside the five named cases, which then falls back to
  // WinAnsiEncoding.
  return "WinAnsiEncoding";
}

namespace {

// The six-letter tag that marks subset fonts; the same for every subset font.
constexpr const char* kSubsetTag = "WYOIAS+";

// A font whose charset fails this test, and that is neither TrueType, a device font nor a standard
// name, is named "Symbol" by the TgtPDFFont constructor.
bool IsWestern(std::uint8_t charset) {
  return charset == engine::ANSI_CHARSET || charset == engine::DEFAULT_CHARSET;
}

// ---- HarfBuzz handles ------------------------------------------------------------------

using detail::DropTablesExcept;
using detail::HbBlob;
using detail::HbFace;
using detail::HbInput;

// The family nibble of the pitch-and-family byte, from the face's PANOSE and class.
std::uint8_t FamilyOf(const TT_OS2* os2, bool fixedPitch) {
  // Fixed pitch decides the family before PANOSE or the class is consulted.
  if (fixedPitch) return kFamilyModern;
  if (!os2) return 0;
  // PANOSE byte 0 is the family kind (2 means Latin text) and byte 1 is the serif style; styles 11
  // to 13 are sans-serif and 2 to 10 are serif kinds.
  const int panoseFamily = os2->panose[0];
  const int serifStyle = os2->panose[1];
  if (panoseFamily == 3) return kFamilyScript;
  if (panoseFamily == 4 || panoseFamily == 5) return kFamilyDecorative;
  if (panoseFamily == 2) {
    if (serifStyle >= 11 && serifStyle <= 13) return kFamilySwiss;
    if (serifStyle >= 2 && serifStyle <= 10) return kFamilyRoman;
  }
  // Without a PANOSE answer, the class ID in the high byte of sFamilyClass decides. Any class not
  // listed gives family 0.
  switch (os2->sFamilyClass >> 8) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
      return kFamilyRoman;
    case 8:
      return kFamilySwiss;
    case 10:
      return kFamilyScript;
    case 12:
      return kFamilyDecorative;
    default:
      return 0;
  }
}

// With a null buffer FT_Load_Sfnt_Table only reports the table's length. A missing table returns
// an error, so the result is false.
bool HasTable(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

// Selects a charmap on the face as a side effect; MeasureFace reselects the one it needs
// afterwards. A non-symbol charset counts as supported only when the Unicode map gives 'A' a
// glyph.
bool SupportsCharset(FT_Face face, std::uint8_t charset) {
  if (charset == engine::SYMBOL_CHARSET) return FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return false;
  return FT_Get_Char_Index(face, 'A') != 0;
}

// Converts a value in font units to pixels of an em of `em` pixels. Callers must ensure upem is
// non-zero.
long RoundScaled(long value, long em, long upem) {
  return std::lround(static_cast<double>(value) * static_cast<double>(em) / static_cast<double>(upem));
}

int RoundInt(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// Returns a default FaceMetrics with found false when no file matches, the face cannot be opened,
// or units per em is zero (which would divide by zero in RoundScaled). The FreeType library and
// face live only inside this call, so the result keeps copies of values only.
FaceMetrics MeasureFace(const engine::TFont& font, int pixelsPerInch) {
  FaceMetrics m;
  const auto ref = engine::FindFontFile(font.Name, font.Style.Bold, font.Style.Italic);
  if (!ref) return m;
  const engine::detail::TFreeTypeLibrary lib;
  const engine::detail::TFreeTypeFace holder(lib.get(), ref->Path, ref->FaceIndex);
  FT_Face face = holder.get();
  if (!face || face->units_per_EM == 0) return m;
  m.found = true;
  m.file = *ref;

  // The em of a 1000-point font at the screen's resolution, rounded as the platform does.
  const long em = (1000L * pixelsPerInch + 36) / 72;
  const long upem = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  const bool fixedPitch = FT_IS_FIXED_WIDTH(face) || (post && post->isFixedPitch != 0);

  // CFF-outline OpenType faces are sfnt but have no glyf table, so they do not count as TrueType
  // here.
  m.trueType = FT_IS_SFNT(face) && HasTable(face, TTAG_glyf);
  m.supportsCharset = SupportsCharset(face, font.Charset);
  // Version 0xFFFF is treated as no usable OS/2 table. The Windows ascent and descent are used
  // when either is non-zero; otherwise the hhea-based FreeType values are used, with the descender
  // negated because FreeType stores it as negative.
  if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
    m.tmAscent = static_cast<int>(RoundScaled(os2->usWinAscent, em, upem));
    m.tmDescent = static_cast<int>(RoundScaled(os2->usWinDescent, em, upem));
  } else {
    m.tmAscent = static_cast<int>(RoundScaled(face->ascender, em, upem));
    m.tmDescent = static_cast<int>(RoundScaled(-face->descender, em, upem));
  }
  m.tmMaxCharWidth =
      static_cast<int>(RoundScaled(hhea ? hhea->advance_Width_Max : face->max_advance_width, em, upem));
  m.tmWeight = os2 && os2->version != 0xFFFF ? os2->usWeightClass
                                             : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
  if (font.Style.Bold && m.tmWeight < 700) m.tmWeight = 700;  // bold is synthesised when missing
  m.tmItalic = font.Style.Italic || (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  // The variable-pitch bit is set only for proportional faces. The family value fills the
  // remaining bits.
  m.tmPitchAndFamily = static_cast<std::uint8_t>((fixedPitch ? 0 : kVariablePitchBit) |
                                                 (FT_IS_SCALABLE(face) ? kVectorBit : 0) |
                                                 (m.trueType ? kTrueTypeBit : 0) | FamilyOf(os2, fixedPitch));
  if (post) {
    // italicAngle is 16.16 fixed point; times 10 over 65536 gives tenths of a degree, truncated
    // toward zero. For example, −12° = −786432 gives −120.
    m.otmItalicAngle = static_cast<int>((static_cast<long long>(post->italicAngle) * 10) / 65536);
    m.otmsUnderscoreSize = static_cast<int>(RoundScaled(post->underlineThickness, em, upem));
    m.otmsUnderscorePosition = static_cast<int>(RoundScaled(post->underlinePosition, em, upem));
  } else {
    m.otmsUnderscoreSize = static_cast<int>(RoundScaled(face->underline_thickness, em, upem));
    m.otmsUnderscorePosition = static_cast<int>(RoundScaled(face->underline_position, em, upem));
  }
  if (os2 && os2->version != 0xFFFF) {
    m.otmsStrikeoutSize = static_cast<int>(RoundScaled(os2->yStrikeoutSize, em, upem));
    m.otmsStrikeoutPosition = static_cast<int>(RoundScaled(os2->yStrikeoutPosition, em, upem));
  } else {
    m.otmsStrikeoutSize = m.otmsUnderscoreSize;
    // Example: an ascent of 1207 gives a strikeout position of 362.
    m.otmsStrikeoutPosition = static_cast<int>(m.tmAscent * 0.3);
  }

  // Advance widths of the single characters; a character without a glyph measures as the
  // face's default glyph, as the platform's extent function does.
  if (font.Charset == engine::SYMBOL_CHARSET) {
    // Symbol fonts prefer the Microsoft symbol map and fall back to Unicode; every other charset
    // uses Unicode.
    if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) != 0) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  } else {
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  }
  const bool symbolMap = face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL;
  long sumAdvances = 0;
  int counted = 0;
  // Codes 32 to 255 fill extents[0] to extents[223], so code c is at index c − 32.
  for (int c = 32; c <= 255; ++c) {
    // On a symbol map, code c is looked up at 0xF000 + c, then at c itself. Otherwise the
    // Windows-1252 byte is converted to its Unicode value.
    FT_ULong code = symbolMap ? static_cast<FT_ULong>(0xF000 + c)
                              : static_cast<FT_ULong>(codec::cp1252ToUnicode(static_cast<unsigned char>(c)));
    FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (glyph == 0 && symbolMap) glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
    long advance = 0;
    // Glyph 0 loads as the default glyph and yields its advance. A failed load leaves 0. NO_SCALE
    // keeps the advance in font units for RoundScaled.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
      advance = face->glyph->advance.x;
    m.extents[c - 32] = static_cast<int>(RoundScaled(advance, em, upem));
    if (c >= 'a' && c <= 'z') {
      sumAdvances += m.extents[c - 32];
      ++counted;
    }
  }
  // xAvgCharWidth wins when present and positive; otherwise the mean of the 26 lowercase advances
  // summed above is used.
  if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
    m.tmAveCharWidth = static_cast<int>(RoundScaled(os2->xAvgCharWidth, em, upem));
  else
    m.tmAveCharWidth = counted ? static_cast<int>(sumAdvances / counted) : m.tmMaxCharWidth;
  return m;
}

// Defaults for fonts that are not measured: every width is 600. Height is the size in pixels, e.g.
// size 12 at 96 dpi gives 16 and a StrikeoutPosition of 16 / 5 = 3. The TrueType branch of
// TgtPDFFont overwrites these values.
TgtPDFFontInfo::TgtPDFFontInfo(int objNum, const engine::TFont& font, int pixelsPerInch) : ObjNum(objNum) {
  Widths.fill(600);
  const int height =
      std::abs(static_cast<int>(std::lround(font.Size * static_cast<double>(pixelsPerInch) / 72.0)));
  StrikeoutSize = font.Size / 20;
  StrikeoutPosition = height / 5;
  UnderscoreSize = font.Size / 10;
}

// Removes blanks and appends a style suffix, e.g. "Times New Roman" bold italic becomes
// "TimesNewRoman,BoldItalic"; a plain face gets no comma.
std::string TrueTypeFontName(const std::string& faceName, bool bold, bool italic) {
  std::string name;
  for (char c : faceName)
    if (c != ' ') name += c;
  if (bold || italic) name += ',';
  if (bold) name += "Bold";
  if (italic) name += "Italic";
  return name;
}

// Decides the font's kind, widths, flags, descriptor metrics and PDF name from the measured face.
// When the face was not found or fits neither kind test, Kind keeps its initial value and the name
// rules further down pick a standard or own name.
TgtPDFFont::TgtPDFFont(const engine::TFont& font, bool subset, int objNum, const FaceMetrics& face,
                       int pixelsPerInch)
    : Subset(subset), Font(font), Info(objNum, font, pixelsPerInch) {
  const int P = pixelsPerInch;
  TgtPDFFontInfo& in = Info;
  const std::uint8_t pf = face.tmPitchAndFamily;
  const bool variablePitch = (pf & kVariablePitchBit) != 0;
  if (face.found) {
    // Kind: TrueType that covers its own charset; else a device font; else a standard font.
    if ((pf & kTrueTypeBit) && face.trueType && face.supportsCharset)
      in.Kind = 0;
    else if ((pf & kVariablePitchBit) && (pf & kVectorBit) && (pf & kDeviceBit))
      in.Kind = 1;
    in.FixedPitch = variablePitch ? 0 : 1;

    // Widths: a fixed-pitch font that is not subset measures only the blank.
    if (in.FixedPitch && !subset) {
      in.MaxWidth = RoundInt(face.extents[0] / static_cast<double>(P) * 72.0);
    } else {
      // An extent at the 1000-point em divided by dpi times 72 gives glyph-space units per 1000.
      // For example, 741 px at 96 dpi gives 555.75, which rounds to 556.
      for (int i = 0; i < 224; ++i) in.Widths[i] = RoundInt(face.extents[i] / static_cast<double>(P) * 72.0);
    }
    // Flags.
    in.Flags = 0;
    if (!variablePitch) in.Flags += 1;
    if (pf & 0x10) in.Flags += 2;
    if (font.Charset == engine::SYMBOL_CHARSET) in.Flags += 4;
    if (pf & 0x40) in.Flags += 8;
    if (font.Charset != engine::SYMBOL_CHARSET) in.Flags += 32;
    if (face.tmItalic) in.Flags += 64;

    // Integer division first: the values come out as multiples of 72.
    in.Ascent = (face.tmAscent / P) * 72;
    in.Descent = -((std::abs(face.tmDescent) / P) * 72);
    in.CapHeight = (face.tmAscent / P) * 72;
    in.AvgWidth = (face.tmAveCharWidth / P) * 72;
    if (!in.FixedPitch) in.MaxWidth = (face.tmMaxCharWidth / P) * 72;
    // The left edge of FontBBox is not set here.
    in.FontBBox.top = in.Ascent;
    in.FontBBox.right = in.MaxWidth;
    in.FontBBox.bottom = in.Descent;

    // Only TrueType fonts take angle, stem and decoration metrics from the face and get a font
    // file to embed.
    if (in.Kind == 0) {
      // Tenths become whole degrees, truncated: −120 gives −12.
      in.ItalicAngle = face.otmItalicAngle / 10;
      in.StemV = 78;
      const double S = font.Size;
      // Rescales a pixel metric of the 1000-point em to points at the font's size. For example,
      // 100 px at 96 dpi is 75 per 1000, so at size 12 it is 0.9, which rounds to 1.
      auto scaled = [&](int v) { return S * (v / static_cast<double>(P) * 72.0) / 1000.0; };
      in.StrikeoutSize = RoundInt(scaled(face.otmsStrikeoutSize));
      in.StrikeoutPosition = RoundInt(scaled(face.otmsStrikeoutPosition));
      in.UnderscoreSize = RoundInt(scaled(face.otmsUnderscoreSize));
      in.UnderscorePosition = RoundInt(scaled(face.otmsUnderscorePosition)) - 1;
      File = face.file;
      HasFile = true;
    }
  }

  // Name.
  if (in.Kind == 0 || in.Kind == 1) {
    Name = TrueTypeFontName(font.Name, font.Style.Bold, font.Style.Italic);
  } else if (std::find_if(kStandardFontNames.begin(), kStandardFontNames.end(),
                          [&](const char* s) { return font.Name == s; }) != kStandardFontNames.end()) {
    Name = font.Name;
  } else if (font.Charset == engine::SYMBOL_CHARSET) {
    Name = "ZapfDingbats";
  } else if (!IsWestern(font.Charset)) {
    Name = "Symbol";
  } else {
    // Later tests override earlier ones. Fixed pitch or family 0x30 gives 11, bit 0x10 gives 3,
    // and bit 0x20 gives 7. Then 2 is removed for upright and 1 for weight below 700. For example,
    // family 0x20, upright, regular gives 7 − 2 − 1 = 4 (Helvetica). The index is negative only
    // when no test set it, and then the font's own name is kept.
    int index = -1;
    const int family = pf & 0xF0;
    if (!variablePitch || family == 0x30) index = 11;
    if (family & 0x10) index = 3;
    if (family & 0x20) index = 7;
    if (!face.tmItalic) index -= 2;
    if (face.tmWeight < 700) index -= 1;
    Name = index < 0 ? font.Name : kStandardFontNames[static_cast<std::size_t>(index)];
  }
}

// Marks each byte of the Windows-1252 text in a 256-bit set; repeats are harmless.
// BuildFontFileData reads this set to choose the subset's characters.
void TgtPDFFont::RegisterUsedChars(std::string_view ansiText) {
  for (unsigned char c : ansiText) UsedChars.set(c);
}

// The comparison ignores case for A to Z only; other bytes must match exactly.
bool IsExcludedFromEmbedding(const std::string& faceName, const std::vector<std::string>& excludeList) {
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  const std::string key = lower(faceName);
  return std::any_of(excludeList.begin(), excludeList.end(),
                     [&](const std::string& e) { return lower(e) == key; });
}

namespace {

// False when no exclude list was given.
bool Excluded(const TgtPDFFont& font, const FontWriteOptions& o) {
  return o.excludeList && IsExcludedFromEmbedding(font.Font.Name, *o.excludeList);
}

// Only subset embedding of a non-excluded font gets the subset tag prefixed to its name.
bool Tagged(const TgtPDFFont& font, const FontWriteOptions& o) {
  return o.embed == etfSubset && !Excluded(font, o);
}

// 224 widths for codes 32 to 255, matching /FirstChar 32 and /LastChar 255 in the font
// dictionaries.
std::string WidthsText(const TgtPDFFontInfo& info) {
  std::string s;
  s.reserve(224 * 4);
  for (int i = 0; i < 224; ++i) {
    if (i) s += ' ';
    s += IntToStr(info.Widths[i]);
  }
  return s;
}

// Written in PDF rectangle order: left, bottom, right, top.
std::string BBoxText(const TgtFontBBox& b) {
  return "/FontBBox[" + IntToStr(b.left) + " " + IntToStr(b.bottom) + " " + IntToStr(b.right) + " " +
         IntToStr(b.top) + "]";
}

}  // namespace

std::string BuildTrueTypeFontBody(const TgtPDFFont& font, int index, int descriptorNumber,
                                  const FontWriteOptions& o) {
  std::string s = "/Type /Font/Subtype /TrueType/Name /F" + IntToStr(index);
  s += Tagged(font, o) ? std::string("/BaseFont /") + kSubsetTag + font.Name : "/BaseFont /" + font.Name;
  s += " /Encoding /";
  s += FontEncodingName(o.encoding);
  s += "/FirstChar 32/LastChar 255/Widths [" + WidthsText(font.Info) + "]/FontDescriptor " +
       ObjectReference(descriptorNumber) + "\r\n";
  return s;
}

// MissingWidth repeats MaxWidth and StemH repeats StemV. A fontFileNumber of 0 means nothing is
// embedded, so /FontFile2 is left out.
std::string BuildTrueTypeDescriptorBody(const TgtPDFFont& font, int fontFileNumber,
                                        const FontWriteOptions& o) {
  const TgtPDFFontInfo& in = font.Info;
  std::string s = "/Type /FontDescriptor";
  s += Tagged(font, o) ? std::string("/FontName /") + kSubsetTag + font.Name : "/FontName /" + font.Name;
  s += " /Flags " + IntToStr(in.Flags) + BBoxText(in.FontBBox) + "/Ascent " + IntToStr(in.Ascent) +
       "/Descent " + IntToStr(in.Descent) + "/CapHeight " + IntToStr(in.CapHeight) + "/AvgWidth " +
       IntToStr(in.AvgWidth) + "/MaxWidth " + IntToStr(in.MaxWidth) + "/MissingWidth " +
       IntToStr(in.MaxWidth) + "/StemH " + IntToStr(in.StemV) + "/StemV " + IntToStr(in.StemV) +
       "/ItalicAngle " + IntToStr(in.ItalicAngle);
  if (fontFileNumber > 0) s += "/FontFile2 " + ObjectReference(fontFileNumber);
  s += "\r\n";
  return s;
}

// Used for every font whose Kind is not 0. No font file is embedded and the name gets no subset
// tag.
std::string BuildType1FontBody(const TgtPDFFont& font, int index, int descriptorNumber,
                               const FontWriteOptions& o) {
  return "/Type /Font/Subtype /Type1/Name /F" + IntToStr(index) + "/BaseFont /" + font.Name + "/Encoding /" +
         FontEncodingName(o.encoding) + "/FirstChar 32/LastChar 255/Widths [" + WidthsText(font.Info) +
         "]/FontDescriptor " + ObjectReference(descriptorNumber) + "\r\n";
}

std::string BuildType1DescriptorBody(const TgtPDFFont& font) {
  const TgtPDFFontInfo& in = font.Info;
  return "/Type /FontDescriptor/FontName /" + font.Name + "/Flags " + IntToStr(in.Flags) +
         BBoxText(in.FontBBox) + "/Ascent " + IntToStr(in.Ascent) + "/Descent " + IntToStr(in.Descent) +
         "/CapHeight " + IntToStr(in.CapHeight) + "/AvgWidth " + IntToStr(in.AvgWidth) + "/MaxWidth " +
         IntToStr(in.MaxWidth) + "/StemH " + IntToStr(in.StemV) + "/StemV " + IntToStr(in.StemV) + "\r\n";
}

// Throws runtime_error when the font has no file, when the file read fails, or when the subsetter
// fails. A whole-font request for a plain font file returns the bytes unchanged.
std::string BuildFontFileData(const TgtPDFFont& font, bool subset) {
  if (!font.HasFile) throw std::runtime_error("font file of " + font.Font.Name + " is not available");
  std::ifstream in(font.File.Path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw std::runtime_error("font file " + font.File.Path + " could not be read");
  // "ttcf" marks a TrueType collection; the face at FaceIndex has to be taken out of it before
  // embedding.
  const bool collection = data.size() >= 4 && data.compare(0, 4, "ttcf") == 0;
  if (!subset && !collection) return data;

  // A subset, or one face taken out of a collection, is rebuilt by the HarfBuzz subsetter.
  HbBlob blob(hb_blob_create(data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY,
                             nullptr, nullptr));
  HbFace face(hb_face_create(blob.get(), static_cast<unsigned>(font.File.FaceIndex)));
  HbInput input(hb_subset_input_create_or_fail());
  if (!input) throw std::runtime_error("font subset could not be prepared");
  if (subset) {
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    // Each used Windows-1252 byte is converted to its Unicode value. Characters never registered
    // are left out of the subset.
    for (int c = 0; c < 256; ++c) {
      if (font.UsedChars.test(static_cast<std::size_t>(c)))
        hb_set_add(unicodes, codec::cp1252ToUnicode(static_cast<unsigned char>(c)));
    }
    // Keep only the tables a PDF viewer reads from an embedded TrueType font.
    static constexpr hb_tag_t kKeep[] = {HB_TAG('c', 'm', 'a', 'p'), HB_TAG('c', 'v', 't', ' '),
                                         HB_TAG('f', 'p', 'g', 'm'), HB_TAG('g', 'l', 'y', 'f'),
                                         HB_TAG('h', 'e', 'a', 'd'), HB_TAG('h', 'h', 'e', 'a'),
                                         HB_TAG('h', 'm', 't', 'x'), HB_TAG('l', 'o', 'c', 'a'),
                                         HB_TAG('m', 'a', 'x', 'p'), HB_TAG('p', 'r', 'e', 'p')};
    DropTablesExcept(input.get(), face.get(), kKeep);
  } else {
    // One face out of a collection: every glyph, character, table and name stays.
    hb_set_add_range(hb_subset_input_glyph_set(input.get()), 0, hb_face_get_glyph_count(face.get()) - 1);
    hb_set_invert(hb_subset_input_unicode_set(input.get()));
    hb_set_clear(hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG));
    hb_set_invert(hb_subset_input_set(input.get(), HB_SUBSET_SETS_NAME_ID));
    hb_set_invert(hb_subset_input_set(input.get(), HB_SUBSET_SETS_LAYOUT_FEATURE_TAG));
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NAME_LEGACY |
                                               HB_SUBSET_FLAGS_PASSTHROUGH_UNRECOGNIZED |
                                               HB_SUBSET_FLAGS_NOTDEF_OUTLINE | HB_SUBSET_FLAGS_GLYPH_NAMES |
                                               HB_SUBSET_FLAGS_NO_PRUNE_UNICODE_RANGES);
  }
  HbFace result(hb_subset_or_fail(face.get(), input.get()));
  if (!result) throw std::runtime_error("font subset of " + font.Font.Name + " could not be built");
  // The bytes are copied into the returned string before the blob and face handles release them.
  HbBlob out(hb_face_reference_blob(result.get()));
  unsigned length = 0;
  const char* bytes = hb_blob_get_data(out.get(), &length);
  return std::string(bytes, length);
}

// The descriptor number is taken first so the font dictionary can reference it. Objects are
// written in this order: font, descriptor, then for an embedded TrueType file its stream and, when
// compressed, its length object.
void WriteFontObjects(PdfObjectWriter& writer, const TgtPDFFont& font, int index, const FontWriteOptions& o) {
  const int descriptor = writer.NextObjectNumber();
  if (font.Info.Kind != 0) {
    writer.WriteObject(BuildType1FontBody(font, index, descriptor, o), font.Info.ObjNum, true);
    writer.WriteObject(BuildType1DescriptorBody(font), descriptor, true);
    return;
  }
  writer.WriteObject(BuildTrueTypeFontBody(font, index, descriptor, o), font.Info.ObjNum, true);
  // Embedding needs an embed mode other than etfNone, a face not on the exclude list, and a known
  // font file.
  const bool embed = o.embed != etfNone && !Excluded(font, o) && font.HasFile;
  // The file data is built before its number is taken, so a font that cannot be read is
  // simply not embedded instead of leaving a dangling reference.
  std::string data;
  bool haveData = false;
  if (embed) {
    try {
      data = BuildFontFileData(font, o.embed == etfSubset);
      // An empty result is treated like a failure, so no empty stream is written.
      haveData = !data.empty();
    } catch (const std::runtime_error&) {
      // A read or subset failure only drops embedding; the descriptor is still written, without
      // /FontFile2.
      haveData = false;
    }
  }
  const int fontFile = haveData ? writer.NextObjectNumber() : 0;
  writer.WriteObject(BuildTrueTypeDescriptorBody(font, fontFile, o), descriptor, true);
  if (!haveData) return;

  // /Length1 carries the uncompressed size of the font file, which FontFile2 streams require.
  std::string body = "/Length1 " + IntToStr(static_cast<long long>(data.size()));
  if (o.compress) {
    const int lengthObject = writer.NextObjectNumber();
    std::string packed;
    const std::size_t packedSize = CompressStream(data, packed, clMaxCompress, true);
    // The stream's /Length refers to a separate object that is written right after the stream and
    // holds the compressed size.
    body += "/Length\r\n" + ObjectReference(lengthObject) + "/Filter/FlateDecode";
    writer.WriteStreamObject(body, fontFile, packed);
    writer.WriteObject(IntToStr(static_cast<long long>(packedSize)), lengthObject, true);
  } else {
    // Uncompressed data has a direct /Length equal to /Length1.
    body += "/Length\r\n" + IntToStr(static_cast<long long>(data.size()));
    writer.WriteStreamObject(body, fontFile, data);
  }
}

}  // namespace duetto::pdf
