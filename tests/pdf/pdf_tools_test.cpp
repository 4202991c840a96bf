// Golden files of small documents, and what PDF tools read back from the writer's files:
// text in order, font names and embedding, glyph positions.
#include <cmath>
#include <cstdio>
#include <regex>

#include <gtest/gtest.h>

#include "pdf_test_support.h"

namespace duetto::pdf {
namespace {

using namespace duetto::engine;
using test::MemoryPdf;

// Ends the document, then requires the qpdf check to report no problems, so every test that goes
// through here also checks the file's structure before it looks at the content.
std::string Written(MemoryPdf& pdf) {
  pdf.engine.EndDoc();
  const std::string bytes = pdf.Bytes();
  EXPECT_EQ(test::QpdfProblems(bytes), "");
  return bytes;
}

// Writes the PDF to a temporary file, runs the command on it and returns stdout and stderr
// together, so a tool's error text shows up in the failure message; the file is removed
// afterwards.
std::string Tool(const std::string& command, const std::string& pdf) {
  const std::string path = test::WriteTempFile(pdf);
  const std::string out = test::RunCommand(command + " '" + path + "'" +
                                           (command.rfind("pdffonts", 0) == 0 ? "" : " -") + " 2>&1");
  std::remove(path.c_str());
  return out;
}

void OneLine(MemoryPdf& pdf) {
  pdf.engine.BeginDoc();
  pdf.engine.Font().Name = "Arial";
  pdf.engine.Font().Size = 12;
  pdf.engine.TextOut(72, 72, u"Duetto Meetings agenda");
}

void TwoPagesTwoFonts(MemoryPdf& pdf) {
  pdf.engine.BeginDoc();
  pdf.engine.Font().Name = "Arial";
  pdf.engine.Font().Size = 14;
  pdf.engine.Font().Style.Bold = true;
  pdf.engine.TextOut(72, 72, u"Question 1");
  pdf.engine.Font().Style.Bold = false;
  pdf.engine.Font().Size = 10;
  pdf.engine.TextOut(72, 96, u"First answer, caf\u00E9 (draft)");
  pdf.engine.NewPage();
  pdf.engine.Font().Name = "Times New Roman";
  pdf.engine.TextOut(72, 72, u"Second page");
}

void FooterLink(MemoryPdf& pdf) {
  pdf.engine.Page().SetFooterHeight(36);
  pdf.engine.Page().SetBottomMargin(18);
  pdf.engine.BeginDoc();
  pdf.engine.BeginFooter();
  pdf.engine.Font().Size = 8;
  pdf.engine.TextOut(72, 0, u"Made with Duetto Meetings - www.velmora.example");
  pdf.engine.Line(72, 14, 523, 14);
  pdf.engine.EndFooter();
  pdf.engine.TextOut(72, 72, u"Body text");
}

void EveryShape(MemoryPdf& pdf) {
  pdf.engine.BeginDoc();
  TgtCustomDocumentEngine& e = pdf.engine;
  // Pen and brush are set once and carry through every shape; only the last rectangle switches to
  // a dotted pen and no fill.
  e.Pen().Color = clNavy;
  e.Pen().Width = 2;
  e.Brush().Color = clYellow;
  e.Line(50, 50, 250, 50);
  e.Rectangle(50, 70, 150, 130);
  e.RoundRect(170, 70, 270, 130, 30, 20);
  e.Ellipse(290, 70, 390, 130);
  e.Polygon({{50, 160}, {150, 160}, {100, 230}});
  e.PolyLine({{170, 160}, {220, 230}, {270, 160}});
  e.Arc(290, 160, 390, 240, 390, 200, 340, 160);
  e.Chord(50, 260, 150, 340, 150, 300, 50, 300);
  e.Pie(170, 260, 270, 340, 270, 300, 220, 260);
  e.PolyBezier({{290, 300}, {310, 250}, {370, 350}, {390, 300}});
  e.Pen().Style = psDot;
  e.Brush().Style = bsClear;
  e.Rectangle(50, 360, 390, 400);
}

TEST(PdfGolden, SmallDocumentsByteForByte) {
  const struct {
    const char* name;
    void (*build)(MemoryPdf&);
  } cases[] = {
      {"one_line.pdf", OneLine},
      {"two_pages_two_fonts.pdf", TwoPagesTwoFonts},
      {"footer_link.pdf", FooterLink},
      {"every_shape.pdf", EveryShape},
  };
  for (const auto& c : cases) {
    MemoryPdf pdf;
    c.build(pdf);
    // An empty result from CompareGolden is taken as a match; anything else is printed as the
    // failure.
    EXPECT_EQ(test::CompareGolden(c.name, Written(pdf)), "");
  }
}

TEST(PdfTools, TextComesBackInOrder) {
  MemoryPdf pdf;
  TwoPagesTwoFonts(pdf);
  // -layout keeps the physical order of the text, so positions in the output follow page order.
  const std::string text = Tool("pdftotext -layout", Written(pdf));
  const std::size_t a = text.find("Question 1");
  // The é is searched for as its UTF-8 bytes, the encoding pdftotext writes by default.
  const std::size_t b = text.find("First answer, caf\xC3\xA9 (draft)");
  const std::size_t c = text.find("Second page");
  ASSERT_NE(a, std::string::npos) << text;
  ASSERT_NE(b, std::string::npos) << text;
  ASSERT_NE(c, std::string::npos) << text;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_NE(text.find('\f'), std::string::npos);  // page break between them
}

TEST(PdfTools, FontNamesAndEmbedding) {
  const struct {
    TgtEmbedTrueTypeFonts embed;
    std::vector<std::string> exclude;
    std::vector<std::string> lines;  // "name type emb sub" for each font
  } cases[] = {
      {etfNone, {}, {"Arial,Bold TrueType no no", "Arial TrueType no no", "TimesNewRoman TrueType no no"}},
      {etfFull, {}, {"Arial,Bold TrueType yes no", "Arial TrueType yes no", "TimesNewRoman TrueType yes no"}},
      {etfSubset,
       {},
       {"WYOIAS+Arial,Bold TrueType yes yes", "WYOIAS+Arial TrueType yes yes",
        "WYOIAS+TimesNewRoman TrueType yes yes"}},
      {etfSubset,
       {"Times New Roman"},
       {"WYOIAS+Arial,Bold TrueType yes yes", "WYOIAS+Arial TrueType yes yes",
        "TimesNewRoman TrueType no no"}},
  };
  for (const auto& c : cases) {
    MemoryPdf pdf;
    pdf.engine.Compression().Enabled = true;
    pdf.engine.PDFPreferences().SetEmbedTrueTypeFonts(c.embed);
    // The last case keeps Times New Roman out of embedding, so only the two Arial faces carry the
    // subset prefix and the Times row reads no no.
    pdf.engine.FontEmbedExcludeList() = c.exclude;
    TwoPagesTwoFonts(pdf);
    const std::string out = Tool("pdffonts", Written(pdf));
    // Anchoring on a newline skips pdffonts' header lines; the column after the type, the
    // encoding, is skipped, leaving name, type, emb and sub in the order pdffonts lists the fonts.
    static const std::regex row("\n(\\S+)\\s+(TrueType)\\s+\\S+\\s+(yes|no)\\s+(yes|no)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), row); it != std::sregex_iterator(); ++it)
      found.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str() + " " + (*it)[4].str());
    EXPECT_EQ(found, c.lines) << out;
  }
}

TEST(PdfTools, GlyphPositionsMatchTheEngineCoordinates) {
  MemoryPdf pdf;
  pdf.engine.PDFPreferences().SetEmbedTrueTypeFonts(etfSubset);  // the viewer uses the same glyphs
  pdf.engine.BeginDoc();
  pdf.engine.Font().Size = 12;
  pdf.engine.Brush().Style = bsClear;
  const struct {
    double x, y;
    const char16_t* word;
  } words[] = {{72, 72, u"Alpha"}, {300, 72, u"Beta"}, {72, 400, u"Gamma"}, {410.5, 633.25, u"Delta"}};
  for (const auto& w : words) pdf.engine.TextOut(w.x, w.y, w.word);
  // -bbox writes one word element per word, with its box in points and y growing downwards like
  // the engine's y.
  const std::string out = Tool("pdftotext -bbox", Written(pdf));
  static const std::regex word(
      "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">(\\w+)</word>");
  int matched = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator(); ++it) {
    for (const auto& w : words) {
      // The char16_t word is narrowed one unit at a time, which is exact only for ASCII words like
      // these.
      if ((*it)[5].str() != std::string(w.word, w.word + std::char_traits<char16_t>::length(w.word)))
        continue;
      ++matched;
      // The left edge sits on the engine's x; the glyph box hangs from the text cell top
      // (the baseline is 11 points below it at 12 points), so it starts at or below y.
      EXPECT_NEAR(std::stod((*it)[1]), w.x, 1.0) << (*it)[5];
      EXPECT_GE(std::stod((*it)[2]), w.y - 1.0) << (*it)[5];
      // For y = 72 the box's bottom is expected near 72 + 11 + 2.6 = 85.6, within 1.5 points.
      EXPECT_NEAR(std::stod((*it)[4]), w.y + 11 + 2.6, 1.5) << (*it)[5];
      // The measured width is kept by Tc: the word ends where the engine measured.
      TFont font;
      font.Size = 12;
      // The engine's measured width, scaled by 0.75, is the width in points the box must show: a
      // cx of 40 would expect 30.
      const double width = pdf.engine.MeasureText(w.word, font).cx * 0.75;
      EXPECT_NEAR(std::stod((*it)[3]) - std::stod((*it)[1]), width, 1.0) << (*it)[5];
    }
  }
  // Each of the four words must be found exactly once; a missing word or a repeated match changes
  // the count.
  EXPECT_EQ(matched, 4) << out;
}

TEST(PdfTools, RenderedPageShowsInkWhereTheTextIs) {
  MemoryPdf pdf;
  OneLine(pdf);
  const std::string path = test::WriteTempFile(Written(pdf));
  const std::string png = path + "-page";
  int status = 0;
  // At 72 dpi one pixel is one point, so engine coordinates index the image directly; -singlefile
  // writes one file named after png with no page number added.
  test::RunCommand("pdftoppm -r 72 -gray -singlefile '" + path + "' '" + png + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  // The PGM holds one byte per point at 72 dpi: ink in the text's cell, none far from it.
  FILE* f = std::fopen((png + ".pgm").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  int w = 0, h = 0, maxv = 0;
  ASSERT_EQ(std::fscanf(f, "P5 %d %d %d", &w, &h, &maxv), 3);
  // Skips the single whitespace byte after the maximum value, where the binary pixel data begins.
  std::fgetc(f);
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * h);
  ASSERT_EQ(std::fread(px.data(), 1, px.size(), f), px.size());
  std::fclose(f);
  // Counts pixels darker than mid-grey in the half-open box from (x0, y0) up to (x1, y1).
  auto darkIn = [&](int x0, int y0, int x1, int y1) {
    int dark = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) dark += px[static_cast<std::size_t>(y) * w + x] < 128;
    return dark;
  };
  // The 130 by 14 point box at (72, 72) covers the 12 point line; more than 50 dark pixels show
  // the text was drawn there.
  EXPECT_GT(darkIn(72, 72, 72 + 130, 72 + 14), 50);
  // Above row 70 and from row 90 down the page must be blank, so the text is neither shifted nor
  // drawn anywhere else.
  EXPECT_EQ(darkIn(0, 0, w, 70), 0);
  EXPECT_EQ(darkIn(0, 90, w, h), 0);
  std::remove(path.c_str());
  std::remove((png + ".pgm").c_str());
}

}  // namespace
}  // namespace duetto::pdf
