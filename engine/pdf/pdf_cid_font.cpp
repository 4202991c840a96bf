// Composite fonts: codes, widths and the objects of a Type0 font with an embedded subset.
#include "engine/pdf/pdf_cid_font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-subset.h>
#include <hb.h>

#include "engine/freetype_handles.h"
#include "engine/pdf/hb_handles.h"
#include "engine/pdf/pdf_compress.h"
#include "engine/pdf/pdf_object_writer.h"
#include "engine/pdf/pdf_text.h"

namespace duetto::pdf {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

using detail::DropTablesExcept;
using detail::HbBlob;
using detail::HbFace;
using detail::HbInput;
using detail::HbPlan;

// Writes exactly four uppercase hex digits of the low 16 bits, most significant first, so 0x1F
// becomes 001F; higher bits are dropped.
void AppendHex16(std::string& out, unsigned value) {
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 0xF];
}

// The UTF-16 code units of a character as hexadecimal digits (a surrogate pair above U+FFFF).
void AppendUtf16Hex(std::string& out, char32_t cp) {
  // Above the BMP the value is split into a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
  // 0xD83D (0xD800 + 0x3D) and 0xDE00 (0xDC00 + 0x200).
  if (cp >= 0x10000) {
    cp -= 0x10000;
    AppendHex16(out, 0xD800 + (cp >> 10));
    AppendHex16(out, 0xDC00 + (cp & 0x3FF));
  } else {
    AppendHex16(out, cp);
  }
}

// A null buffer only asks for the table's length, so this is true only when the load succeeds and
// the table is not empty.
bool HasTable(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

// Reads the whole file as bytes; it throws only when the stream is left neither good nor at end of
// file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw std::runtime_error("font file " + path + " could not be read");
  return data;
}

// A stream object with its length, deflated when `compress` is on.
void WriteStream(PdfObjectWriter& writer, int number, std::string extra, std::string_view data,
                 bool compress) {
  std::string packed;
  CompressStream(data, packed, clMaxCompress, compress);
  // The length is that of the packed bytes, which are the bytes written.
  std::string body = std::move(extra) + "/Length " + IntToStr(static_cast<long long>(packed.size()));
  if (compress) body += "/Filter/FlateDecode";
  body += "\r\n";
  writer.WriteStreamObject(body, number, packed);
}

}  // namespace

// Declaring the library before the face makes it constructed first and destroyed last, so the face
// never outlives its library.
struct TgtPDFCompositeFont::Face {
  engine::detail::TFreeTypeLibrary library;
  engine::detail::TFreeTypeFace face;
  bool cff = false;  // PostScript outlines: a CIDFontType0 with the bare CFF data
  long upem = 1000;

  Face(const engine::TFontFileMatch& file) : face(library.get(), file.Path, file.FaceIndex) {
    if (!face) throw std::runtime_error("font file " + file.Path + " could not be opened");
    FT_Face f = face.get();
    // A face reporting 0 units per em keeps the default of 1000, so Scaled never divides by zero.
    if (f->units_per_EM > 0) upem = f->units_per_EM;
    // PostScript outlines are assumed only when there is no glyf table and a CFF table exists.
    cff = !HasTable(f, TTAG_glyf) && HasTable(f, TTAG_CFF);
    // A Unicode charmap lets FT_Get_Char_Index take code points directly; its result is not
    // checked.
    FT_Select_Charmap(f, FT_ENCODING_UNICODE);
  }
  // Converts font units to thousandths of an em, rounded: at 2048 units per em, 1229 units gives
  // 600.08, so 600.
  int Scaled(long units) const {
    return static_cast<int>(std::lround(static_cast<double>(units) * 1000.0 / static_cast<double>(upem)));
  }
};

TgtPDFCompositeFont::TgtPDFCompositeFont(const engine::TFontFileMatch& file, int objNum, int index)
    : face_(std::make_unique<Face>(file)), file_(file), objNum_(objNum), index_(index) {}

TgtPDFCompositeFont::~TgtPDFCompositeFont() = default;

std::string TgtPDFCompositeFont::ResourceName() const { return "C" + IntToStr(index_); }

// On a character's first use, records its glyph and unscaled advance under a new code. It then
// appends the code's four hex digits and returns the width in thousandths of an em, so repeated
// characters cost one map lookup.
int TgtPDFCompositeFont::AppendCode(std::string& hex, char32_t cp) {
  auto it = codeOf_.find(cp);
  if (it == codeOf_.end()) {
    FT_Face f = face_->face.get();
    const FT_UInt glyph = FT_Get_Char_Index(f, cp);
    long advance = 0;
    // A glyph that fails to load gets an advance of 0.
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) advance = f->glyph->advance.x;
    // CFF codes are the glyph numbers themselves. TrueType codes run 1, 2, 3 in order of first
    // use, so code 0 is never taken by a character.
    const auto code = static_cast<std::uint16_t>(face_->cff ? glyph : codes_.size() + 1);
    codes_.emplace(code,
                   Code{cp, glyph, face_->Scaled(advance)});  // the first character keeps a shared glyph
    it = codeOf_.emplace(cp, code).first;
  }
  AppendHex16(hex, it->second);
  return codes_.at(it->second).width;
}

// Builds the subset from the font file, then reserves object numbers and writes the Type0 font,
// CID font, descriptor, font file, ToUnicode CMap and, for TrueType, the CIDToGIDMap.
void TgtPDFCompositeFont::Write(PdfObjectWriter& writer, bool compress) const {
  FT_Face f = face_->face.get();
  const bool cff = face_->cff;

  // The subset: the glyphs used, by HarfBuzz. CFF keeps its glyph numbers, which are also
  // the CIDs of the identity-ordered CID-keyed faces this serves; TrueType glyphs are
  // renumbered and reached through the CIDToGIDMap.
  const std::string data = ReadFile(file_.Path);
  // The blob reads data in place; data is declared first, so it is destroyed after blob and every
  // handle built from it.
  HbBlob blob(hb_blob_create(data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY,
                             nullptr, nullptr));
  HbFace face(hb_face_create(blob.get(), static_cast<unsigned>(file_.FaceIndex)));
  HbInput input(hb_subset_input_create_or_fail());
  if (!input) throw std::runtime_error("font subset could not be prepared");
  hb_set_t* glyphSet = hb_subset_input_glyph_set(input.get());
  // Glyph 0 is always kept, together with every glyph a code refers to.
  hb_set_add(glyphSet, 0);
  for (const auto& [code, entry] : codes_) hb_set_add(glyphSet, entry.glyph);
  if (cff) {
    // Retaining glyph numbers keeps each CFF code, which is a glyph number, pointing at the same
    // glyph in the subset.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);
  } else {
    static constexpr hb_tag_t kKeep[] = {
        HB_TAG('c', 'v', 't', ' '), HB_TAG('f', 'p', 'g', 'm'), HB_TAG('g', 'l', 'y', 'f'),
        HB_TAG('h', 'e', 'a', 'd'), HB_TAG('h', 'h', 'e', 'a'), HB_TAG('h', 'm', 't', 'x'),
        HB_TAG('l', 'o', 'c', 'a'), HB_TAG('m', 'a', 'x', 'p'), HB_TAG('p', 'r', 'e', 'p')};
    // For TrueType, every table not in kKeep is dropped from the subset.
    DropTablesExcept(input.get(), face.get(), kKeep);
  }
  HbPlan plan(hb_subset_plan_create_or_fail(face.get(), input.get()));
  if (!plan) throw std::runtime_error("font subset of " + file_.Family + " could not be planned");
  HbFace subset(hb_subset_plan_execute_or_fail(plan.get()));
  if (!subset) throw std::runtime_error("font subset of " + file_.Family + " could not be built");
  // CFF embeds only the CFF table of the subset; TrueType embeds the whole subset font file.
  HbBlob subsetBlob(cff ? hb_face_reference_table(subset.get(), HB_TAG('C', 'F', 'F', ' '))
                        : hb_face_reference_blob(subset.get()));
  unsigned length = 0;
  const char* bytes = hb_blob_get_data(subsetBlob.get(), &length);
  // An empty or missing blob yields an empty font file.
  const std::string fontFile(bytes ? bytes : "", bytes ? length : 0);

  // Names: a subset tag of six capitals unique in the document, then the face's own name.
  std::string tag = "DUETT";
  // The sixth letter comes from the index: index 27 gives B, so the tag is DUETTB.
  tag += static_cast<char>('A' + index_ % 26);
  const char* postscript = FT_Get_Postscript_Name(f);
  std::string baseName = tag + "+";
  // Keeps printable ASCII other than space and the delimiters and # listed; a face without a
  // PostScript name uses Font.
  for (const char* p = postscript ? postscript : "Font"; *p; ++p)
    if (*p > ' ' && *p < 127 && std::string_view("()<>[]{}/%#").find(*p) == std::string_view::npos)
      baseName += *p;

  // All numbers are reserved before any object is written so the objects can refer to each other;
  // without a CIDToGIDMap the number stays 0.
  const int cidFont = writer.NextObjectNumber();
  const int descriptor = writer.NextObjectNumber();
  const int file = writer.NextObjectNumber();
  const int toUnicode = writer.NextObjectNumber();
  const int cidToGid = cff ? 0 : writer.NextObjectNumber();

  // Identity-H makes each two-byte code a CID, so the codes from AppendCode are the CIDs.
  writer.WriteObject("/Type/Font/Subtype/Type0/BaseFont /" + baseName +
                         "/Encoding/Identity-H/DescendantFonts [" + ObjectReference(cidFont) +
                         "]/ToUnicode " + ObjectReference(toUnicode) + "\r\n",
                     objNum_, true);

  std::string cid = std::string("/Type/Font/Subtype/") + (cff ? "CIDFontType0" : "CIDFontType2") +
                    "/BaseFont /" + baseName +
                    "/CIDSystemInfo <</Registry (Adobe)/Ordering (Identity)/Supplement 0>>" +
                    "/FontDescriptor " + ObjectReference(descriptor) + "/DW 1000/W [";
  // Codes come in ascending order, each with a one-entry width list such as 5 [600]; codes not
  // listed default to the 1000 of DW.
  for (const auto& [code, entry] : codes_) cid += IntToStr(code) + " [" + IntToStr(entry.width) + "] ";
  cid += "]";
  if (!cff) cid += "/CIDToGIDMap " + ObjectReference(cidToGid);
  writer.WriteObject(cid + "\r\n", cidFont, true);

  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(f, FT_SFNT_POST));
  const int ascent = face_->Scaled(f->ascender);
  const int descent = face_->Scaled(f->descender);
  // Cap height is read only from an OS/2 table of version 2 or later with a positive value;
  // otherwise the ascent is used.
  const int capHeight =
      os2 && os2->version >= 2 && os2->sCapHeight > 0 ? face_->Scaled(os2->sCapHeight) : ascent;
  // The angle is 16.16 fixed point, and integer division truncates toward zero, so -12.5 degrees
  // (-819200) becomes -12.
  const long italic = post ? post->italicAngle / 65536 : 0;
  writer.WriteObject("/Type/FontDescriptor/FontName /" + baseName + "/Flags 4/FontBBox [" +
                         IntToStr(face_->Scaled(f->bbox.xMin)) + " " + IntToStr(face_->Scaled(f->bbox.yMin)) +
                         " " + IntToStr(face_->Scaled(f->bbox.xMax)) + " " +
                         IntToStr(face_->Scaled(f->bbox.yMax)) + "]/ItalicAngle " + IntToStr(italic) +
                         "/Ascent " + IntToStr(ascent) + "/Descent " + IntToStr(descent) + "/CapHeight " +
                         IntToStr(capHeight) + "/StemV 80" + (cff ? "/FontFile3 " : "/FontFile2 ") +
                         ObjectReference(file) + "\r\n",
                     descriptor, true);

  // The CFF stream is marked CIDFontType0C. The TrueType stream gets Length1, the size of the font
  // before compression.
  WriteStream(writer, file,
              cff ? std::string("/Subtype/CIDFontType0C")
                  : "/Length1 " + IntToStr(static_cast<long long>(fontFile.size())),
              fontFile, compress);

  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // Entries go out in bfchar blocks of at most 100, so 250 codes make blocks of 100, 100 and 50;
  // with no codes no block is written.
  for (auto it = codes_.begin(); it != codes_.end();) {
    std::string block;
    int count = 0;
    for (; it != codes_.end() && count < 100; ++it, ++count) {
      block += '<';
      AppendHex16(block, it->first);
      block += "> <";
      AppendUtf16Hex(block, it->second.character);
      block += ">\n";
    }
    cmap += IntToStr(count) + " beginbfchar\n" + block + "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  WriteStream(writer, toUnicode, "", cmap, compress);

  if (!cff) {
    const hb_map_t* oldToNew = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
    const std::size_t last = codes_.empty() ? 0 : codes_.rbegin()->first;
    // The map holds two bytes for every CID from 0 to the largest code. CIDs no character uses
    // stay zero and so map to glyph 0.
    std::string map(2 * (last + 1), '\0');
    for (const auto& [code, entry] : codes_) {
      const hb_codepoint_t mapped = hb_map_get(oldToNew, entry.glyph);
      // A glyph the plan does not map falls back to glyph 0.
      const unsigned glyph = mapped == HB_MAP_VALUE_INVALID ? 0 : mapped;
      // Each entry is big-endian: new glyph 258 is written as bytes 0x01, 0x02.
      map[2 * code] = static_cast<char>(glyph >> 8);
      map[2 * code + 1] = static_cast<char>(glyph & 0xFF);
    }
    WriteStream(writer, cidToGid, "", map, compress);
  }
}

}  // namespace duetto::pdf
