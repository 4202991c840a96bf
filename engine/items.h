// The recorded items of a page or band and their containers. Coordinates are doubles in
// internal units (screen pixels), origin at the page's top-left corner, y downwards. The point
// of a text item is the top-left corner of its first line's text cell, not the baseline.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "engine/types.h"

namespace duetto::engine {

class TgtCustomDocumentEngine;

// What the render walk dispatches on. A subclass reports its base's class unless it is
// meant to reach a different hook; classes the engine does not know report Other.
enum class TgtItemClass : std::uint8_t {
  Other,
  Text,
  TextBox,
  Paragraph,
  Shape,
  PolyShape,
  Image,
  ImageStream,
  Table
};

using TgtTextLines = std::vector<std::u16string>;

class TgtDocumentItem {
 public:
  virtual ~TgtDocumentItem() = default;
  virtual TgtItemClass ItemClass() const { return TgtItemClass::Other; }
};

class TgtTextItem : public TgtDocumentItem {
 public:
  TgtItemClass ItemClass() const override { return TgtItemClass::Text; }
  double X = 0;
  double Y = 0;
  TgtTextLines Lines;         // the text; usually one line
  std::int32_t Rotation = 0;  // degrees, 0..359, counter-clockwise
  TFont Font;
  TBrush Brush;  // text background
  TgtTextEffects TextEffects;
  bool Clipped = false;
  TgtRect ClipRect;  // all 0 when not clipped
  std::uint8_t TextOption = 0;

  // The first line, or an empty text.
  const std::u16string& Text() const;
};

class TgtTextBoxItem : public TgtTextItem {
 public:
  TgtItemClass ItemClass() const override { return TgtItemClass::TextBox; }
  double BoxWidth = 0;
  double BoxHeight = 0;
  TgtFrame Frame;
  std::uint8_t HorzAlignment = alignLeft;  // TgtHAlignment
  std::uint8_t VertAlignment = valignTop;  // TgtVAlignment
  TPen Pen;
};

class TgtParagraphItem : public TgtDocumentItem {
 public:
  TgtItemClass ItemClass() const override { return TgtItemClass::Paragraph; }
  double X = 0;
  double Y = 0;
  double Width = 0;
  double Height = 0;  // room to the region bottom until EndPara sets the used height
  TFont Font;
  TBrush Brush;
  TgtTextLines Lines;                // the wrapped lines; a line ended by a hard break ends with CR LF
  TgtTextFormatting TextFormatting;  // copy, unit factor 1.0
  TgtTextEffects TextEffects;
};

enum TgtShapeKind : std::uint8_t {
  skLine = 0,
  skRectangle = 1,
  skRoundRect = 2,
  skEllipse = 3,
  skPolygon = 4,
  skPolyLine = 5,
  skArc = 6,
  skChord = 7,
  skPie = 8,
  skPolyBezier = 9
};

class TgtShapeItem : public TgtDocumentItem {
 public:
  TgtItemClass ItemClass() const override { return TgtItemClass::Shape; }
  bool HasBrush = false;  // kinds without fill carry no brush
  TBrush Brush;
  TPen Pen;
  TgtShapeKind Kind = skLine;
  std::vector<TgtPoint> Points;
  std::int32_t PointCount = 0;
};

class TgtPolyShapeItem : public TgtDocumentItem {
 public:
  TgtItemClass ItemClass() const override { return TgtItemClass::PolyShape; }
  std::vector<std::unique_ptr<TgtShapeItem>> Shapes;
};

class TgtImageItem : public TgtDocumentItem {
 public:
  TgtItemClass ItemClass() const override { return TgtItemClass::Image; }
  TgtRect Rect;
  std::int32_t ImageIndex = -1;  // into the engine's image list
  TgtFrame Frame;
  TPen Pen;
  TBrush Brush;
  TgtImageSettings ImageSettings;
};

class TgtImageStream : public TgtImageItem {
 public:
  TgtItemClass ItemClass() const override { return TgtItemClass::ImageStream; }
  std::string Data;  // the bytes copied from the caller's stream
  TgtImageFormat Format = ifBMP;
};

// Tables are not produced by the program; the item carries only its outline.
class TgtTableItem : public TgtDocumentItem {
 public:
  TgtItemClass ItemClass() const override { return TgtItemClass::Table; }
  double X = 0;
  double Y = 0;
  std::vector<double> ColumnWidths;
  std::vector<double> RowHeights;
  std::vector<std::unique_ptr<TgtDocumentItem>> Cells;
};

using TgtItemList = std::vector<std::unique_ptr<TgtDocumentItem>>;
using TgtTextItemList = std::vector<std::unique_ptr<TgtTextItem>>;

// A band: the items recorded into it, the plain text items kept apart while the engine's
// separate-text flag is on, and the band's own cursor y.
class TgtBandItem {
 public:
  virtual ~TgtBandItem() = default;
  TgtItemList Items;
  TgtTextItemList TextItems;
  double CursorY = 0;
  void Clear() {
    Items.clear();
    TextItems.clear();
  }
};

class TgtPageItem : public TgtBandItem {
 public:
  TgtPageItem(TgtCustomDocumentEngine* engine, const TgtPageSettings& page);
  TgtCustomDocumentEngine* Engine = nullptr;
  TgtPageSettings PageSettings;  // copy of the engine's Page at NewPage, unit factor 1.0
};

}  // namespace duetto::engine
