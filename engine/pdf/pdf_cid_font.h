// Composite fonts of the PDF writer, for the characters the simple Windows-1252 fonts cannot
// show. One Type0 font per installed face (Identity-H encoding, a ToUnicode map so that text
// extraction gives back the characters, widths in a /W array) over a CIDFont that embeds a
// subset of the face made by HarfBuzz. TrueType outlines: a CIDFontType2 whose codes are
// given out in order of first use, one per character, and reach the glyphs through a
// CIDToGIDMap, so even a character the face has no glyph for keeps its own code and text.
// PostScript (CFF) outlines: a CIDFontType0 with the bare CFF data, whose codes are the
// face's glyph numbers (the CIDs of the identity-ordered CID-keyed faces such as the CJK ones).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/text_measure.h"

namespace duetto::pdf {

class PdfObjectWriter;

class TgtPDFCompositeFont {
 public:
  // Opens the face; `objNum` is the number reserved for the Type0 font dictionary and
  // `index` tells this font apart from the document's other composite fonts (its resource
  // name "C<index>" and its subset tag). Throws std::runtime_error when the face cannot be
  // opened.
  TgtPDFCompositeFont(const engine::TFontFileMatch& file, int objNum, int index);
  ~TgtPDFCompositeFont();
  TgtPDFCompositeFont(const TgtPDFCompositeFont&) = delete;
  TgtPDFCompositeFont& operator=(const TgtPDFCompositeFont&) = delete;

  const engine::TFontFileMatch& File() const { return file_; }
  int ObjNum() const { return objNum_; }
  int Index() const { return index_; }
  std::string ResourceName() const;  // "C<index>"

  // Appends the four hexadecimal digits of the character's code; returns the advance of its
  // glyph in 1/1000 of the font size.
  int AppendCode(std::string& hex, char32_t cp);

  // Writes the Type0 font, its CIDFont, descriptor, font file, ToUnicode map and (TrueType)
  // CIDToGIDMap. The face is embedded as a subset of the glyphs used.
  void Write(PdfObjectWriter& writer, bool compress) const;

 private:
  struct Face;
  std::unique_ptr<Face> face_;
  engine::TFontFileMatch file_;
  int objNum_;
  int index_;
  struct Code {
    char32_t character;
    unsigned glyph;  // in the original face
    int width;       // 1/1000 of the font size
  };
  std::map<char32_t, std::uint16_t> codeOf_;
  std::map<std::uint16_t, Code> codes_;
};

}  // namespace duetto::pdf
