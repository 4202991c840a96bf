// The render walk: order per page, bands on every page or on page 1 only, the page filter,
// rendering after each page, dispatch by item class and shape kind, base hooks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/engine/support/recording_engine.h"

namespace duetto::engine {
namespace {

using testing::TgtRecordingEngine;

// Pixel units on a 400 by 400 page with 50-pixel header and footer bands. Body text therefore
// starts at y = 50, and the footer band starts at y = 400 - 50 = 350, as the expected calls below
// show.
void SmallPage(TgtRecordingEngine& engine) {
  engine.SetMeasurementUnit(muPixels);
  engine.Page().SetPaperSize(TgtPaperSize::Custom);
  engine.Page().SetWidth(400);
  engine.Page().SetHeight(400);
  engine.Page().SetHeaderHeight(50);
  engine.Page().SetFooterHeight(50);
}

// Header, underlay, body, footer and overlay text on each of three pages, recorded in a
// deliberately different order.
void ThreeBandedPages(TgtRecordingEngine& engine) {
  SmallPage(engine);
  engine.BeginDoc();
  engine.BeginFooter();
  engine.TextOut(0, 0, u"F");
  engine.BeginOverlay();
  engine.TextOut(0, 0, u"O");
  engine.EndOverlay();
  engine.BeginUnderlay();
  engine.TextOut(0, 0, u"U");
  engine.EndUnderlay();
  engine.BeginHeader();
  engine.TextOut(0, 0, u"H");
  engine.EndHeader();
  // The bands are recorded once, before the first body text, but the tests expect them on all
  // three pages.
  engine.TextOut(0, 0, u"B1");
  engine.NewPage();
  engine.TextOut(0, 0, u"B2");
  engine.NewPage();
  engine.TextOut(0, 0, u"B3");
  engine.EndDoc();
}

// The rendering order on each page is header, underlay, body, footer, overlay, whatever the
// recording order. Calls[0] and Calls[1] are BeginDocument and BeginPage. The band numbers are
// body 0, header 1, footer 2, underlay 3, overlay 4. Only body and footer text are shifted by
// their band's offset.
TEST(RenderWalk, BandsOnEveryPageInTheirOrder) {
  TgtRecordingEngine engine;
  ThreeBandedPages(engine);
  std::u16string order;
  for (const auto& t : engine.Texts) order += t + u" ";
  EXPECT_EQ(order, u"H U B1 F O H U B2 F O H U B3 F O ");
  EXPECT_EQ(engine.Calls[2], "Text band=1 'H' @0,0");
  EXPECT_EQ(engine.Calls[3], "Text band=3 'U' @0,0");
  EXPECT_EQ(engine.Calls[4], "Text band=0 'B1' @0,50");
  EXPECT_EQ(engine.Calls[5], "Text band=2 'F' @0,350");
  EXPECT_EQ(engine.Calls[6], "Text band=4 'O' @0,0");
}

// Each first-page-only bit keeps its band on page 1 and removes it from pages 2 and 3. All other
// bands still repeat.
TEST(RenderWalk, CapabilityBitsLimitBandsToPageOne) {
  struct Row {
    TgtCapabilities caps;
    std::u16string order;
  };
  const Row rows[] = {
      {kBaseCapabilities | capHeaderOnFirstPageOnly, u"H U B1 F O U B2 F O U B3 F O "},
      {kBaseCapabilities | capFooterOnFirstPageOnly | capUnderlayOnFirstPageOnly | capOverlayOnFirstPageOnly,
       u"H U B1 F O H B2 H B3 "},
      {0x00BF, u"H U B1 F O B2 O B3 O "},
  };
  // Each row gets a fresh engine, because the capabilities must be set before the document and its
  // bands are recorded.
  for (const Row& r : rows) {
    TgtRecordingEngine engine;
    engine.SetCaps(r.caps);
    ThreeBandedPages(engine);
    std::u16string order;
    for (const auto& t : engine.Texts) order += t + u" ";
    EXPECT_EQ(order, r.order) << r.caps;
  }
}

// Filters are comma-separated page numbers and ranges, and an empty filter matches every page. An
// entry that does not parse matches nothing, but it does not spoil the other entries ("2a,4" gives
// 4). So do an entry with a leading blank, an open range, a chained range and a number too big for
// an int. Empty entries are skipped.
TEST(RenderWalk, PageFilter) {
  struct Row {
    const char* filter;
    std::vector<int> pages;
  };
  const Row rows[] = {
      {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"1,3,5-12", {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"2a", {}},
      {"2a,4", {4}},
      {" 2,3", {3}},
      {"13-", {}},
      {"12-13-14", {}},
      {"7,,9", {7, 9}},
      {"99999999999999999999", {}},
  };
  for (const Row& r : rows) {
    std::vector<int> matched;
    for (int p = 1; p <= 13; ++p) {
      if (TgtCustomDocumentEngine::PageMatchesFilter(r.filter, p)) matched.push_back(p);
    }
    EXPECT_EQ(matched, r.pages) << r.filter;
  }

  // Of three pages only page 2 reaches the page hooks, and it keeps its own number. The document
  // hooks run once, regardless of the filter.
  TgtRecordingEngine engine;
  engine.SetPagesToRender("2");
  engine.BeginDoc();
  engine.NewPage();
  engine.NewPage();
  engine.EndDoc();
  EXPECT_EQ(engine.Calls,
            (std::vector<std::string>{"BeginDocument", "BeginPage 2", "EndPage 2", "EndDocument"}));
}

// With rendering after each page, recording a text calls no hook (only BeginDocument has run).
// Page 1 is rendered in full when NewPage closes it.
TEST(RenderWalk, ProcessAfterEachPageRendersWhenTheNextPageStarts) {
  TgtRecordingEngine engine;
  engine.Preferences().SetProcessAfterEachPage(true);
  SmallPage(engine);
  engine.BeginDoc();
  engine.TextOut(0, 0, u"one");
  EXPECT_EQ(engine.Calls.size(), 1u);
  engine.NewPage();
  EXPECT_EQ(engine.Calls, (std::vector<std::string>{"BeginDocument", "BeginPage 1", "Text band=0 'one' @0,50",
                                                    "EndPage 1"}));
  engine.TextOut(0, 0, u"two");
  engine.SetActivePage(1);  // ignored: page 1 is gone
  engine.EndDoc();
  EXPECT_EQ(engine.Calls.back(), "EndDocument");
  EXPECT_EQ(engine.Calls[5], "Text band=0 'two' @0,50");
  // The eight calls are BeginDocument, then BeginPage, Text and EndPage for pages 1 and 2, then
  // EndDocument.
  EXPECT_EQ(engine.Calls.size(), 8u);
}

// A writer whose page hook fails, so the page closed by NewPage is lost half-rendered.
class FailingPageEngine : public TgtRecordingEngine {
 public:
  // Every page fails, so no text can ever reach a hook.
  void BeginPage() override { throw std::runtime_error("disk full"); }
};

// NewPage throws while it renders page 1, with a paragraph still open on that page. EndPara must
// then leave the engine outside any paragraph. Later text and EndDoc are still accepted, and the
// document ends as esEnded.
TEST(RenderWalk, FailedRenderInNewPageLeavesNoDanglingParagraph) {
  FailingPageEngine engine;
  engine.Preferences().SetProcessAfterEachPage(true);
  SmallPage(engine);
  engine.BeginDoc();
  engine.BeginPara();
  engine.WriteParaText(u"written on the page that failed");
  EXPECT_THROW(engine.NewPage(), std::runtime_error);
  engine.EndPara();  // its page is gone: the paragraph is dropped, not stored through a dead list
  EXPECT_FALSE(engine.InParagraph());
  engine.TextOut(0, 0, u"nowhere");
  engine.EndDoc();
  EXPECT_EQ(engine.EngineStatus(), esEnded);
  EXPECT_TRUE(engine.Texts.empty());
}

// Each shape call reaches the hook named after it, in call order, between BeginPage and EndPage.
TEST(RenderWalk, ShapeKindsReachTheirHooks) {
  TgtRecordingEngine engine;
  SmallPage(engine);
  engine.BeginDoc();
  engine.Line(0, 0, 1, 1);
  engine.Rectangle(0, 0, 1, 1);
  engine.RoundRect(0, 0, 1, 1, 2, 2);
  engine.Ellipse(0, 0, 1, 1);
  engine.Polygon({{0, 0}, {1, 0}, {1, 1}});
  engine.PolyLine({{0, 0}, {1, 0}});
  engine.Arc(0, 0, 1, 1, 2, 2, 3, 3);
  engine.Chord(0, 0, 1, 1, 2, 2, 3, 3);  // kind 7
  engine.Pie(0, 0, 1, 1, 2, 2, 3, 3);    // kind 8
  engine.PolyBezier({{0, 0}, {1, 0}, {1, 1}, {2, 2}});
  engine.EndDoc();
  EXPECT_EQ(engine.HookNames(),
            (std::vector<std::string>{"BeginDocument", "BeginPage", "Line", "Rectangle", "RoundRect",
                                      "Ellipse", "Polygon", "PolyLine", "Arc", "Chord", "Pie", "PolyBezier",
                                      "EndPage", "EndDocument"}));
}

// The line is dropped by the item filter. "kept" survives the later capability change while
// "dropped" does not, so both filters act when an item is recorded, not when the page is rendered.
TEST(RenderWalk, ItemsToRenderAndCapabilitiesFilterRecording) {
  TgtRecordingEngine engine;
  SmallPage(engine);
  engine.SetItemsToRender({irText});
  engine.BeginDoc();
  engine.Line(0, 0, 1, 1);
  engine.TextOut(0, 0, u"kept");
  engine.SetCaps(capShape);
  engine.TextOut(0, 0, u"dropped");
  engine.EndDoc();
  EXPECT_EQ(engine.HookNames(),
            (std::vector<std::string>{"BeginDocument", "BeginPage", "Text", "EndPage", "EndDocument"}));
}

// A writer that knows nothing but text still receives paragraphs and text boxes as text.
TEST(RenderWalk, ParagraphsAndTextBoxesReachRenderTextItem) {
  TgtRecordingEngine engine;
  SmallPage(engine);
  engine.BeginDoc();
  engine.TextFormatting().Alignment = alignCenter;
  engine.BeginPara();
  engine.WriteParaText(u"centred\r\nlines");
  engine.EndPara();
  engine.Frame().IsLeft = true;
  engine.TextBox({10, 100, 110, 200}, u"boxed", alignRight, valignBottom);
  engine.EndDoc();
  EXPECT_EQ(engine.Calls[2], "Text band=0 'centred' @175.5,50");
  // The second paragraph line sits 16 pixels below the first, at y = 66.
  EXPECT_EQ(engine.Calls[3], "Text band=0 'lines' @182.5,66");
  // The text box is shifted by the 50-pixel header like body text: its top 100 and bottom 200
  // become 150 and 250. The frame's left side is drawn as a line before the box's rectangle and
  // text.
  EXPECT_EQ(engine.Calls[4], "Line band=0 10,150,10,250");
  EXPECT_EQ(engine.Calls[5], "Rectangle");
  EXPECT_EQ(engine.Calls[6], "Text band=0 'boxed' @75,234");
}

// A footer recorded once resolves its page number and page count separately on each page, giving
// "1/2" and then "2/2".
TEST(RenderWalk, PageVariablesInABandAreFreshOnEveryPage) {
  TgtRecordingEngine engine;
  SmallPage(engine);
  engine.BeginDoc();
  engine.BeginFooter();
  engine.TextOut(0, 0, u"<%Pg#%>/<%PgCnt%>");
  engine.EndFooter();
  engine.NewPage();
  engine.EndDoc();
  EXPECT_EQ(engine.Texts, (std::vector<std::u16string>{u"1/2", u"2/2"}));
}

// With separate text and a row size of 10, texts at y = 10 form one row and texts at y = 20 the
// next. Within a row, texts are ordered by x, so "d" at x = 5 comes before "c" at x = 50.
TEST(RenderWalk, SeparateTextIsArrangedIntoRows) {
  TgtRecordingEngine engine;
  SmallPage(engine);
  engine.SetSeparate(true, 10);
  engine.BeginDoc();
  engine.TextOut(50, 20, u"c");
  engine.TextOut(30, 10, u"b");
  engine.TextOut(10, 10, u"a");
  engine.TextOut(5, 20, u"d");  // same row as "c", further left
  engine.Line(0, 0, 1, 1);      // the item list follows the text list
  engine.EndDoc();
  EXPECT_EQ(engine.Texts, (std::vector<std::u16string>{u"a", u"b", u"d", u"c"}));
  // Index 6 is the first hook after BeginDocument, BeginPage and the four texts, so the line
  // follows all text.
  EXPECT_EQ(engine.HookNames()[6], "Line");
}

// The left side runs the full page height at the left margin, x = 10. The bottom side runs along y
// = 400 from that margin to the page's right edge. The left side is drawn first.
TEST(RenderWalk, PageBorderSidesInOrder) {
  TgtRecordingEngine engine;
  SmallPage(engine);
  engine.Page().SetLeftMargin(10);
  engine.PageBorder().DrawLeft = true;
  engine.PageBorder().DrawBottom = true;
  engine.BeginDoc();
  engine.EndDoc();
  EXPECT_EQ(engine.Calls[2], "Line band=0 10,0,10,400");
  EXPECT_EQ(engine.Calls[3], "Line band=0 10,400,400,400");
}

// Capture keeps each bitmap with the point it is drawn at, so the shape boxes can be checked.
TEST(ShapeFallback, DrawsIntoABitmapAtTheShapesBox) {
  TgtRecordingEngine engine;
  engine.UseShapeFallback = true;
  std::vector<std::pair<TBitmap, TgtPoint>> bitmaps;
  class Capture : public TgtRecordingEngine {
   public:
    std::vector<std::pair<TBitmap, TgtPoint>>* out;
    void RenderShapeBitmap(const TBitmap& b, double l, double t) override { out->push_back({b, {l, t}}); }
  } capture;
  capture.out = &bitmaps;
  capture.UseShapeFallback = true;
  SmallPage(capture);
  capture.BeginDoc();
  capture.Pen().Color = clRed;
  capture.Pen().Width = 2;
  capture.Line(10, 10, 60, 10);  // a horizontal line still gets a bitmap with height
  capture.Brush().Color = clBlue;
  capture.Ellipse(0, 0, 40, 20);
  capture.Pie(0, 0, 40, 40, 40, 20, 20, 0);
  capture.EndDoc();
  ASSERT_EQ(bitmaps.size(), 3u);
  const auto& [line, at] = bitmaps[0];
  // The line from (10,10) to (60,10) with a 2-pixel pen gives a bitmap at (9, 59). That is one pen
  // half left of x = 10 and one pen half above y = 10 + 50 for the header. Its width is 50 + 2 =
  // 52 and its height equals the pen width, 2.
  EXPECT_EQ(at, (TgtPoint{9, 59}));
  EXPECT_EQ(line.Width(), 52);
  EXPECT_EQ(line.Height(), 2);
  EXPECT_EQ(line.PixelColor(25, 0), 0x0000FFu);
  const auto& ellipse = bitmaps[1].first;
  // The pixel at (20, 10) is the centre of the 40 by 20 ellipse, so it must show the brush fill.
  EXPECT_EQ(ellipse.PixelColor(20, 60 - 59 + 9), 0xFF0000u);  // filled inside
  EXPECT_EQ(ellipse.PixelColor(1, 1), 0xFFFFFFu);             // corner stays white
}

}  // namespace
}  // namespace duetto::engine
