// The RTF writer driven through the engine: golden documents and the edge cases of the
// document frame, paragraphs, positioned text, rows, pictures and refusals.
#include "engine/rtf/rtf_engine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/errors.h"
#include "rtf_documents.h"
#include "rtf_test_support.h"

namespace duetto::rtf {
namespace {

using namespace duetto::engine;
using testing::TestEngine;

// Counts non-overlapping occurrences, resuming the search just past each match, so Count("aaaa",
// "aa") is 2; part is expected to be non-empty.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Runs setup before BeginDoc and build between BeginDoc and EndDoc, so settings that shape the
// document frame, such as document info, page or encoding type, go in setup; returns what the test
// engine captured.
std::string Build(const std::function<void(TestEngine&)>& build,
                  const std::function<void(TestEngine&)>& setup = {}) {
  TestEngine t;
  if (setup) setup(t);
  t.engine.BeginDoc();
  build(t);
  t.engine.EndDoc();
  return t.Output();
}

TEST(RtfEngine, GoldenDocuments) {
  for (const auto& document : testing::GoldenDocuments())
    testing::ExpectGolden(document.name, testing::BuildGolden(document));
}

TEST(RtfEngine, ConstructorSettings) {
  // A freshly constructed engine that is never started, so only its defaults are checked.
  TgtRTFEngine engine;
  EXPECT_EQ(engine.FileExtension(), "rtf");
  EXPECT_EQ(engine.FileDescription(), "Rich Text Format");
  EXPECT_EQ(engine.Capabilities(), 0x00BF);
  EXPECT_EQ(engine.ImageSettings().OutputImageFormat, ifJPEG);
  EXPECT_EQ(engine.DocumentEncodingType(), etPositionalAccuracy);
  EXPECT_FALSE(engine.RTFPreferences().GraphicDataInBinary());
  EXPECT_FALSE(engine.RTFPreferences().MetafileAsImage());
  EXPECT_TRUE(engine.RTFPreferences().ActiveHyperLinks());
}

TEST(RtfEngine, EmptyDocumentHasEmptyTablesAndEndsWithSect) {
  // With nothing written, the font table is empty and the colour table holds only its leading
  // empty entry.
  const std::string rtf = Build([](TestEngine&) {});
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab0{\\fonttbl}{\\colortbl;}{\\info"))
      << rtf;
  // Even an empty document closes one paragraph and one section.
  EXPECT_TRUE(rtf.ends_with("\\par}\\sect}")) << rtf;
}

TEST(RtfEngine, InfoGroupAndPageSettings) {
  const std::string rtf = Build([](TestEngine&) {},
                                [](TestEngine& t) {
                                  // Braces in the title must come out escaped as \{ and \}.
                                  t.engine.DocInfo().Title = u"Agenda {1}";
                                  t.engine.DocInfo().Subject = u"Review";
                                  t.engine.DocInfo().Author = u"\u041F\u00E9";
                                  t.engine.Page().SetBinNumber(3);
                                  t.engine.PageBorder().DrawLeft = true;
                                  t.engine.PageBorder().DrawBottom = true;
                                });
  EXPECT_NE(
      rtf.find("{\\info{\\title Agenda \\{1\\}}{\\subject Review}{\\author \\u1055\\'3F\xE9}{\\keywords }"
               "{\\doccomm Tarnwick Plexwright V2.0 (http://www.tarnwick.example)}"
               "{\\creatim\\yr2024\\mo3\\dy7\\hr9\\min5}}\\viewkind1"),
      std::string::npos)
      << rtf;
  // A4 is 8.3475 x 11.8057 inches; margins of 20 and 10 mm at 2.835 points per millimetre.
  EXPECT_NE(rtf.find("\\viewkind1\\paperw12020\\paperh17000\\margl1134\\margr1134\\margt567\\margb567"
                     "\\headery567\\footery567"),
            std::string::npos)
      << rtf;
  // The section repeats the page size and margins with section words; bin 3 is given for the first
  // page and for the rest, and only the left and bottom borders are written, each solid, 15 twips
  // wide, in colour 1.
  EXPECT_NE(
      rtf.find(" \\sectd\\pgwsxn12020\\pghsxn17000\\marglsxn1134\\margrsxn1134\\margtsxn567\\margbsxn567"
               "\\binfsxn3\\binsxn3\\headery567\\footery567\\sectdefaultcl\\pgbrdrhead\\pgbrdrfoot"
               "\\pgbrdrl\\brdrs\\brdrw15\\brdrcf1\\pgbrdrb\\brdrs\\brdrw15\\brdrcf1\r\n{"),
      std::string::npos)
      << rtf;
}

TEST(RtfEngine, ParagraphLinesAndFormat) {
  struct Case {
    std::u16string text;
    std::string body;
  } cases[] = {
      {u"only\r\n", " only\r\n\\par}"},            // one line keeps its CR LF
      {u"one\r\ntwo\r\n", " one\\par two\\par}"},  // inner CR LF becomes \par, the trailing one goes
      {u"a\r\nb\r\nc", " a\\par b\\par c\\par}"},
  };
  for (const Case& c : cases) {
    const std::string rtf = Build([&](TestEngine& t) { t.Paragraph(c.text); });
    // The default 10 point size is written in half-points as \fs20, and the body follows it.
    EXPECT_NE(rtf.find("\\fs20" + c.body), std::string::npos) << rtf;
  }

  const std::string rtf = Build([](TestEngine& t) {
    TgtTextFormatting& f = t.engine.TextFormatting();
    f.Alignment = alignCenter;
    f.SetLeftIndent(10);
    f.SetFirstLineIndent(5);
    f.SetBeforeSpace(5);
    f.SetLineSpacing(1.5);
    f.ParaBorder.DrawTop = true;
    f.ParaBorder.Style = psDash;
    f.ParaBorder.Color = clRed;
    t.engine.Font().Style.Bold = true;
    t.engine.Brush().Color = clSilver;
    t.Paragraph(u"Centred");
  });
  // At the page's millimetre scale, 10 mm gives \li567 and 5 mm gives \fi284 and \sb284; colours
  // are numbered in the order they are used, so the red border is 1, the silver shading 2 and the
  // black text 3.
  EXPECT_NE(rtf.find("{\\pard\\qc\\fi284\\li567\\ri0\\sb284\\sl338\\slmult0"
                     "\\brdrt\\brdrdash\\brdrw15\\brdrcf1\\brsp0\\brdrbtw\\brdrdash\\brdrw15\\brdrcf1\\brsp0"
                     "\\chshdng10000\\chcfpat2\\f0\\cf3\\fs20 \\b Centred\\par}"),
            std::string::npos)
      << rtf;
}

TEST(RtfEngine, SameFontAndColourShareOneTableEntry) {
  const std::string rtf = Build([](TestEngine& t) {
    t.Paragraph(u"one");
    t.Paragraph(u"two");
    t.engine.Font().Name = "Times New Roman";
    t.engine.Font().Color = clRed;
    t.Paragraph(u"three");
  });
  // Two paragraphs in Arial and black add one entry each; Times New Roman and red are added once,
  // as \f1 and colour 2.
  EXPECT_TRUE(rtf.starts_with(
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
      "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"))
      << rtf;
}

TEST(RtfEngine, ParagraphBorderColourIsNumberedEvenWithoutASide) {
  // The border words of a paragraph are built before its shading and font words, drawn or not.
  struct Case {
    TColor borderColor;
    bool drawn;
    std::string table, paragraph;
  } cases[] = {
      {clBlack, false, "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}",
       "\\slmult0\\f0\\cf2\\fs20 Red"},
      {clLime, false, "{\\colortbl;\\red0\\green255\\blue0;\\red255\\green0\\blue0;}",
       "\\slmult0\\f0\\cf2\\fs20 Red"},
      {clLime, true, "{\\colortbl;\\red0\\green255\\blue0;\\red255\\green0\\blue0;}",
       "\\slmult0\\brdrl\\brdrs\\brdrw15\\brdrcf1\\brsp0\\f0\\cf2\\fs20 Red"},
  };
  for (const Case& c : cases) {
    const std::string rtf = Build([&](TestEngine& t) {
      t.engine.TextFormatting().ParaBorder.Color = c.borderColor;
      t.engine.TextFormatting().ParaBorder.DrawLeft = c.drawn;
      t.engine.Font().Color = clRed;
      t.Paragraph(u"Red");
    });
    // Even when no side is drawn the border colour takes number 1, so the red text is \cf2 in each
    // case.
    EXPECT_NE(rtf.find(c.table), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(c.paragraph), std::string::npos) << rtf;
  }
}

TEST(RtfEngine, PositionedTextWrittenOnceAtTheSamePlace) {
  const std::string rtf = Build([](TestEngine& t) {
    t.engine.TextOut(10, 10, u"twice");
    t.engine.TextOut(10, 10, u"twice");
    t.engine.TextOut(10, 10, u"other");
    t.engine.TextOut(10, 20, u"other");
  });
  // The second identical call at the same place adds nothing; the same text at another place is
  // written again.
  EXPECT_EQ(Count(rtf, " twice\\par}"), 1u) << rtf;
  EXPECT_EQ(Count(rtf, " other\\par}"), 2u) << rtf;
  // 10 mm right of the left margin, 10 mm below the header band.
  EXPECT_NE(rtf.find("{\\pard\\pvpg\\phpg\\posy1701\\posx1701\\overlay\\f0\\cf1\\fs20 twice\\par}"),
            std::string::npos)
      << rtf;
}

TEST(RtfEngine, HeaderAndFooterOnceInTheFirstSection) {
  // Index 4 must be header_footer, and the next line asserts it, so a reordered list fails here.
  const std::string rtf = testing::BuildGolden(testing::GoldenDocuments()[4]);
  ASSERT_EQ(testing::GoldenDocuments()[4].name, "header_footer");
  EXPECT_EQ(Count(rtf, "{\\header "), 1u);
  EXPECT_EQ(Count(rtf, "{\\footer "), 1u);
  // One section per page, each closed by \par}\sect.
  EXPECT_EQ(Count(rtf, "\\par}\\sect"), 3u);
  // The footer group comes before the first section ends, so it belongs to the first section only.
  EXPECT_LT(rtf.find("{\\footer "), rtf.find("\\par}\\sect"));
}

TEST(RtfEngine, FooterRuleDrawnOnceInTheFirstBody) {
  const std::string rtf = testing::BuildGolden(testing::GoldenDocuments()[5]);
  ASSERT_EQ(testing::GoldenDocuments()[5].name, "footer_rule");
  // The footer's rule appears once, as a drawing object.
  EXPECT_EQ(Count(rtf, "\\dpline\\dpx"), 1u);
  const std::size_t line = rtf.find("\\dpline\\dpx");
  EXPECT_LT(line, rtf.find("\\par}\\sect"));
  // It lies after the section head's \r\n{ and before the first \sect, inside the first page's
  // body.
  EXPECT_GT(line, rtf.find("\r\n{"));
  EXPECT_EQ(Count(rtf, "{\\field"), 1u);  // the footer text's link, in the one footer group
}

TEST(RtfEngine, FixedPositionTextBecomesRowsWhenEasyToEdit) {
  // Ease of editing turns positioned text into rows of tabbed text, with each text of a row given
  // its own tab stop: A at x 0 gives \tx0, B at 30 mm gives \tx1701, and C, which overlaps B, is
  // pushed to \tx1806; D at 20 mm opens its own row at \posy2268, 1134 twips below the first.
  const std::string rtf = Build(
      [](TestEngine& t) {
        t.engine.TextOut(0, 0, u"A");
        t.engine.TextOut(30, 0, u"B");
        t.engine.TextOut(30.5, 0.5, u"C");  // overlaps B: moved right of it
        t.engine.TextOut(0, 20, u"D");
      },
      [](TestEngine& t) { t.engine.SetDocumentEncodingType(etEaseOfEditing); });
  // Rows at 10 mm and 30 mm below the top margin + header band; tab stops from the left margin.
  EXPECT_NE(rtf.find("{\\pard\\keep\\keepn\\pvpg\\posy1134\\tx0\\tx1701\\tx1806"
                     "{\\tab\\f0\\cf1\\fs20 A}{\\tab\\f0\\cf1\\fs20 B}{\\tab\\f0\\cf1\\fs20 C}\\par}"
                     "\\pard\\keep\\keepn\\pvpg\\posy2268\\tx0{\\tab\\f0\\cf1\\fs20 D}\\par\\par}\\sect"),
            std::string::npos)
      << rtf;
}

TEST(RtfEngine, RowAboveTheFirstRowLimitIsNotDropped) {
  // With the page as reference point, text at y 0 sits above the top margin; both rows must still
  // be written, the first closing its own paragraph.
  const std::string rtf = Build(
      [](TestEngine& t) {
        t.engine.TextOut(0, 0, u"top");
        t.engine.TextOut(0, 50, u"lower");
      },
      [](TestEngine& t) {
        t.engine.SetDocumentEncodingType(etEaseOfEditing);
        t.engine.SetReferencePoint(rpPage);
      });
  EXPECT_NE(rtf.find("{\\tab\\f0\\cf1\\fs20 top}\\par}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\tab\\f0\\cf1\\fs20 lower}\\par"), std::string::npos) << rtf;
}

TEST(RtfEngine, RefusesTileAndGifWithAMessage) {
  TgtRTFEngine engine;
  std::vector<std::string> messages;
  engine.OnShowMessage = [&](TgtCustomDocumentEngine&, const std::string& text) { messages.push_back(text); };
  // Tile is refused: the setting keeps stretch and a message is sent through OnShowMessage.
  engine.SetBackgroundImageDisplayType(dtStretch);
  engine.SetBackgroundImageDisplayType(dtTile);
  EXPECT_EQ(engine.BackgroundImageDisplayType(), dtStretch);
  EXPECT_FALSE(engine.IsImageFormatSupported(ifGIF));
  // Supported formats are accepted silently, so the messages hold exactly the two refusals, in
  // order.
  for (auto format : {ifBMP, ifJPEG, ifPNG, ifEMF, ifWMF}) EXPECT_TRUE(engine.IsImageFormatSupported(format));
  EXPECT_EQ(messages, (std::vector<std::string>{"The RTF Engine does not support Tile display type",
                                                "The RTF Engine does not support GIF format"}));
}

TEST(RtfEngine, PicturesByOutputFormat) {
  // A 4 by 2 bitmap is written as \picw60 by \pich30, 15 units per pixel.
  TBitmap bitmap(4, 2);
  struct Case {
    TgtImageFormat format;
    bool binary;
    std::string head, data;
  } cases[] = {
      {ifJPEG, false,
       "{\\pict\\jpegblip\\picw60\\pich30\\picwgoal60\\pichgoal30\\picscalex100\\picscaley100\\picbmp\\picbpp"
       "4 ",
       "ffd8"},
      {ifPNG, false, "{\\pict\\pngblip\\picw60", "89504e47"},
      {ifBMP, false, "{\\pict\\wmetafile8\\picw60", "010009000003"},
      {ifJPEG, true, "{\\pict\\jpegblip\\picw60", "\\bin"},
  };
  for (const Case& c : cases) {
    const std::string rtf = Build(
        [&](TestEngine& t) {
          t.engine.ImageSettings().OutputImageFormat = c.format;
          t.engine.DrawImage(0, 0, bitmap);
        },
        [&](TestEngine& t) { t.engine.RTFPreferences().SetGraphicDataInBinary(c.binary); });
    const std::size_t pict = rtf.find(c.head);
    ASSERT_NE(pict, std::string::npos) << int(c.format) << rtf.substr(0, 2000);
    // The hex or \bin data starts right after "\picbpp4 ", which is 9 characters long.
    const std::size_t data = rtf.find("\\picbpp4 ", pict) + 9;
    EXPECT_EQ(rtf.substr(data, c.data.size()), c.data) << int(c.format);
    // An image drawn at (0, 0) is framed at the left and top margin, \posx1134 and \posy1134, with
    // the picture's size as the frame size.
    EXPECT_NE(rtf.find("{\\pard\\pvpg\\phpg\\absw60\\absh30\\posx1134\\posy1134\\overlay{\\pict"),
              std::string::npos);
    // Bitmap output is written as a metafile picture, so the closing bytes of its hex data are
    // checked too.
    if (c.format == ifBMP) {
      EXPECT_NE(rtf.find("030000000000}\\par}"), std::string::npos);
    }
    if (c.binary) {
      // In binary form the data reads \bin, a byte count and one space, then that many raw bytes.
      const std::size_t size = rtf.find(' ', data);
      // Skips the 4 characters of \bin to read the count.
      const std::size_t count = std::stoul(rtf.substr(data + 4, size - data - 4));
      EXPECT_EQ(rtf.substr(size + 1, 2), "\xFF\xD8");
      // Right after count bytes the picture group and its paragraph close, which shows the count
      // matches the data.
      EXPECT_EQ(rtf.substr(size + 1 + count, 7), "}\\par}\\");
    }
  }
}

TEST(RtfEngine, WritesTheFileNamedAfterFileName) {
  // The process id keeps separate runs from sharing the directory.
  const auto dir = std::filesystem::temp_directory_path() / ("rtf_engine_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  TestEngine t;
  // Output to a user stream is off, so EndDoc writes a file instead.
  t.engine.Preferences().SetOutputToUserStream(false);
  t.engine.SetFileName((dir / "agenda.pdf").string());
  t.engine.BeginDoc();
  t.Paragraph(u"In a file");
  t.engine.EndDoc();
  // The file takes the stem of FileName, with the extension changed to rtf.
  const auto path = dir / "agenda.rtf";
  const std::string rtf = testing::ReadFile(path.string());
  EXPECT_TRUE(rtf.starts_with("{\\rtf1")) << rtf;
  EXPECT_TRUE(rtf.ends_with("\\sect}"));
  // Nothing reaches the test's captured output when the engine writes to a file.
  EXPECT_TRUE(t.Output().empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace duetto::rtf
