// The PDF writer: TgtCustomPDFEngine turns the pages the engine has recorded into a PDF 1.4
// file (objects, page content streams, fonts); TgtExPDFEngine adds the document-level extras;
// TgtPDFEngine is the class the program creates.
//
// The file is one sequence of appends. Object numbers 1 to 5 are fixed (catalog, page tree,
// information dictionary, procedure set, shared resources); each page owns three consecutive
// numbers (page, content stream, length), and fonts and link annotations take theirs as they
// first appear.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/document_engine.h"
#include "engine/font_fallback.h"
#include "engine/pdf/pdf_cid_font.h"
#include "engine/pdf/pdf_compress.h"
#include "engine/pdf/pdf_font.h"
#include "engine/pdf/pdf_image.h"
#include "engine/pdf/pdf_object_writer.h"

namespace duetto::pdf {

class TgtPDFPreferences : public engine::TgtPlainSheetPreferences {
 public:
  void Assign(const engine::TgtPreferences& source) override;
  TgtEmbedTrueTypeFonts EmbedTrueTypeFonts() const { return embedTrueTypeFonts_; }
  void SetEmbedTrueTypeFonts(TgtEmbedTrueTypeFonts value) { embedTrueTypeFonts_ = value; }

 private:
  TgtEmbedTrueTypeFonts embedTrueTypeFonts_ = etfNone;
};

struct TgtCompression {
  bool Enabled = true;
  TgtCompressionLevel Level = clMaxCompress;
};

enum TgtPageLayout : std::uint8_t { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TgtPageMode : std::uint8_t { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum TgtNonFullScreenPageMode : std::uint8_t { nfspmUseNone, nfspmUseOutlines, nfspmUseThumbs };
enum TgtTransitionEffect : std::uint8_t {
  teNone,
  teSplitHorizontalInward,
  teSplitHorizontalOutward,
  teSplitVerticalInward,
  teSplitVerticalOutward,
  teBlindsHorizontal,
  teBlindsVertical,
  teBoxInward,
  teBoxOutward,
  teWipeLeftToRight,
  teWipeBottomToTop,
  teWipeRightToLeft,
  teWipeTopToBottom,
  teDissolve,
  teGlitterLeftToRight,
  teGlitterTopToBottom,
  teGlitterTopLeftToBottomRight
};

struct TgtPresentationMode {
  int Duration = 1;  // seconds
  TgtTransitionEffect TransitionEffect = teNone;
};

struct TgtViewerPreferences {
  TgtPageLayout PageLayout = plOneColumn;
  TgtPageMode PageMode = pmUseNone;
  bool HideToolBar = false;
  bool HideMenuBar = false;
  bool HideWindowUI = false;
  bool FitWindow = false;
  bool CenterWindow = false;
  TgtNonFullScreenPageMode NonFullScreenPageMode = nfspmUseNone;
  TgtPresentationMode PresentationMode;
};

// The "/S..." part of a page transition, e.g. "/Split/Dm/H/M/I".
std::string TransitionEffectText(TgtTransitionEffect effect);

struct TgtPageInfo {
  int ObjNum = 0;
  double Width = 0;   // points
  double Height = 0;  // points
};

// The dash text of a pen style ("[16 8]0" for psDash), empty for psClear and psInsideFrame.
const char* DashPattern(engine::TPenStyle style);

class TgtCustomPDFEngine : public engine::TgtCustomPlainsheetEngine {
 public:
  TgtCustomPDFEngine();
  ~TgtCustomPDFEngine() override;

  // ---- Published properties ----
  TgtCompression& Compression() { return compression_; }
  TgtViewerPreferences& ViewerPreferences() { return viewerPreferences_; }
  std::vector<std::string>& FontEmbedExcludeList() { return fontEmbedExcludeList_; }
  TgtFontEncoding FontEncoding() const { return fontEncoding_; }
  void SetFontEncoding(TgtFontEncoding value) { fontEncoding_ = value; }
  TgtPDFPreferences& PDFPreferences();
  double PointsPerPixel() const { return pointsPerPixel_; }

  // ---- Writer hooks ----
  void BeginDocument() override;
  void BeginPage() override;
  void EndPage() override;
  void EndDocument() override;
  void RenderTextItem(engine::TgtTextItem& item) override;
  void RenderParagraphItem(engine::TgtParagraphItem& item) override;
  void RenderImageItem(engine::TgtImageItem& item) override;
  void RenderImageStreamItem(engine::TgtImageStream& item) override;
  void RenderLine(const engine::TPen& pen, double x1, double y1, double x2, double y2) override;
  void RenderRectangle(const engine::TPen& pen, const engine::TBrush& brush, double x1, double y1, double x2,
                       double y2) override;
  void RenderRoundRect(const engine::TPen& pen, const engine::TBrush& brush, double x1, double y1, double x2,
                       double y2, double x3, double y3) override;
  void RenderEllipse(const engine::TPen& pen, const engine::TBrush& brush, double x1, double y1, double x2,
                     double y2) override;
  void RenderPolygon(const std::vector<engine::TgtPoint>& points, int count, bool filled,
                     const engine::TPen& pen, const engine::TBrush& brush) override;
  void RenderPolyShape(engine::TgtPolyShapeItem& item, bool filled) override;
  void RenderArc(const engine::TPen& pen, double x1, double y1, double x2, double y2, double x3, double y3,
                 double x4, double y4) override;
  void RenderPie(const engine::TPen& pen, const engine::TBrush& brush, double x1, double y1, double x2,
                 double y2, double x3, double y3, double x4, double y4) override;
  void RenderChord(const engine::TPen& pen, const engine::TBrush& brush, double x1, double y1, double x2,
                   double y2, double x3, double y3, double x4, double y4) override;
  void RenderPolyBezier(const std::vector<engine::TgtPoint>& points, int count,
                        const engine::TPen& pen) override;
  bool IsImageFormatSupported(engine::TgtImageFormat format) override;
  engine::TModalResult ExecuteSetupDialog() override { return engine::mrOk; }
  std::unique_ptr<engine::TgtPreferences> PreferencesClass() const override;

  // ---- Virtual operations of the PDF writer ----
  virtual void BuildCatalog(std::string& text);
  virtual void BuildPageDictionary(std::string& text);
  virtual void WriteEncryptionDictionary() {}
  virtual void BuildTrailer(std::string& text);
  virtual void EncryptStreamData(std::string& /*data*/, int /*generation*/, int /*objectNumber*/) {}
  virtual void EncryptStringData(const std::string& text, int /*objectNumber*/, int /*generation*/,
                                 std::string& result) {
    result = text;
  }

  // ---- Object and text operations shared by the writer ----
  int NextObjectNumber();
  void WriteObject(const std::string& body, int number, bool closeWithEndobj);
  void RecordObjectOffset(std::uint64_t offset, int number);
  std::string ColorToPDF(engine::TColor color) const;

  // Numbers allocated in the last document that had no object written (each got a free
  // entry in the cross-reference table). Empty for a well-formed run.
  const std::vector<int>& UnwrittenObjects() const { return unwrittenObjects_; }

 protected:
  double ToPointsX(double x) const { return x * pointsPerPixel_; }
  double ToPointsY(double y) const;
  // Finds or adds the document font for a TFont; returns its 0-based index.
  int findOrAddFont(const engine::TFont& font);
  const TgtPDFFont& documentFont(int index) const { return *doc_->fonts[static_cast<std::size_t>(index)]; }
  std::string& PageContent() { return doc_->pageContent; }
  std::string& PageAnnotations() { return doc_->pageAnnotations; }

 private:
  struct DocumentState {
    std::unique_ptr<std::ostream> file;  // null when writing to the caller's stream
    std::unique_ptr<PdfObjectWriter> writer;
    std::vector<std::unique_ptr<TgtPageInfo>> pageInfos;
    std::vector<std::unique_ptr<TgtPDFFont>> fonts;
    std::vector<std::unique_ptr<TgtPDFCompositeFont>> compositeFonts;  // in order of first use
    std::string pageContent;
    std::string deferredObjects;
    std::vector<std::pair<std::uint64_t, int>> deferredOffsets;
    int contentObjectNumber = 0;
    int lengthObjectNumber = 0;
    std::string pageAnnotations;
    std::string creationDate;
    std::string scratch;                // compressed content of the page being finished
    std::vector<int> imageObjects;      // object numbers of /Img1, /Img2, ...
    std::map<int, int> listImageSlots;  // image list index -> position in imageObjects, -1 refused
    bool catalogWritten = false;
  };
  using FaceKey = std::tuple<std::string, std::uint8_t, bool, bool>;

  void writeCatalog();  // object 1, written once per document
  const FaceMetrics& face(const engine::TFont& font);
  // The composite font that shows `cp` of `font` (a character outside Windows-1252), or
  // nullptr when no installed face can be found for it at all.
  TgtPDFCompositeFont* compositeFontFor(const engine::TFont& font, char32_t cp);
  // Notes the characters shown with simple font `fontIndex` for its subset.
  void registerSubsetChars(int fontIndex, const engine::TFont& font, std::string_view ansi);
  // The text of an item that holds characters outside Windows-1252: runs of the simple
  // font and of composite fonts, each placed where the measured text puts it.
  void appendMixedText(std::string& c, const engine::TgtTextItem& item, std::u16string_view text,
                       int fontIndex, double tx, double ty, double cosA, double sinA, bool rotated);
  const TgtPageInfo* currentPageInfo() const;
  void appendPoint(std::string& out, double x, double y) const;  // "x y" in points from pixels
  // A piece of a text item that belongs to a link: characters [Start, Start + Length) of the
  // item's text, and the whole address the link goes to.
  struct LinkPiece {
    std::size_t Start = 0;
    std::size_t Length = 0;
    std::u16string Target;
  };
  // How the links of one line of text are found.
  struct LineLinks {
    // Pieces of addresses that run over from or into neighbouring lines of its paragraph.
    const std::vector<LinkPiece>* pieces = nullptr;
    // The line's paragraph holds no link: the line is not searched again on its own.
    bool linkFree = false;
  };
  // A text item as RenderTextItem draws it, with the links of its line found as `links` says.
  void renderText(engine::TgtTextItem& item, const LineLinks& links);
  // The pieces of the addresses that `lines` wrap over several lines, one list per line; empty
  // when no address is cut.
  static std::vector<std::vector<LinkPiece>> wrappedLinkPieces(const engine::TgtTextLines& lines);
  void writeLinkAnnotations(std::u16string_view text, const engine::TFont& font, double x0, double top,
                            double h);
  void writeLinkPieces(std::u16string_view text, const std::vector<LinkPiece>& pieces,
                       const engine::TFont& font, double x0, double top, double h);
  void writeLinkAnnotation(const std::u16string& link, double left, double right, double top, double h,
                           int n);
  int writeImageObject(const TPdfImage& image);  // its position in imageObjects
  void drawImageObject(int slot, const engine::TgtRect& rect);
  void appendShape(const std::string& path, bool closed, const engine::TPen* pen,
                   const engine::TBrush* brush);
  std::string ellipsePath(double x1, double y1, double x2, double y2) const;
  std::string arcPath(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      bool moveTo, double* startX, double* startY) const;

  TgtCompression compression_;
  TgtViewerPreferences viewerPreferences_;
  std::vector<std::string> fontEmbedExcludeList_;
  TgtFontEncoding fontEncoding_ = feWinAnsiEncoding;
  double pointsPerPixel_;
  std::unique_ptr<DocumentState> doc_;
  std::map<FaceKey, FaceMetrics> faces_;  // measured faces, kept across documents
  engine::TFontFallback fallback_;        // faces for characters the own face lacks
  std::vector<int> unwrittenObjects_;
};

class TgtExPDFEngine : public TgtCustomPDFEngine {
 public:
  // Annotations other than text links, form fields, metadata and document actions are not
  // produced, so the catalog and page dictionaries are the base ones.
  void BuildCatalog(std::string& text) override { TgtCustomPDFEngine::BuildCatalog(text); }
  void BuildPageDictionary(std::string& text) override { TgtCustomPDFEngine::BuildPageDictionary(text); }
};

class TgtPDFEngine : public TgtExPDFEngine {};

}  // namespace duetto::pdf
