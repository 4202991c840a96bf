// TgtRTFEngine: the document engine that writes the recorded pages as one RTF file in the
// Windows-1252 code page. Paragraphs become flowing paragraphs, fixed-position text becomes
// positioned frames (or tab-aligned rows), lines and shapes become drawing objects. The body
// is collected in memory while the pages are replayed; the header with the font and colour
// tables goes in front of it when the document ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/document_engine.h"

namespace duetto::rtf {

enum TgtRTFEncodingType : std::uint8_t { etPositionalAccuracy = 0, etEaseOfEditing = 1 };

// Identification text written into "\doccomm".
inline constexpr const char* kEngineIdentification = "Tarnwick Plexwright V2.0";
inline constexpr const char* kEngineWebAddress = "http://www.tarnwick.example";

// Messages shown through the engine's message callback.
inline constexpr const char* kTileNotSupported = "The RTF Engine does not support Tile display type";
inline constexpr const char* kGifNotSupported = "The RTF Engine does not support GIF format";

class TgtRTFPreferences : public engine::TgtPlainSheetPreferences {
 public:
  void Assign(const engine::TgtPreferences& source) override;  // also the two below from an RTF source
  // Picture bytes raw after "\bin" instead of as hexadecimal text (where the image settings allow it).
  bool GraphicDataInBinary() const { return graphicDataInBinary_; }
  void SetGraphicDataInBinary(bool v) { graphicDataInBinary_ = v; }
  // A page's metafile becomes one picture item instead of separate items.
  bool MetafileAsImage() const { return metafileAsImage_; }
  void SetMetafileAsImage(bool v) { metafileAsImage_ = v; }

 private:
  bool graphicDataInBinary_ = false;
  bool metafileAsImage_ = false;
};

class TgtRTFEngine : public engine::TgtCustomPlainsheetEngine {
 public:
  TgtRTFEngine();
  ~TgtRTFEngine() override;

  TgtRTFEncodingType DocumentEncodingType() const { return encodingType_; }
  void SetDocumentEncodingType(TgtRTFEncodingType value) { encodingType_ = value; }
  // dtTile is refused with a message; the value stays as it was.
  void SetBackgroundImageDisplayType(engine::TgtImageDisplayType value) override;
  TgtRTFPreferences& RTFPreferences();

  // ---- Writer hooks ----
  void BeginPage() override;
  void EndPage() override;
  void BeginDocument() override;
  void EndDocument() override;
  void RenderTextItem(engine::TgtTextItem& item) override;
  void RenderParagraphItem(engine::TgtParagraphItem& item) override;
  void RenderImageItem(engine::TgtImageItem& item) override;
  void RenderLine(const engine::TPen& pen, double x1, double y1, double x2, double y2) override;
  void RenderRectangle(const engine::TPen& pen, const engine::TBrush& brush, double x1, double y1, double x2,
                       double y2) override;
  void RenderRoundRect(const engine::TPen& pen, const engine::TBrush& brush, double x1, double y1, double x2,
                       double y2, double x3, double y3) override;
  void RenderEllipse(const engine::TPen& pen, const engine::TBrush& brush, double x1, double y1, double x2,
                     double y2) override;
  void RenderPolygon(const std::vector<engine::TgtPoint>& points, int count, bool filled,
                     const engine::TPen& pen, const engine::TBrush& brush) override;
  void RenderShapeBitmap(const engine::TBitmap& bitmap, double left, double top) override;
  void RenderPageBorder() override {}  // page borders are section properties, written by BeginPage
  void RenderTextItems(engine::TgtTextItemList& list) override;
  void PlayMetafileItems(const engine::TMetafile& metafile, double x, double y) override;
  bool IsImageFormatSupported(engine::TgtImageFormat format) override;
  std::unique_ptr<engine::TgtPreferences> PreferencesClass() const override;

 private:
  struct WriterState;
  WriterState& State();
  void WriteCurrent(const std::string& text);
  std::string Linkify(const std::string& encoded);
  std::string ShapeHead(const char* head, double x1, double y1, double x2, double y2);
  void WriteShape(std::string object, const engine::TPen& pen, const engine::TBrush* brush);
  void WritePicture(const std::string& position, const engine::TGraphic& graphic,
                    const engine::TgtImageSettings& settings, double width, double height);
  void WriteBackgroundImage();

  TgtRTFEncodingType encodingType_ = etPositionalAccuracy;
  std::unique_ptr<WriterState> state_;
};

}  // namespace duetto::rtf
