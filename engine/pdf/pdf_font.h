// PDF fonts: one document font per (name, charset, bold, italic), measured once at 1000 points
// through FreeType in the units the writer needs, and written at the end of the document as a
// font dictionary, a font descriptor and, when embedding is on, the font file.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_measure.h"
#include "engine/types.h"

namespace duetto::pdf {

class PdfObjectWriter;

enum TgtEmbedTrueTypeFonts : std::uint8_t { etfNone = 0, etfFull = 1, etfSubset = 2 };

enum TgtFontEncoding : std::uint8_t {
  feWinAnsiEncoding,
  feMacRomanEncoding,
  feMacExpertEncoding,
  feStandardEncoding,
  fePDFDocEncoding
};
const char* FontEncodingName(TgtFontEncoding encoding);

// The 14 standard font names, in the order Kind 2 fonts index them.
extern const std::array<const char*, 14> kStandardFontNames;

// Bits of the pitch-and-family byte.
inline constexpr std::uint8_t kVariablePitchBit = 0x01;
inline constexpr std::uint8_t kVectorBit = 0x02;
inline constexpr std::uint8_t kTrueTypeBit = 0x04;
inline constexpr std::uint8_t kDeviceBit = 0x08;
inline constexpr std::uint8_t kFamilyRoman = 0x10;
inline constexpr std::uint8_t kFamilySwiss = 0x20;
inline constexpr std::uint8_t kFamilyModern = 0x30;
inline constexpr std::uint8_t kFamilyScript = 0x40;
inline constexpr std::uint8_t kFamilyDecorative = 0x50;

// The text and outline metrics of one installed face at 1000 points, in whole pixels of the
// screen, as a desktop font system reports them. Filled by MeasureFace.
struct FaceMetrics {
  bool found = false;            // a font file was found and read
  bool trueType = false;         // outlines in a 'glyf' table
  bool supportsCharset = false;  // the face has a character map for the requested charset
  int tmAscent = 0;
  int tmDescent = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
  int tmWeight = 400;
  bool tmItalic = false;
  std::uint8_t tmPitchAndFamily = 0;
  int otmItalicAngle = 0;  // tenths of a degree
  int otmsStrikeoutSize = 0;
  int otmsStrikeoutPosition = 0;
  int otmsUnderscoreSize = 0;
  int otmsUnderscorePosition = 0;
  std::array<int, 224> extents{};  // advance of each Windows-1252 character 32..255
  engine::TFontFileMatch file;
};

// Measures the face that the font resolves to at 1000 points and `pixelsPerInch`.
FaceMetrics MeasureFace(const engine::TFont& font, int pixelsPerInch);

struct TgtFontBBox {
  int left = -250, top = -200, right = 1000, bottom = 900;
};

struct TgtPDFFontInfo {
  int ObjNum = 0;
  std::array<int, 224> Widths;  // Widths[c - 32], 1/1000 of the font size
  int Flags = 0;
  TgtFontBBox FontBBox;
  int Ascent = 800;
  int Descent = -200;
  int CapHeight = 700;
  int AvgWidth = 576;
  int MaxWidth = 576;
  int StemV = 0;
  int ItalicAngle = 0;
  int StrikeoutSize = 0;
  int StrikeoutPosition = 0;
  int UnderscoreSize = 0;
  int UnderscorePosition = -1;
  std::uint8_t Kind = 2;  // 0 TrueType, 1 device font, 2 other (a standard font)
  std::uint8_t FixedPitch = 0;

  // Initial values before measuring: size-dependent decorations from the font's size.
  TgtPDFFontInfo(int objNum, const engine::TFont& font, int pixelsPerInch);
  int Width(unsigned char c) const { return c < 32 ? 0 : Widths[c - 32]; }
};

class TgtPDFFont {
 public:
  // Measures the font from `face` (MeasureFace of the same font).
  TgtPDFFont(const engine::TFont& font, bool subset, int objNum, const FaceMetrics& face, int pixelsPerInch);

  std::string Name;  // PDF font name, e.g. "Arial,Bold"
  bool Subset = false;
  engine::TFont Font;
  TgtPDFFontInfo Info;
  engine::TFontFileMatch File;
  bool HasFile = false;
  std::bitset<256> UsedChars;  // Windows-1252 codes shown with this font (subset fonts)

  // Notes the characters of a Windows-1252 text for the subset.
  void RegisterUsedChars(std::string_view ansiText);
};

// Whether the font's face name is in the exclude list (compared without regard to case).
bool IsExcludedFromEmbedding(const std::string& faceName, const std::vector<std::string>& excludeList);

// The PDF name of a font: blanks removed plus ",Bold", ",Italic", ",BoldItalic".
std::string TrueTypeFontName(const std::string& faceName, bool bold, bool italic);

struct FontWriteOptions {
  TgtFontEncoding encoding = feWinAnsiEncoding;
  TgtEmbedTrueTypeFonts embed = etfNone;
  const std::vector<std::string>* excludeList = nullptr;
  bool compress = true;
};

// The dictionary and descriptor bodies (without the font file), with the numbers given.
std::string BuildTrueTypeFontBody(const TgtPDFFont& font, int index, int descriptorNumber,
                                  const FontWriteOptions& options);
std::string BuildTrueTypeDescriptorBody(const TgtPDFFont& font, int fontFileNumber,
                                        const FontWriteOptions& options);
std::string BuildType1FontBody(const TgtPDFFont& font, int index, int descriptorNumber,
                               const FontWriteOptions& options);
std::string BuildType1DescriptorBody(const TgtPDFFont& font);

// Writes the font dictionary, its descriptor and the optional font file of font `index`.
void WriteFontObjects(PdfObjectWriter& writer, const TgtPDFFont& font, int index,
                      const FontWriteOptions& options);

// The bytes of the font file to embed: the whole file, or a subset of the used characters.
// Throws std::runtime_error when the file cannot be read or subset.
std::string BuildFontFileData(const TgtPDFFont& font, bool subset);

}  // namespace duetto::pdf
