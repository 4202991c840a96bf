// Font measuring, naming, dictionaries and embedding. Measured fonts are the installed faces
// that "Arial", "Times New Roman" and "Courier New" resolve to (metric-compatible faces).
#include "engine/pdf/pdf_font.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <zlib.h>

#include <gtest/gtest.h>

#include "engine/pdf/pdf_object_writer.h"

namespace duetto::pdf {
namespace {

using engine::TFont;

TFont MakeFont(const std::string& name, int size = 12, bool bold = false, bool italic = false,
               std::uint8_t charset = engine::DEFAULT_CHARSET) {
  // Fields not set here keep TFont's defaults.
  TFont f;
  f.Name = name;
  f.Size = size;
  f.Style.Bold = bold;
  f.Style.Italic = italic;
  f.Charset = charset;
  return f;
}

TgtPDFFont Measured(const TFont& font, int objNum = 9, bool subset = false) {
  // The face is measured at 96 dpi, and the same resolution is passed to the constructor. objNum
  // defaults to 9, the first font number in a document.
  return TgtPDFFont(font, subset, objNum, MeasureFace(font, 96), 96);
}

TEST(PdfFontMeasure, ArialAtNinetySixDpi) {
  const TgtPDFFont f = Measured(MakeFont("Arial"));
  const TgtPDFFontInfo& in = f.Info;
  EXPECT_EQ(in.Kind, 0);
  EXPECT_EQ(f.Name, "Arial");
  EXPECT_EQ(in.Flags, 32);
  EXPECT_EQ(in.FixedPitch, 0);
  // Ascent 0.905 of the em: integer division before the multiplication gives 864, not 905.
  EXPECT_EQ(in.Ascent, 864);
  EXPECT_EQ(in.CapHeight, 864);
  // The checks for multiples of 72 follow from the same integer division, which leaves these
  // values on a grid of 72 units; 864 is 12 × 72.
  EXPECT_EQ(in.Descent % 72, 0);
  EXPECT_LT(in.Descent, 0);
  EXPECT_EQ(in.AvgWidth % 72, 0);
  EXPECT_EQ(in.MaxWidth % 72, 0);
  EXPECT_EQ(in.StemV, 78);
  EXPECT_EQ(in.ItalicAngle, 0);
  // Widths are in thousandths of the em.
  EXPECT_EQ(in.Width(' '), 278);
  EXPECT_EQ(in.Width('a'), 556);
  EXPECT_EQ(in.Width('W'), 944);
  EXPECT_EQ(in.Width(0xE9), 556);  // e acute through the Windows-1252 mapping
  // The box's left edge is a fixed -250. The other three sides repeat Ascent, MaxWidth and
  // Descent.
  EXPECT_EQ(in.FontBBox.left, -250);
  EXPECT_EQ(in.FontBBox.top, in.Ascent);
  EXPECT_EQ(in.FontBBox.right, in.MaxWidth);
  EXPECT_EQ(in.FontBBox.bottom, in.Descent);
  // Decorations at 12 points: thin underline just below the baseline, strike-out above it.
  EXPECT_EQ(in.UnderscoreSize, 1);
  EXPECT_EQ(in.UnderscorePosition, -1);  // rounds to 0 at 12 points, then one below
  EXPECT_EQ(in.StrikeoutSize, 1);
  EXPECT_EQ(in.StrikeoutPosition, 3);
}

TEST(PdfFontMeasure, NamesAndFlagsOfStyledFaces) {
  const struct {
    TFont font;
    const char* name;
    int flags;
    bool negativeAngle;
  } cases[] = {
      {MakeFont("Arial", 12, true), "Arial,Bold", 32, false},
      {MakeFont("Arial", 12, false, true), "Arial,Italic", 96, true},
      {MakeFont("Arial", 12, true, true), "Arial,BoldItalic", 96, true},
      {MakeFont("Times New Roman"), "TimesNewRoman", 34, false},
      {MakeFont("Times New Roman", 12, true, true), "TimesNewRoman,BoldItalic", 98, true},
  };
  for (const auto& c : cases) {
    const TgtPDFFont f = Measured(c.font);
    EXPECT_EQ(f.Info.Kind, 0) << c.name;
    // Spaces are dropped from the family name ("Times New Roman" becomes "TimesNewRoman"), and the
    // style follows a comma.
    EXPECT_EQ(f.Name, c.name);
    // The flags add up: 32 for nonsymbolic, plus 64 for italic and 2 for serif, so italic Arial
    // gives 96 and bold italic Times gives 98.
    EXPECT_EQ(f.Info.Flags, c.flags) << c.name;
    EXPECT_EQ(f.Info.ItalicAngle < 0, c.negativeAngle) << c.name;
  }
}

TEST(PdfFontMeasure, FixedPitchFontKeepsDefaultWidthsAndMeasuresTheBlank) {
  const TgtPDFFont f = Measured(MakeFont("Courier New"));
  // Fixed pitch also sets bit 1 in Flags.
  EXPECT_EQ(f.Info.FixedPitch, 1);
  EXPECT_EQ(f.Info.Flags & 1, 1);
  EXPECT_EQ(f.Info.MaxWidth, 600);
  // Without subsetting, every code from 32 to 255 keeps the default width of 600.
  for (int c = 32; c <= 255; ++c) ASSERT_EQ(f.Info.Width(static_cast<unsigned char>(c)), 600);
  // A subset fixed-pitch font measures every character.
  const TgtPDFFont s = Measured(MakeFont("Courier New"), 9, true);
  EXPECT_EQ(s.Info.Width('i'), 600);
}

TEST(PdfFontMeasure, InitialValuesWhenTheFontIsNotMeasured) {
  FaceMetrics none;  // nothing found
  // A FaceMetrics left at its defaults counts as not found.
  const TgtPDFFont f(MakeFont("Nowhere Sans", 12), false, 9, none, 96);
  // An unmeasured font gets Kind 2, with ascent 800, descent -200 and width 600 for every
  // character.
  EXPECT_EQ(f.Info.Kind, 2);
  EXPECT_EQ(f.Info.Ascent, 800);
  EXPECT_EQ(f.Info.Descent, -200);
  EXPECT_EQ(f.Info.Width('a'), 600);
  EXPECT_EQ(f.Info.StrikeoutSize, 0);      // 12 div 20
  EXPECT_EQ(f.Info.StrikeoutPosition, 3);  // |height 16 px| div 5
  EXPECT_EQ(f.Info.UnderscoreSize, 1);     // 12 div 10
  EXPECT_EQ(f.Info.UnderscorePosition, -1);
}

TEST(PdfFontName, StandardFontChosenForFontsThatAreNotTrueType) {
  const struct {
    std::string face;
    std::uint8_t charset;
    std::uint8_t pitchAndFamily;
    bool italic;
    int weight;
    const char* name;
  } cases[] = {
      {"Some Sans", engine::ANSI_CHARSET, 0x23, false, 400, "Helvetica"},
      {"Some Sans", engine::ANSI_CHARSET, 0x23, true, 700, "Helvetica-BoldOblique"},
      {"Some Serif", engine::ANSI_CHARSET, 0x13, false, 700, "Times-Bold"},
      {"Some Mono", engine::ANSI_CHARSET, 0x02, true, 400, "Courier-Oblique"},
      {"Some Mono", engine::ANSI_CHARSET, 0x02, false, 700, "Courier-Bold"},
      {"Odd Face", engine::ANSI_CHARSET, 0x03, false, 400, "Odd Face"},  // index below zero
      {"Helvetica-Bold", engine::ANSI_CHARSET, 0x23, false, 400, "Helvetica-Bold"},
      {"Dings", engine::SYMBOL_CHARSET, 0x03, false, 400, "ZapfDingbats"},
      {"Cyrillic Face", 204, 0x23, false, 400, "Symbol"},
  };
  for (const auto& c : cases) {
    FaceMetrics m;
    // Each face is reported as found, yet Kind 2 below shows that none of them is handled as
    // TrueType.
    m.found = true;
    m.tmPitchAndFamily = c.pitchAndFamily;
    m.tmItalic = c.italic;
    m.tmWeight = c.weight;
    m.tmAscent = 1200;
    // The italic flag goes both into the TFont and into the metrics.
    const TgtPDFFont f(MakeFont(c.face, 12, false, c.italic, c.charset), false, 9, m, 96);
    EXPECT_EQ(f.Info.Kind, 2) << c.face;
    // Bold names come from weight 700 and "Oblique" from italic. A face already named after a
    // standard font, like "Helvetica-Bold", keeps its name even at weight 400.
    EXPECT_EQ(f.Name, c.name) << c.face << " " << int(c.pitchAndFamily);
  }
}

TEST(PdfFontDictionary, TrueTypeBodiesAsWritten) {
  TgtPDFFont f = Measured(MakeFont("Arial", 14, true), 10);
  FontWriteOptions o;
  const std::string body = BuildTrueTypeFontBody(f, 1, 15, o);
  // The body starts with the resource name /F1 passed in and the bold base name.
  const std::string head =
      "/Type /Font/Subtype /TrueType/Name /F1/BaseFont /Arial,Bold /Encoding /WinAnsiEncoding"
      "/FirstChar 32/LastChar 255/Widths [278 333 474 ";
  EXPECT_EQ(body.substr(0, head.size()), head);
  const std::string tail = "]/FontDescriptor 15 0 R\r\n";
  EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
  const std::string widths = body.substr(body.find('[') + 1, body.find(']') - body.find('[') - 1);
  std::istringstream in(widths);
  // Codes 32 to 255 give 224 widths, with no doubled blanks between them.
  EXPECT_EQ(std::distance(std::istream_iterator<int>(in), std::istream_iterator<int>()), 224);
  EXPECT_EQ(widths.find("  "), std::string::npos);

  // A font file number of 0 means no FontFile2 entry in the descriptor.
  const std::string desc = BuildTrueTypeDescriptorBody(f, 0, o);
  EXPECT_EQ(desc.rfind("/Type /FontDescriptor/FontName /Arial,Bold /Flags 32/FontBBox[-250 ", 0), 0u) << desc;
  EXPECT_NE(desc.find("/Ascent 864/Descent "), std::string::npos);
  EXPECT_NE(desc.find("/MissingWidth "), std::string::npos);
  EXPECT_NE(desc.find("/StemH 78/StemV 78/ItalicAngle 0\r\n"), std::string::npos);
  EXPECT_EQ(desc.find("FontFile2"), std::string::npos);

  o.encoding = feMacRomanEncoding;
  EXPECT_NE(BuildTrueTypeFontBody(f, 1, 15, o).find(" /Encoding /MacRomanEncoding/FirstChar"),
            std::string::npos);
  o.embed = etfSubset;
  // With subset embedding, the base name gets the six-letter tag and a "+", in both the font and
  // its descriptor.
  EXPECT_NE(BuildTrueTypeFontBody(f, 1, 15, o).find("/BaseFont /WYOIAS+Arial,Bold "), std::string::npos);
  EXPECT_NE(BuildTrueTypeDescriptorBody(f, 16, o).find("/FontName /WYOIAS+Arial,Bold /Flags"),
            std::string::npos);
  // Given file object 16, the descriptor ends with a reference to it.
  EXPECT_NE(BuildTrueTypeDescriptorBody(f, 16, o).find("/ItalicAngle 0/FontFile2 16 0 R\r\n"),
            std::string::npos);
  const std::vector<std::string> exclude = {"arial"};
  o.excludeList = &exclude;
  // An exclude list holding the lower-case family name removes the subset tag again, although
  // embed is still etfSubset.
  EXPECT_NE(BuildTrueTypeFontBody(f, 1, 15, o).find("/BaseFont /Arial,Bold "), std::string::npos);
}

TEST(PdfFontDictionary, Type1BodiesHaveNoMissingWidthOrItalicAngle) {
  FaceMetrics m;
  m.found = true;
  m.tmPitchAndFamily = 0x23;
  m.tmAscent = 1200;
  m.tmDescent = 300;
  m.extents.fill(800);  // 800 px at 96 dpi = 600/1000 of the size
  const TgtPDFFont f(MakeFont("Some Sans"), false, 9, m, 96);
  const std::string body = BuildType1FontBody(f, 0, 14, FontWriteOptions{});
  // Every width is 600 from the extents, while AvgWidth and MaxWidth stay 0.
  EXPECT_EQ(body.rfind("/Type /Font/Subtype /Type1/Name /F0/BaseFont /Helvetica/Encoding /WinAnsiEncoding"
                       "/FirstChar 32/LastChar 255/Widths [600 600 ",
                       0),
            0u);
  // tmAscent 1200 and tmDescent 300 come out as 864 and -216, both scaled by 0.72 and the descent
  // made negative. The box's right side is MaxWidth, 0. A Type1 descriptor has no MissingWidth and
  // no ItalicAngle.
  EXPECT_EQ(BuildType1DescriptorBody(f),
            "/Type /FontDescriptor/FontName /Helvetica/Flags 32/FontBBox[-250 -216 0 864]/Ascent 864"
            "/Descent -216/CapHeight 864/AvgWidth 0/MaxWidth 0/StemH 0/StemV 0\r\n");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Decodes into an 8 MiB buffer; a font file larger than that makes uncompress fail the check.
std::string InflateAll(const std::string& packed) {
  std::string out(8 << 20, '\0');
  uLongf size = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
            Z_OK);
  out.resize(size);
  return out;
}

// Reads a TrueType table directory: numTables is the big-endian 16-bit value at bytes 4 and 5, and
// the 16-byte table records start at offset 12, each beginning with its four-byte tag.
std::set<std::string> TableTags(const std::string& ttf) {
  std::set<std::string> tags;
  const int count = (static_cast<unsigned char>(ttf[4]) << 8) | static_cast<unsigned char>(ttf[5]);
  for (int i = 0; i < count; ++i) tags.insert(ttf.substr(12 + 16 * static_cast<std::size_t>(i), 4));
  return tags;
}

TEST(PdfFontEmbedding, FullFileIsDeflatedWithItsLengthObject) {
  TgtPDFFont f = Measured(MakeFont("Arial"), 9);
  ASSERT_TRUE(f.HasFile);
  std::ostringstream out;
  PdfObjectWriter w(out);
  // Four calls to NextObjectNumber use up numbers so the font objects are numbered from 9, as the
  // checks below expect.
  for (int i = 6; i <= 9; ++i) w.NextObjectNumber();
  FontWriteOptions o;
  o.embed = etfFull;
  WriteFontObjects(w, f, 0, o);
  w.Flush();
  const std::string s = out.str();
  const std::string file = ReadFile(f.File.Path);
  // 9 font, 10 descriptor, 11 font file, 12 its length.
  EXPECT_NE(s.find("/FontFile2 11 0 R\r\n"), std::string::npos);
  // /Length1 gives the size of the uncompressed file. /Length refers to object 12 and comes on its
  // own line before "12 0 R".
  const std::string head = "11 0 obj\r\n<<\r\n/Length1 " + std::to_string(file.size()) +
                           "/Length\r\n12 0 R/Filter/FlateDecode>>\r\nstream\r\n";
  const auto at = s.find(head);
  ASSERT_NE(at, std::string::npos);
  const auto dataStart = at + head.size();
  const auto dataEnd = s.find("\r\nendstream\r\nendobj\r\n12 0 obj\r\n", dataStart);
  ASSERT_NE(dataEnd, std::string::npos);
  // The stream must inflate back to the installed font file byte for byte.
  EXPECT_EQ(InflateAll(s.substr(dataStart, dataEnd - dataStart)), file);
  // Object 12 holds the compressed byte count, measured between "stream\r\n" and "\r\nendstream".
  EXPECT_NE(s.find("12 0 obj\r\n" + std::to_string(dataEnd - dataStart) + "\r\nendobj\r\n"),
            std::string::npos);
}

TEST(PdfFontEmbedding, SubsetKeepsOnlyTheTrueTypeTablesAndIsSmaller) {
  TgtPDFFont f = Measured(MakeFont("Arial"), 9, true);
  // The used characters are given as Windows-1252 bytes, so \xE9 is the e acute.
  f.RegisterUsedChars("Hello \xE9");
  const std::string full = ReadFile(f.File.Path);
  const std::string sub = BuildFontFileData(f, true);
  ASSERT_GT(sub.size(), 12u);
  EXPECT_LT(sub.size(), full.size() / 10);
  const std::set<std::string> allowed = {"cmap", "cvt ", "fpgm", "glyf", "head",
                                         "hhea", "hmtx", "loca", "maxp", "prep"};
  const std::set<std::string> tags = TableTags(sub);
  // Only the listed tables may be kept, and the loop below requires seven of them.
  for (const auto& t : tags) EXPECT_TRUE(allowed.count(t)) << t;
  for (const char* t : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp"})
    EXPECT_TRUE(tags.count(t)) << t;
}

TEST(PdfFontEmbedding, UncompressedFileHasItsLengthInline) {
  TgtPDFFont f = Measured(MakeFont("Arial"), 9);
  std::ostringstream out;
  PdfObjectWriter w(out);
  for (int i = 6; i <= 9; ++i) w.NextObjectNumber();
  FontWriteOptions o;
  o.embed = etfFull;
  o.compress = false;
  WriteFontObjects(w, f, 0, o);
  // The font, its descriptor and the file take 9, 10 and 11. With compression off, the length is
  // written inline and no object 12 is numbered.
  EXPECT_EQ(w.ObjectCounter(), 11);  // no length object
  w.Flush();
  const std::string size = std::to_string(ReadFile(f.File.Path).size());
  // Uncompressed, /Length equals /Length1, the file's own size.
  EXPECT_NE(out.str().find("<<\r\n/Length1 " + size + "/Length\r\n" + size + ">>\r\nstream\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace duetto::pdf
