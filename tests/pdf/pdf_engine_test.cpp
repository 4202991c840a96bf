// Whole documents through TgtPDFEngine: file structure, page content, links, fonts, and the
// external checkers. Every PDF written here also passes `qpdf --check`.
#include "engine/pdf/pdf_engine.h"

#include <fstream>
#include <iterator>
#include <regex>

#include <gtest/gtest.h>

#include "codec/cp1252.h"
#include "engine/pdf/pdf_text.h"
#include "pdf_test_support.h"

namespace duetto::pdf {
namespace {

using namespace duetto::engine;
using test::MemoryPdf;
using test::ObjectOrder;
using test::ObjectText;
using test::StreamData;

// Ends the document and checks the file with qpdf.
std::string Finish(MemoryPdf& pdf) {
  pdf.engine.EndDoc();
  const std::string bytes = pdf.Bytes();
  // QpdfProblems returns qpdf's report on the bytes. An empty report is the expected result, so
  // every test that calls Finish also checks the file's structure.
  EXPECT_EQ(test::QpdfProblems(bytes), "");
  return bytes;
}

// Changes the engine's current font in place, and later TextOut calls use it. Italic and the other
// fields keep whatever value they had before.
void SetFont(TgtPDFEngine& e, const std::string& name, int size, bool bold = false) {
  e.Font().Name = name;
  e.Font().Size = size;
  e.Font().Style.Bold = bold;
}

TEST(PdfDocument, FixedObjectsOfAOnePageDocumentWithOnlyALine) {
  MemoryPdf pdf;
  pdf.engine.BeginDoc();
  ASSERT_EQ(pdf.engine.EngineStatus(), esBegun);
  // The page is 850.0104 points high, so y 150.0104 in engine coordinates becomes 850.0104 -
  // 150.0104 = 700 in the content stream below.
  pdf.engine.Line(72, 150.0104, 553.9, 150.0104);
  const std::string s = Finish(pdf);

  // The version line takes ten bytes, and the comment line with its four bytes above 127 takes
  // seven, making 17. The catalog must start right after them.
  EXPECT_EQ(s.substr(0, 17), "%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n");
  EXPECT_EQ(s.substr(17, ObjectText(s, 1).size()),
            "1 0 obj\r\n<<\r\n/Type/Catalog/Pages 2 0 R/PageMode/UseNone/PageLayout/OneColumn"
            "/ViewerPreferences << >>\r\n>>\r\nendobj\r\n");
  // The MediaBox gives the page size in points, and the page points to resources object 5 and
  // content object 7. Even without viewer settings, each page carries /Dur 1 and a /R transition.
  EXPECT_EQ(ObjectText(s, 6),
            "6 0 obj\r\n<<\r\n/Type/Page/Parent 2 0 R/MediaBox [0 0 601.0200 850.0104]/Resources 5 0 R"
            "/Contents 7 0 R/Dur 1/Trans <</Type/Trans/D 1/S/R >>\r\n>>\r\nendobj\r\n");
  EXPECT_EQ(ObjectText(s, 2), "2 0 obj\r\n<<\r\n/Type/Pages/Count 1/Kids [6 0 R]\r\n>>\r\nendobj\r\n");
  EXPECT_EQ(ObjectText(s, 5), "5 0 obj\r\n<<\r\n/ProcSet 4 0 R\r\n>>\r\nendobj\r\n");  // no fonts
  EXPECT_EQ(ObjectText(s, 4), "4 0 obj\r\n[/PDF /Text /ImageC]\r\nendobj\r\n");
  // The date and producer strings are written hex-encoded. The test expects this exact creation
  // and modification date.
  EXPECT_EQ(ObjectText(s, 3), "3 0 obj\r\n<<\r\n/CreationDate <" + HexEncode("D:20240315143000+01'00'") +
                                  ">/ModDate <" + HexEncode("D:20240315143000+01'00'") + ">/Producer <" +
                                  HexEncode("Tarnwick Plexwright V2.0") + ">\r\n>>\r\nendobj\r\n");

  const std::string content = StreamData(s, 7);
  // The content is wrapped in an outer q/Q with an identity cm. A white rectangle first fills the
  // whole 601.0200 by 850.0104 page, then the line follows with a solid dash, width 0.75 and black
  // stroke.
  EXPECT_EQ(content,
            "q 1.0000 0 0 1.0000 0 0 cm\r\n"
            "\r\nq\r\n1.0000 1.0000 1.0000 rg n 0.0000 0.0000 601.0200 850.0104 re f \r\n\r\nQ"
            "\r\nq\r\n[]0 d 0.7500 w 0.0000 0.0000 0.0000 RG 72.0000 700.0000 m 553.9000 700.0000 l S\r\nQ"
            "\r\nQ\r\n");
  // The length is given as a reference to object 8, which is written after the stream and must
  // hold the exact byte count of the data.
  EXPECT_NE(ObjectText(s, 7).find("<<\r\n/Length 8 0 R\r\n>>\r\nstream\r\n"), std::string::npos);
  EXPECT_EQ(ObjectText(s, 8), "8 0 obj\r\n" + std::to_string(content.size()) + "\r\nendobj\r\n");

  // Cross-reference table: entries 0..8, 20 bytes each, every offset pointing at its object.
  const std::size_t xref = s.rfind("xref\r\n0 9\r\n");
  ASSERT_NE(xref, std::string::npos);
  for (int n = 1; n <= 8; ++n) {
    // The xref header "xref\r\n0 9\r\n" takes 11 bytes, and each entry takes 20. Entry n therefore
    // starts at xref + 11 + 20n: ten digits of byte offset, then " 00000 n\r\n". The offset must
    // land on "n 0 obj".
    const std::string line = s.substr(xref + 11 + 20 * static_cast<std::size_t>(n), 20);
    ASSERT_EQ(line.substr(10), " 00000 n\r\n") << n;
    EXPECT_EQ(s.substr(std::stoul(line.substr(0, 10)), std::to_string(n).size() + 6),
              std::to_string(n) + " 0 obj");
  }
  // startxref must repeat the offset of the "xref" keyword found above, and /Size 9 counts entries
  // 0 to 8.
  EXPECT_NE(s.find("trailer\r\n<<\r\n/Root 1 0 R/Info 3 0 R/Size 9\r\n>>\r\nstartxref\r\n" +
                   std::to_string(xref) + "\r\n%%EOF"),
            std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 5), "%%EOF");
  // Every object number the engine handed out was also written.
  EXPECT_TRUE(pdf.engine.UnwrittenObjects().empty());
  // Every line end is CR LF (the binary comment line aside).
  for (std::size_t i = 17; i < s.size(); ++i) {
    if (s[i] == '\n') {
      ASSERT_EQ(s[i - 1], '\r') << i;
    }
    if (s[i] == '\r') {
      // The file ends with "%%EOF" and not with a CR, so s[i + 1] is read only inside the string.
      ASSERT_EQ(s[i + 1], '\n') << i;
    }
  }
}

TEST(PdfDocument, ObjectOrderOfTwoPagesWithTwoFonts) {
  MemoryPdf pdf;
  pdf.engine.BeginDoc();
  SetFont(pdf.engine, "Arial", 12);
  pdf.engine.TextOut(72, 72, u"Page one");
  SetFont(pdf.engine, "Arial", 14, true);
  pdf.engine.TextOut(72, 100, u"Bold");
  pdf.engine.NewPage();
  SetFont(pdf.engine, "Arial", 10);
  pdf.engine.TextOut(72, 72, u"Page two");
  const std::string s = Finish(pdf);

  // Each page's object, content and length come out as that page ends: 6, 7, 8 and 11, 12, 13.
  // Font objects 9 and 10 get their numbers during page one, before 11, but are written only after
  // the page tree, resources and procset. Their descriptors 14 and 15 are numbered last, and the
  // info dictionary 3 is written at the end.
  EXPECT_EQ(ObjectOrder(s), (std::vector<int>{1, 6, 7, 8, 11, 12, 13, 2, 5, 4, 9, 14, 10, 15, 3}));
  EXPECT_EQ(ObjectText(s, 2), "2 0 obj\r\n<<\r\n/Type/Pages/Count 2/Kids [6 0 R 11 0 R]\r\n>>\r\nendobj\r\n");
  EXPECT_EQ(ObjectText(s, 5),
            "5 0 obj\r\n<<\r\n/Font <</F0 9 0 R /F1 10 0 R >>\r\n/ProcSet 4 0 R\r\n>>\r\nendobj\r\n");
  // 16 entries cover objects 0 to 15.
  EXPECT_NE(s.find("xref\r\n0 16\r\n"), std::string::npos);
  EXPECT_NE(s.find("/Size 16\r\n"), std::string::npos);
  // Arial 12, 14 and 10 plain share /F0; bold is /F1.
  EXPECT_NE(StreamData(s, 12).find("/F0 10 Tf"), std::string::npos);
  // A bold face gets its own font resource, with ",Bold" added to the base name.
  EXPECT_NE(ObjectText(s, 10).find("/Name /F1/BaseFont /Arial,Bold /Encoding /WinAnsiEncoding/FirstChar 32"),
            std::string::npos);
  EXPECT_NE(ObjectText(s, 15).find(
                "15 0 obj\r\n<<\r\n/Type /FontDescriptor/FontName /Arial,Bold /Flags 32/FontBBox["),
            std::string::npos);
}

TEST(PdfDocument, PagesLeftOutByTheFilterLeaveNoGapInThePageTree) {
  MemoryPdf pdf;
  // Only page two is rendered. It takes the numbers page one would have had, object 6 with content
  // 7, and the page tree counts one page.
  pdf.engine.SetPagesToRender("2");
  pdf.engine.BeginDoc();
  pdf.engine.TextOut(72, 72, u"one");
  pdf.engine.NewPage();
  pdf.engine.TextOut(72, 72, u"two");
  pdf.engine.NewPage();
  pdf.engine.TextOut(72, 72, u"three");
  const std::string s = Finish(pdf);
  EXPECT_EQ(ObjectText(s, 2), "2 0 obj\r\n<<\r\n/Type/Pages/Count 1/Kids [6 0 R]\r\n>>\r\nendobj\r\n");
  const std::string content = StreamData(s, 7);
  EXPECT_NE(content.find("(two) Tj"), std::string::npos);
  EXPECT_NE(content.find("72.0000 769.0104 Td"), std::string::npos);  // 10 points: baseline 9 below the top
}

// A filter that leaves out every page still gives a whole file: the catalog is written, and
// the page tree is empty.
TEST(PdfDocument, FilterThatRendersNoPageStillWritesTheCatalog) {
  MemoryPdf pdf;
  pdf.engine.SetPagesToRender("5");
  pdf.engine.BeginDoc();
  pdf.engine.TextOut(72, 72, u"one");
  const std::string s = Finish(pdf);
  // No page, content or font object is written, although TextOut used a font: only the catalog,
  // page tree, resources, procset and info remain.
  EXPECT_EQ(ObjectOrder(s), (std::vector<int>{1, 2, 5, 4, 3}));
  EXPECT_EQ(ObjectText(s, 1),
            "1 0 obj\r\n<<\r\n/Type/Catalog/Pages 2 0 R/PageMode/UseNone/PageLayout/OneColumn"
            "/ViewerPreferences << >>\r\n>>\r\nendobj\r\n");
  // The empty Kids array keeps the page tree valid for qpdf.
  EXPECT_EQ(ObjectText(s, 2), "2 0 obj\r\n<<\r\n/Type/Pages/Count 0/Kids []\r\n>>\r\nendobj\r\n");
  EXPECT_TRUE(pdf.engine.UnwrittenObjects().empty());
}

TEST(PdfDocument, WritesTheFileNamedAfterFileNameWithItsExtension) {
  const std::string dir = test::RunCommand("mktemp -d /tmp/duetto_pdf_XXXXXX | tr -d '\\n'");
  TgtPDFEngine engine;
  engine.Preferences().SetOpenAfterCreate(false);
  engine.Preferences().SetShowSetupDialog(false);
  // The ".txt" extension in the given name is replaced by ".pdf" in the file written and in
  // OutputFiles.
  engine.SetFileName(dir + "/agenda.txt");
  engine.BeginDoc();
  engine.TextOut(1, 1, u"On disk");
  engine.EndDoc();
  EXPECT_EQ(engine.OutputFiles(), (std::vector<std::string>{dir + "/agenda.pdf"}));
  std::ifstream in(dir + "/agenda.pdf", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // rfind at position 0 returns 0 only when the file starts with the version line.
  EXPECT_EQ(bytes.rfind("%PDF-1.4", 0), 0u);
  EXPECT_EQ(test::QpdfProblems(bytes), "");
  test::RunCommand("rm -rf '" + dir + "'");
}

TEST(PdfText, TextBlockOperators) {
  MemoryPdf pdf;
  pdf.engine.BeginDoc();
  SetFont(pdf.engine, "Arial", 12);
  pdf.engine.Brush().Style = bsClear;
  // The text's top lies at 850.0104 - 80.1204 = 769.89 in PDF coordinates, and the baseline below
  // follows from it.
  pdf.engine.TextOut(72, 80.1204, u"Hello (world)");
  const std::string s = Finish(pdf);
  const std::string content = StreamData(s, 7);
  // Tc makes the text span the width the engine measured; it is small for a matching font.
  const std::size_t tcEnd = content.find(" Tc 0 Tw");
  ASSERT_NE(tcEnd, std::string::npos);
  // The Tc value is the word before " Tc", found by searching back to the preceding space.
  const std::size_t tcStart = content.rfind(' ', tcEnd - 1) + 1;
  const std::string tc = content.substr(tcStart, tcEnd - tcStart);
  EXPECT_LT(std::abs(std::stod(tc)), 0.5);
  // No background box for a clear brush: the item adds only "\r\n\r\n" before its block.
  // Baseline: top 769.89 less (size 12 - underline thickness 1).
  const std::string expected =
      "Q\r\n\r\n\r\n q BT\r\n0 Tr\r\n0.0000 0.0000 0.0000 rg\r\n/F0 12 Tf\r\n " + tc +
      " Tc 0 Tw\r\n72.0000 758.8900 Td\r\n(Hello \\(world\\)) Tj\r\nET Q \r\n\r\nQ\r\n";
  // Guards the substr below against a content shorter than the expected tail.
  ASSERT_GE(content.size(), expected.size());
  EXPECT_EQ(content.substr(content.size() - expected.size()), expected);
}

TEST(PdfText, BackgroundRotationEmptyTextRenderModeRiseAndDecorations) {
  MemoryPdf pdf;
  pdf.engine.BeginDoc();
  SetFont(pdf.engine, "Arial", 12);
  pdf.engine.TextOut(72, 100, u"boxed");  // default brush: solid white box
  pdf.engine.Brush().Style = bsClear;
  pdf.engine.SetTextRotation(90);
  pdf.engine.TextOut(300, 400, u"up");
  pdf.engine.SetTextRotation(0);
  pdf.engine.TextOut(72, 200, u"");
  pdf.engine.TextEffects().TextRenderMode = trmStroke;
  pdf.engine.TextEffects().TextRise = trSuperscript;
  pdf.engine.Font().Style.Underline = true;
  pdf.engine.Font().Style.StrikeOut = true;
  pdf.engine.Font().Color = clRed;
  pdf.engine.TextOut(72, 300, u"deco");
  const std::string c = StreamData(Finish(pdf), 7);

  // The default brush paints a white box behind the first text before its text block starts.
  EXPECT_NE(c.find("\r\n\r\nq\r\n1.0000 1.0000 1.0000 rg 72.0000 "), std::string::npos);
  EXPECT_NE(c.find(" l  f\r\nQ\r\n\r\n q BT"), std::string::npos);
  // A rotation of 90 degrees writes the matrix 0 1 -1 0 and places the text with Tm instead of Td.
  EXPECT_NE(c.find("\r\n0.0000 1.0000 -1.0000 0.0000 "), std::string::npos);
  EXPECT_NE(c.find(" Tm \r\n(up) Tj"), std::string::npos);
  // The empty string still writes a text block, with Tc exactly 0.0000, and shows as "()".
  EXPECT_NE(c.find(" 0.0000 Tc 0 Tw\r\n72.0000 "), std::string::npos);
  EXPECT_NE(c.find("\r\n() Tj"), std::string::npos);
  // Stroke render mode writes 1 Tr, and the superscript rise at 12 points writes 6.0000 Ts. Both
  // come before the red fill colour.
  EXPECT_NE(c.find("BT\r\n1 Tr 6.0000 Ts\r\n1.0000 0.0000 0.0000 rg\r\n"), std::string::npos);
  // Underline, then strike-out, in the font colour.
  const std::size_t deco = c.find("(deco) Tj\r\nET Q \r\nq\r\n1.0000 0.0000 0.0000 RG 1.0000 w 72.0000 ");
  ASSERT_NE(deco, std::string::npos) << c;
  // Searching from the underline's position checks that the strike-out is drawn after it, again in
  // red.
  EXPECT_NE(c.find(" l S\r\nQ\r\nq\r\n1.0000 0.0000 0.0000 RG ", deco), std::string::npos);
}

// Characters the code page cannot hold are shown with a composite font, each segment placed
// and spaced where the measured text puts it; the Windows-1252 part keeps the simple font. A
// link after them starts where the measured text before it ends.
TEST(PdfText, CharactersOutsideTheCodePageAreShownWithACompositeFontWhereMeasured) {
  const struct {
    std::u16string text;
    std::string simple;     // the simple font's string (the link's text follows it)
    std::string composite;  // pattern of the composite font's hex string, empty when there is none
  } cases[] = {
      {u"Caf\u00E9 \u20AC5",
       "(Caf\xE9 \x80"
       "5 www.velmora.example) Tj",
       ""},
      {u"\u65E5\u672C\u8A9E text", "( text www.velmora.example) Tj",
       "<[0-9A-F]{12}> Tj"},                                                           // three two-byte codes
      {u"smile \U0001F600 now", "( now www.velmora.example) Tj", "<[0-9A-F]{4}> Tj"},  // a pair is one code
  };
  for (const auto& c : cases) {
    MemoryPdf pdf;
    pdf.engine.BeginDoc();
    SetFont(pdf.engine, "Arial", 12);
    pdf.engine.Brush().Style = bsClear;
    // The width is measured with the trailing space, so it gives the point where the address
    // begins.
    const double before = pdf.engine.TextWidth(c.text + u" ");
    pdf.engine.TextOut(72, 72, c.text + u" www.velmora.example");
    const std::string s = Finish(pdf);
    const std::string content = StreamData(s, 7);
    // Characters Windows-1252 can hold stay in the simple font as single bytes, and the address
    // continues that same string.
    EXPECT_NE(content.find(c.simple), std::string::npos) << content;
    // The composite font resource /C0 must appear exactly when the case expects composite text.
    EXPECT_EQ(content.find("/C0 12 Tf") != std::string::npos, !c.composite.empty()) << content;
    if (!c.composite.empty()) {
      EXPECT_TRUE(std::regex_search(content, std::regex(c.composite))) << content;
    }
    // Every segment is spaced to its measured width: the corrections stay small.
    for (std::size_t tcEnd = content.find(" Tc 0 Tw"); tcEnd != std::string::npos;
         tcEnd = content.find(" Tc 0 Tw", tcEnd + 1)) {
      const std::size_t tcStart = content.rfind(' ', tcEnd - 1) + 1;
      EXPECT_LT(std::abs(std::stod(content.substr(tcStart, tcEnd - tcStart))), 0.5) << content;
    }
    // The first "/Rect [" in the file belongs to the address link. Its first number, the left
    // edge, must lie within 0.01 of 72 plus the measured width before it.
    const std::size_t rect = s.find("/Rect [");
    ASSERT_NE(rect, std::string::npos);
    EXPECT_NEAR(std::stod(s.substr(rect + 7)), 72 + before, 0.01) << s;
  }
}

TEST(PdfText, ClippedItemWritesAClipRectangle) {
  MemoryPdf pdf;
  pdf.engine.BeginDoc();
  pdf.engine.Brush().Style = bsClear;
  pdf.engine.TextRect(TgtRect{72, 100, 172, 120}, 72, 100, u"clipped text that runs on");
  const std::string c = StreamData(Finish(pdf), 7);
  // The clip box is 172 - 72 = 100 wide and 120 - 100 = 20 high. Its bottom lies at 850.0104 - 120
  // = 730.0104, and "W n" clips without painting.
  EXPECT_NE(c.find("\r\n q 72.0000 730.0104 100.0000 20.0000 re W n\r\nBT\r\n"), std::string::npos) << c;
}

TEST(PdfLinks, FooterAddressOnEveryPageWithItsOwnAnnotation) {
  MemoryPdf pdf;
  pdf.engine.Page().SetFooterHeight(30);
  pdf.engine.Page().SetBottomMargin(20);
  pdf.engine.BeginDoc();
  pdf.engine.BeginFooter();
  // The footer holds a web address and a mail address, so each page gets two links.
  pdf.engine.TextOut(0, 0, u"See www.velmora.example/help, or mail info@velmora.example");
  pdf.engine.EndFooter();
  pdf.engine.TextOut(0, 0, u"Body");
  pdf.engine.NewPage();
  pdf.engine.TextOut(0, 0, u"Body two");
  const std::string s = Finish(pdf);

  // Each match captures the two annotation references of one page's /Annots array.
  static const std::regex annots("/Annots \\[(\\d+) 0 R (\\d+) 0 R\\]");
  std::vector<int> numbers;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), annots); it != std::sregex_iterator(); ++it) {
    numbers.push_back(std::stoi((*it)[1]));
    numbers.push_back(std::stoi((*it)[2]));
  }
  ASSERT_EQ(numbers.size(), 4u);  // two links on each of the two pages
  std::sort(numbers.begin(), numbers.end());
  // After sorting, no two neighbours are equal, so each page's links are separate objects and not
  // shared between pages.
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
  const std::string web = ObjectText(s, numbers[0]);
  EXPECT_NE(web.find("/Type/Annot/Border []/H/I/Subtype/Link/F 0/C [11 00 01]/Rect ["), std::string::npos);
  // The web address is linked as written, with no scheme added, while the mail address below gains
  // "mailto:". Both URIs are hex-encoded.
  EXPECT_NE(web.find("]\r\n/A\r\n<<\r\n/S/URI /URI<" + HexEncode("www.velmora.example/help") + ">\r\n>>"),
            std::string::npos)
      << web;
  EXPECT_NE(ObjectText(s, numbers[1]).find("/URI<" + HexEncode("mailto:info@velmora.example") + ">"),
            std::string::npos);
  // The annotation stands before its page object.
  EXPECT_LT(s.find(std::to_string(numbers[0]) + " 0 obj"), s.find("\n6 0 obj"));
  EXPECT_EQ(test::QpdfProblems(s), "");
}

// An address without ":" or "@" that a long word carries over several lines is linked wherever
// the lines are cut, also when the cut falls inside its "www.".
TEST(PdfLinks, AddressCutAnywhereOverLinesIsLinked) {
  std::u16string address = u"www.velmora.example/";
  for (int i = 0; i < 8; ++i) address += u"quarterly-summary-" + std::u16string(1, char16_t(u'0' + i)) + u"/";
  // The expected URI is the whole address, UTF-8 encoded and then hex-encoded.
  const std::string uri = "/URI<" + HexEncode(codec::utf16ToUtf8(address)) + ">";
  for (int k = 0; k < 140; ++k) {
    MemoryPdf pdf;
    pdf.engine.BeginDoc();
    pdf.engine.BeginPara();
    pdf.engine.WriteParaText(std::u16string(static_cast<std::size_t>(k), u'x') + address);
    pdf.engine.EndPara();
    const std::string s = Finish(pdf);
    EXPECT_NE(s.find(uri), std::string::npos) << k;
  }
}

TEST(PdfLinks, LaunchPathIsEscapedAndNoLinksWhenSwitchedOff) {
  MemoryPdf pdf;
  pdf.engine.BeginDoc();
  pdf.engine.TextOut(0, 0, u"Open C:\\Docs (old)\\a.txt now");
  const std::string s = Finish(pdf);
  // From "C:\Docs (old)\a.txt" the drive becomes "/C", backslashes become slashes, and the
  // parentheses are escaped inside the PDF string.
  EXPECT_NE(s.find("/Type /Action/S /Launch/F (/C/Docs \\(old\\)/a.txt) /NewWindow true>>"),
            std::string::npos);

  MemoryPdf off;
  off.engine.PlainSheetPreferences().SetActiveHyperLinks(false);
  off.engine.BeginDoc();
  off.engine.TextOut(0, 0, u"www.velmora.example");
  const std::string t = Finish(off);
  // With active hyperlinks off, an address that would otherwise be linked produces no annotation
  // at all.
  EXPECT_EQ(t.find("/Annot"), std::string::npos);
}

TEST(PdfShapes, DashPatternsByPenStyle) {
  const struct {
    TPenStyle style;
    const char* dash;
  } cases[] = {{psSolid, "[]0"},
               {psDash, "[16 8]0"},
               {psDot, "[3 4]0"},
               {psDashDot, "[8 4 2 4]0"},
               {psDashDotDot, "[8 4 2 4 2 8]0"},
               {psClear, ""},
               {psInsideFrame, ""}};
  // A clear pen and an inside-frame pen both give an empty pattern.
  for (const auto& c : cases) EXPECT_STREQ(DashPattern(c.style), c.dash);

  MemoryPdf pdf;
  pdf.engine.BeginDoc();
  pdf.engine.Pen().Style = psClear;
  pdf.engine.Line(0, 0, 100, 0);
  pdf.engine.Pen().Style = psDash;
  pdf.engine.Pen().Width = 0;
  pdf.engine.Line(0, 10, 100, 10);
  const std::string c = StreamData(Finish(pdf), 7);
  // A line drawn with the clear pen at y 0 would start at 850.0104, and nothing is drawn there.
  EXPECT_EQ(c.find("0.0000 850.0104 m"), std::string::npos);  // the clear pen drew nothing
  // A pen width of 0 is written as "0.0000 w", and the dash pattern follows psDash.
  EXPECT_NE(
      c.find(
          "\r\nq\r\n[16 8]0 d 0.0000 w 0.0000 0.0000 0.0000 RG 0.0000 840.0104 m 100.0000 840.0104 l S\r\nQ"),
      std::string::npos);
}

TEST(PdfCompression, ContentStreamsAreDeflatedWithTheirLength) {
  MemoryPdf pdf;
  pdf.engine.Compression().Enabled = true;
  pdf.engine.BeginDoc();
  pdf.engine.TextOut(72, 72, u"Compressed");
  const std::string s = Finish(pdf);
  const std::string obj = ObjectText(s, 7);
  // The filter entry follows the indirect length in the stream dictionary.
  EXPECT_NE(obj.find("<<\r\n/Length 8 0 R/Filter /FlateDecode\r\n>>\r\nstream\r\n"), std::string::npos);
  const std::string content = StreamData(s, 7);
  // StreamData must give the decoded content here, since the checks match plain operators.
  EXPECT_EQ(content.rfind("q 1.0000 0 0 1.0000 0 0 cm\r\n", 0), 0u);
  EXPECT_NE(content.find("(Compressed) Tj"), std::string::npos);
  // The raw data runs from just after "stream\r\n" (8 bytes) to just before "\r\nendstream". The
  // length object must hold that compressed byte count.
  const std::size_t raw = obj.rfind("\r\nendstream") - obj.find("stream\r\n") - 8;
  EXPECT_EQ(ObjectText(s, 8), "8 0 obj\r\n" + std::to_string(raw) + "\r\nendobj\r\n");
}

TEST(PdfDocument, InformationDictionaryKeepsOnlyTextsThatAreNotBlank) {
  MemoryPdf pdf;
  pdf.engine.DocInfo().Author = u" Ann\u00E9 ";
  pdf.engine.DocInfo().Title = u"  \t ";
  pdf.engine.DocInfo().Subject = u"Review";
  pdf.engine.BeginDoc();
  const std::string info = ObjectText(Finish(pdf), 3);
  // Leading and trailing blanks are kept in the Author text. It is written as UTF-16 big-endian
  // hex after the FEFF mark: 0020 0041 006E 006E 00E9 0020.
  EXPECT_EQ(info.rfind("3 0 obj\r\n<<\r\n/Author <FEFF00200041006E006E00E90020>/CreationDate <", 0), 0u)
      << info;
  // A title made only of blanks and a tab is left out entirely.
  EXPECT_EQ(info.find("/Title"), std::string::npos);
  EXPECT_NE(info.find("/Subject <FEFF005200650076006900650077>\r\n>>"), std::string::npos);
}

TEST(PdfViewer, CatalogAndTransitionTexts) {
  MemoryPdf pdf;
  TgtViewerPreferences& v = pdf.engine.ViewerPreferences();
  v.PageMode = pmFullScreen;
  v.NonFullScreenPageMode = nfspmUseThumbs;
  v.PageLayout = plTwoColumnRight;
  v.CenterWindow = v.HideToolBar = v.HideMenuBar = true;
  v.PresentationMode = {3, teGlitterTopLeftToBottomRight};
  pdf.engine.BeginDoc();
  const std::string s = Finish(pdf);
  // The viewer preference keys come in a fixed order: CenterWindow, HideMenubar, HideToolbar,
  // NonFullScreenPageMode.
  EXPECT_NE(ObjectText(s, 1).find("/Type/Catalog/Pages 2 0 R/PageMode/FullScreen/PageLayout/TwoColumnRight"
                                  "/ViewerPreferences <</CenterWindow true/HideMenubar true/HideToolbar true"
                                  "/NonFullScreenPageMode/UseThumbs >>\r\n"),
            std::string::npos);
  // The presentation's 3 seconds appear both as the page's /Dur and as the transition's /D, and
  // this glitter direction is written as /Di 315.
  EXPECT_NE(ObjectText(s, 6).find("/Dur 3/Trans <</Type/Trans/D 3/S/Glitter/Di 315 >>"), std::string::npos);
  EXPECT_EQ(TransitionEffectText(teSplitVerticalOutward), "/Split/Dm/V/M/O");
  EXPECT_EQ(TransitionEffectText(teWipeBottomToTop), "/Wipe/Di 90");
}

TEST(PdfFonts, EncodingNameAndWidthCount) {
  MemoryPdf pdf;
  pdf.engine.SetFontEncoding(feMacRomanEncoding);
  pdf.engine.BeginDoc();
  pdf.engine.TextOut(0, 0, u"x");
  const std::string font = ObjectText(Finish(pdf), 9);
  // The MacRoman encoding still covers codes 32 to 255.
  EXPECT_NE(font.find(" /Encoding /MacRomanEncoding/FirstChar 32/LastChar 255/Widths ["), std::string::npos);
  const std::string widths = font.substr(font.find('[') + 1, font.find(']') - font.find('[') - 1);
  // Codes 32 to 255 give 224 widths, separated by 223 single spaces.
  EXPECT_EQ(std::count(widths.begin(), widths.end(), ' '), 223);
  // With default options the font is neither given a subset tag nor embedded.
  EXPECT_EQ(font.find("WYOIAS+"), std::string::npos);
  EXPECT_EQ(font.find("FontFile2"), std::string::npos);
}

}  // namespace
}  // namespace duetto::pdf
