// A writer that records every hook call as a line of text, for tests of the render walk here
// and in the writers' tests. Base behaviours still run (so paragraphs reach RenderTextItem),
// and a fixed-width measurer makes layouts exact without any installed font.
#pragma once

#include <string>
#include <vector>

#include "engine/document_engine.h"

namespace duetto::engine::testing {

// Every character is `charWidth` pixels wide (C0 controls 0), every text `height` pixels high.
class FixedWidthMeasurer : public ITextMeasurer {
 public:
  FixedWidthMeasurer(int charWidth = 7, int height = 16) : charWidth_(charWidth), height_(height) {}
  TSize TextExtent(std::u16string_view text, const TFont& font, int pixelsPerInch) override;

 private:
  int charWidth_;
  int height_;
};

// Records to the launcher instead of opening anything.
class RecordingLauncher : public ILauncher {
 public:
  void Open(const std::string& path) override { Opened.push_back(path); }
  std::vector<std::string> Opened;
};

class TgtRecordingEngine : public TgtCustomPlainsheetEngine {
 public:
  TgtRecordingEngine();
  // One entry per hook call, e.g. "BeginPage 2", "Text band=1 'Title' @72,96", "Chord".
  std::vector<std::string> Calls;
  // Text of every RenderTextItem call, in order (after the base preparation).
  std::vector<std::u16string> Texts;
  std::vector<TgtTextItem> TextItems;
  bool RecordShapeBitmaps = true;
  void SetCaps(TgtCapabilities caps) { SetCapabilities(caps); }
  void SetSeparate(bool on, double rowHeight) {
    SetSeparateText(on);
    SetRowHeight(rowHeight);
  }
  // Calls without the band-tagged text entries (just the hook names).
  std::vector<std::string> HookNames() const;

  void BeginDocument() override;
  void EndDocument() override;
  void BeginPage() override;
  void EndPage() override;
  void RenderTextItem(TgtTextItem& item) override;
  void RenderImageItem(TgtImageItem& item) override;
  void RenderOtherItem(TgtDocumentItem& item) override;
  void RenderTableItem(TgtTableItem& item) override;
  void RenderLine(const TPen& pen, double x1, double y1, double x2, double y2) override;
  void RenderRectangle(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                       double y2) override;
  void RenderRoundRect(const TPen&, const TBrush&, double, double, double, double, double, double) override;
  void RenderEllipse(const TPen&, const TBrush&, double, double, double, double) override;
  void RenderPolygon(const std::vector<TgtPoint>& points, int count, bool filled, const TPen& pen,
                     const TBrush& brush) override;
  void RenderArc(const TPen&, double, double, double, double, double, double, double, double) override;
  void RenderPie(const TPen&, const TBrush&, double, double, double, double, double, double, double,
                 double) override;
  void RenderChord(const TPen&, const TBrush&, double, double, double, double, double, double, double,
                   double) override;
  void RenderPolyBezier(const std::vector<TgtPoint>& points, int count, const TPen& pen) override;
  void RenderShapeBitmap(const TBitmap& bitmap, double left, double top) override;

  // Use the base shape hooks (bitmap fallback) instead of recording shapes by name.
  bool UseShapeFallback = false;
};

}  // namespace duetto::engine::testing
