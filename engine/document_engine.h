// The document engine: IgtDocumentEngine (what the program calls), TgtCustomDocumentEngine
// (state, settings, units, recording of items on pages and bands, the render walk that drives
// a writer through its hooks) and TgtCustomPlainsheetEngine (the base of the PDF and RTF
// writers). The engine records first and renders later: nothing reaches a writer before
// EndDoc walks the pages, unless ProcessAfterEachPage is on.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/graphics.h"
#include "engine/items.h"
#include "engine/paragraph_layout.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/text_measure.h"
#include "engine/types.h"

namespace duetto::engine {

class TgtCustomDocumentEngine;
class TgtDocSettings;

enum TgtEngineStatus : std::uint8_t { esIdle = 0, esBegun = 1, esEnded = 2, esCancelled = 3, esFailed = 4 };
enum TgtReferencePoint : std::uint8_t { rpPage, rpMargin, rpBand };
enum TgtBand : std::uint8_t {
  bandBody = 0,
  bandHeader = 1,
  bandFooter = 2,
  bandUnderlay = 3,
  bandOverlay = 4
};

enum TgtRenderItem : std::uint8_t { irText, irImage, irShape };
// Whether a text holds "<%", the start of a variable; a text without it is never changed by
// SubstituteVariables. Four code units at a time, no copy.
bool HoldsVariableMark(std::u16string_view text);

// A set of TgtRenderItem values.
class TgtRenderItems {
 public:
  TgtRenderItems() = default;
  TgtRenderItems(std::initializer_list<TgtRenderItem> items) {
    for (auto i : items) Include(i);
  }
  static TgtRenderItems All() { return {irText, irImage, irShape}; }
  bool Contains(TgtRenderItem i) const { return (bits_ >> i) & 1u; }
  void Include(TgtRenderItem i) { bits_ = static_cast<std::uint8_t>(bits_ | (1u << i)); }
  void Exclude(TgtRenderItem i) { bits_ = static_cast<std::uint8_t>(bits_ & ~(1u << i)); }
  friend bool operator==(const TgtRenderItems&, const TgtRenderItems&) = default;

 private:
  std::uint8_t bits_ = 0;
};

// Capabilities: one bit per flag, fixed by the writer's constructor.
using TgtCapabilities = std::uint16_t;
inline constexpr TgtCapabilities capText = 1u << 0;
inline constexpr TgtCapabilities capImage = 1u << 1;
inline constexpr TgtCapabilities capShape = 1u << 2;
inline constexpr TgtCapabilities capHeaderOnFirstPageOnly = 1u << 3;
inline constexpr TgtCapabilities capFooterOnFirstPageOnly = 1u << 4;
inline constexpr TgtCapabilities capUnderlayOnFirstPageOnly = 1u << 5;
inline constexpr TgtCapabilities capOverlayOnFirstPageOnly = 1u << 6;
inline constexpr TgtCapabilities capImagePrep7 = 1u << 7;
inline constexpr TgtCapabilities capImagePrep8 = 1u << 8;
inline constexpr TgtCapabilities capMetafileResolution = 1u << 9;
inline constexpr TgtCapabilities kBaseCapabilities = capText | capImage | capShape;  // 7

using TgtNotifyEvent = std::function<void(TgtCustomDocumentEngine& sender)>;
using TgtErrorMessageEvent =
    std::function<void(TgtCustomDocumentEngine& sender, const std::exception& error)>;
using TgtOnCalcVariablesEvent = std::function<void(TgtCustomDocumentEngine& sender,
                                                   const std::u16string& variable, std::u16string& value)>;
using TgtOnCellDrawEvent = std::function<void(TgtCustomDocumentEngine& sender, int row, int column, TPen& pen,
                                              TBrush& brush, TFont& font, TgtFrame& frame)>;
// A message the engine or a writer shows to the user (one OK button); the application fills it.
using TgtShowMessageEvent = std::function<void(TgtCustomDocumentEngine& sender, const std::string& text)>;

// Root of the engine's components: About and Version are fixed texts; their setters ignore the value.
class TgtComponent {
 public:
  virtual ~TgtComponent() = default;
  std::string About() const;
  void SetAbout(const std::string&) {}
  std::string Version() const;
  void SetVersion(const std::string&) {}
};

// A setup dialog that BeginDoc shows instead of the writer's own when ShowSetupDialog is on.
class TgtBaseDlg {
 public:
  virtual ~TgtBaseDlg() = default;
  virtual TModalResult ShowModal(TgtCustomDocumentEngine& engine) = 0;
};

// One saved graphics state.
struct TgtEngineState {
  TFont Font;
  TBrush Brush;
  TPen Pen;
  TgtImageSettings ImageSettings;
  TgtTextFormatting TextFormatting;
  TgtTableSettings TableSettings;
  TgtPageSettings Page;
  TgtTextEffects TextEffects;
};

// The operations through which the program drives an engine, in their fixed order. Every
// method is a virtual of the engine object, so a writer's override is reached through here.
class IgtDocumentEngine {
 public:
  virtual ~IgtDocumentEngine() = default;

  virtual TColor BackgroundColor() const = 0;
  virtual const TPicture& BackgroundImage() const = 0;
  virtual TgtImageDisplayType BackgroundImageDisplayType() const = 0;
  virtual TBrush& Brush() = 0;
  virtual TFont& SecondFont() = 0;
  virtual std::string FileDescription() const = 0;
  virtual TgtDocInfo& DocInfo() = 0;
  virtual std::string FileExtension() const = 0;
  virtual std::string FileName() const = 0;
  virtual TFont& Font() = 0;
  virtual TgtFrame& Frame() = 0;
  virtual TgtImageSettings& ImageSettings() = 0;
  virtual TgtPageSettings& Page() = 0;
  virtual TPen& Pen() = 0;
  virtual TgtPreferences& Preferences() = 0;
  virtual TgtTableSettings& TableSettings() = 0;
  virtual TgtTextFormatting& TextFormatting() = 0;

  virtual void SetBackgroundColor(TColor value) = 0;
  virtual void SetBackgroundImage(const TPicture& value) = 0;
  virtual void SetBackgroundImageDisplayType(TgtImageDisplayType value) = 0;
  virtual void SetBrush(const TBrush& value) = 0;
  virtual void SetSecondFont(const TFont& value) = 0;
  virtual void SetFileDescription(const std::string& value) = 0;
  virtual void SetDocInfo(const TgtDocInfo& value) = 0;
  virtual void SetFileExtension(const std::string& value) = 0;
  virtual void SetFileName(const std::string& value) = 0;
  virtual void SetFont(const TFont& value) = 0;
  virtual void SetFrame(const TgtFrame& value) = 0;
  virtual void SetImageSettings(const TgtImageSettings& value) = 0;
  virtual void SetPage(const TgtPageSettings& value) = 0;
  virtual void SetPen(const TPen& value) = 0;
  virtual void SetPreferences(const TgtPreferences& value) = 0;
  virtual void SetTableSettings(const TgtTableSettings& value) = 0;
  virtual void SetTextFormatting(const TgtTextFormatting& value) = 0;

  virtual void BeginDoc() = 0;
  virtual void EndDoc() = 0;
  virtual void NewPage() = 0;
  virtual void StackedTextOut(std::u16string_view text, bool forward, double x, double y) = 0;
  virtual void TextOut(double x, double y, std::u16string_view text) = 0;
  virtual void CellTextOut(int column, std::u16string_view text) = 0;
  virtual double WriteParaText(std::u16string_view text) = 0;
  virtual void TextRect(const TgtRect& rect, double x, double y, std::u16string_view text) = 0;

  virtual void TextBox(const TgtRect& rect, std::u16string_view text, std::uint8_t horzAlignment,
                       std::uint8_t vertAlignment) = 0;
  virtual void SetTextRotation(int angle) = 0;
  virtual void SetTextOption(int value) = 0;
  virtual void DrawImageStream(const TgtRect& rect, std::istream& stream, TgtImageFormat format) = 0;
  virtual void DrawImage(double x, double y, const TGraphic& graphic) = 0;
  virtual void StretchDrawImage(const TgtRect& rect, const TGraphic& graphic) = 0;
  virtual void StretchDrawListImage(const TgtRect& rect, int imageIndex) = 0;
  virtual void CellImage(int column, const TGraphic& graphic) = 0;
  virtual int AddImageToList(const TGraphic& graphic) = 0;
  virtual void Line(double x1, double y1, double x2, double y2) = 0;
  virtual void Rectangle(double x1, double y1, double x2, double y2) = 0;
  virtual void RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
  virtual void Ellipse(double x1, double y1, double x2, double y2) = 0;
  virtual void Polygon(const std::vector<TgtPoint>& points) = 0;
  virtual void PolyLine(const std::vector<TgtPoint>& points) = 0;
  virtual void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4) = 0;
  virtual void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4) = 0;
  virtual void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4) = 0;
  virtual void PolyBezier(const std::vector<TgtPoint>& points) = 0;
  virtual void BeginPara() = 0;
  virtual void EndPara() = 0;
  virtual void BeginTable(double x, double y, const std::vector<double>& columnWidths) = 0;
  virtual double NewRow(double height) = 0;
  virtual double NewRowAuto() = 0;
  virtual void EndTable() = 0;
  virtual void PlayPageMetafile() = 0;
  virtual void PlayMetafile(const TMetafile& metafile, double x, double y) = 0;
  virtual void BeginHeader() = 0;
  virtual void EndHeader() = 0;
  virtual void BeginFooter() = 0;
  virtual void EndFooter() = 0;
  virtual void BeginUnderlay() = 0;
  virtual void EndUnderlay() = 0;
  virtual void BeginOverlay() = 0;
  virtual void EndOverlay() = 0;
  virtual int SaveEngineState() = 0;
  virtual void RestoreEngineState(int index) = 0;
  virtual void ClearEngineStates() = 0;
  virtual void SetActivePage(int pageNo) = 0;

  // Width and height in internal units (screen pixels) of a text in a font.
  virtual TSize MeasureText(std::u16string_view text, const TFont& font) = 0;
};

class TgtCustomDocumentEngine : public TgtComponent, public IgtDocumentEngine {
 public:
  TgtCustomDocumentEngine();
  ~TgtCustomDocumentEngine() override;
  TgtCustomDocumentEngine(const TgtCustomDocumentEngine&) = delete;
  TgtCustomDocumentEngine& operator=(const TgtCustomDocumentEngine&) = delete;

  // ---- IgtDocumentEngine ----
  TColor BackgroundColor() const override;
  const TPicture& BackgroundImage() const override;
  TgtImageDisplayType BackgroundImageDisplayType() const override;
  TBrush& Brush() override;
  TFont& SecondFont() override;
  std::string FileDescription() const override;
  TgtDocInfo& DocInfo() override;
  std::string FileExtension() const override;
  std::string FileName() const override;
  TFont& Font() override;
  TgtFrame& Frame() override;
  TgtImageSettings& ImageSettings() override;
  TgtPageSettings& Page() override;
  TPen& Pen() override;
  TgtPreferences& Preferences() override;  // created through PreferencesClass on first use
  TgtTableSettings& TableSettings() override;
  TgtTextFormatting& TextFormatting() override;

  void SetBackgroundColor(TColor value) override;
  void SetBackgroundImage(const TPicture& value) override;
  void SetBackgroundImageDisplayType(TgtImageDisplayType value) override;
  void SetBrush(const TBrush& value) override;
  void SetSecondFont(const TFont& value) override;
  void SetFileDescription(const std::string& value) override;
  void SetDocInfo(const TgtDocInfo& value) override;
  void SetFileExtension(const std::string& value) override;
  // Ignored while a document is active; otherwise stored without its extension.
  void SetFileName(const std::string& value) override;
  void SetFont(const TFont& value) override;
  void SetFrame(const TgtFrame& value) override;
  void SetImageSettings(const TgtImageSettings& value) override;
  void SetPage(const TgtPageSettings& value) override;
  void SetPen(const TPen& value) override;
  void SetPreferences(const TgtPreferences& value) override { Preferences().Assign(value); }
  void SetTableSettings(const TgtTableSettings& value) override;
  void SetTextFormatting(const TgtTextFormatting& value) override;

  void BeginDoc() override;
  void EndDoc() override;
  void NewPage() override;
  void StackedTextOut(std::u16string_view text, bool forward, double x, double y) override;
  void TextOut(double x, double y, std::u16string_view text) override;
  void CellTextOut(int column, std::u16string_view text) override;  // tables: records nothing
  double WriteParaText(std::u16string_view text) override;
  void TextRect(const TgtRect& rect, double x, double y, std::u16string_view text) override;
  void TextBox(const TgtRect& rect, std::u16string_view text, std::uint8_t horzAlignment,
               std::uint8_t vertAlignment) override;
  void SetTextRotation(int angle) override;
  void SetTextOption(int value) override;
  void DrawImageStream(const TgtRect& rect, std::istream& stream, TgtImageFormat format) override;
  void DrawImage(double x, double y, const TGraphic& graphic) override;
  void StretchDrawImage(const TgtRect& rect, const TGraphic& graphic) override;
  void StretchDrawListImage(const TgtRect& rect, int imageIndex) override;
  void CellImage(int column, const TGraphic& graphic) override;  // tables: records nothing
  int AddImageToList(const TGraphic& graphic) override;
  void Line(double x1, double y1, double x2, double y2) override;
  void Rectangle(double x1, double y1, double x2, double y2) override;
  void RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void Ellipse(double x1, double y1, double x2, double y2) override;
  void Polygon(const std::vector<TgtPoint>& points) override;
  void PolyLine(const std::vector<TgtPoint>& points) override;
  void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void PolyBezier(const std::vector<TgtPoint>& points) override;
  void BeginPara() override;
  void EndPara() override;
  // Tables are not supported yet: these record nothing and return 0.
  void BeginTable(double x, double y, const std::vector<double>& columnWidths) override;
  double NewRow(double height) override;
  double NewRowAuto() override;
  void EndTable() override;
  // Metafiles are not converted: these record nothing.
  void PlayPageMetafile() override;
  void PlayMetafile(const TMetafile& metafile, double x, double y) override;
  void BeginHeader() override { SelectBand(bandHeader); }
  void EndHeader() override { EndBand(); }
  void BeginFooter() override { SelectBand(bandFooter); }
  void EndFooter() override { EndBand(); }
  void BeginUnderlay() override { SelectBand(bandUnderlay); }
  void EndUnderlay() override { EndBand(); }
  void BeginOverlay() override { SelectBand(bandOverlay); }
  void EndOverlay() override { EndBand(); }
  int SaveEngineState() override;
  void RestoreEngineState(int index) override;
  void ClearEngineStates() override;
  void SetActivePage(int pageNo) override;
  // Converts the text to the single-byte code page first (a character it cannot hold measures
  // as "?"), as the platform measures ANSI text.
  TSize MeasureText(std::u16string_view text, const TFont& font) override;

  // ---- Measuring, in caller units ----
  double TextWidth(std::u16string_view text);
  double TextHeight(std::u16string_view text);
  // Height of "W" in the font, internal units: the line height h of paragraphs.
  double LineHeight(const TFont& font);

  // ---- Published properties ----
  TgtEngineStatus EngineStatus() const;
  bool DocumentActive() const;
  TgtUnitType MeasurementUnit() const;
  // Stores the unit, recomputes the factor and copies it into Page, TextFormatting and
  // TableSettings. Values already stored are not rescaled.
  void SetMeasurementUnit(TgtUnitType unit);
  double UnitFactor() const;
  double ScreenScale() const;  // s: pixels per point
  int PixelsPerInch() const;
  TgtReferencePoint ReferencePoint() const;
  void SetReferencePoint(TgtReferencePoint value);
  TgtRenderItems ItemsToRender() const;
  void SetItemsToRender(TgtRenderItems value);
  std::string PagesToRender() const;
  void SetPagesToRender(const std::string& value);
  int InputXRes() const;
  void SetInputXRes(int value);
  int InputYRes() const;
  void SetInputYRes(int value);
  TgtCapabilities Capabilities() const;
  TgtBorder& PageBorder();
  void SetPageBorder(const TgtBorder& value);
  TgtTextEffects& TextEffects();
  void SetTextEffects(const TgtTextEffects& value);
  int TextRotation() const;
  int TextOption() const;
  TgtDocSettings* Settings() const;
  // Attaches to a shared settings component (takes its values) or detaches (nullptr).
  void SetSettings(TgtDocSettings* settings);
  TgtBaseDlg* SetupDialog() const;
  void SetSetupDialog(TgtBaseDlg* dialog);

  // ---- Seams ----
  void SetClock(std::shared_ptr<IClock> clock);  // default: the system clock
  const IClock& Clock() const;
  void SetLauncher(std::shared_ptr<ILauncher> launcher);          // default: none
  void SetTextMeasurer(std::shared_ptr<ITextMeasurer> measurer);  // default: DefaultTextMeasurer()
  ITextMeasurer& TextMeasurer();
  TFormatSettings& FormatSettings();
  // The caller's stream used when Preferences().OutputToUserStream() is on (not owned).
  void SetUserStream(std::ostream* stream);
  std::ostream* UserStream() const;
  void ShowMessage(const std::string& text);  // through OnShowMessage; nothing when unassigned

  // ---- Events ----
  TgtNotifyEvent OnBeforeBeginDoc, OnAfterBeginDoc, OnBeforeEndDoc, OnAfterEndDoc;
  TgtNotifyEvent OnBeforeBeginPage, OnAfterBeginPage, OnBeforeEndPage, OnAfterEndPage;
  TgtErrorMessageEvent OnErrorMessage;
  TgtOnCellDrawEvent OnCellDraw;
  TgtOnCalcVariablesEvent OnCalcVariables;
  TgtShowMessageEvent OnShowMessage;

  // ---- State readable while recording and rendering ----
  int CurrentPageNumber() const;
  int PageCount() const;
  // The current page (recording) or the page being rendered; nullptr without one.
  TgtPageItem* CurrentPage() const;
  // The page settings of the current page, or the engine's Page when there is none.
  const TgtPageSettings& CurrentPageSettings() const;
  TgtBand CurrentBand() const;
  TgtBand BandBeingRendered() const;
  TgtRect Region() const;  // internal units
  double CursorY() const;  // internal units, from region top
  bool InParagraph() const;
  const std::vector<std::string>& OutputFiles() const;
  int ImageCount() const;
  const TGraphic* Image(int index) const;           // nullptr outside the list
  const TgtBandItem* BandItem(TgtBand band) const;  // header..overlay containers while active

  // ---- Helpers shared with the writers ----
  // The advance of each code unit of `text` in internal units, measured as MeasureText measures
  // (a character outside the code page as "?", a surrogate pair as one "?" on its first unit):
  // the advances of a text add up to its MeasureText width.
  void MeasureAdvances(std::u16string_view text, const TFont& font, std::vector<int>& advances);
  // Line placement of a paragraph as the base render does it.
  std::vector<PlacedLine> PlaceParagraphLines(const TgtParagraphItem& item);
  // Whether a page passes a PagesToRender filter ("1,3,5-12"; empty = all).
  static bool PageMatchesFilter(const std::string& filter, int pageNo);
  // Render one item list in order, dispatching by item class and shape kind.
  void RenderItemList(TgtItemList& items);
  void RenderItem(TgtDocumentItem& item);

  // ---- Writer hooks (what a writer overrides) ----
  virtual void BeginPage() {}
  virtual void EndPage() {}
  virtual void BeginDocument() {}
  virtual void EndDocument() {}
  // Prepares only: substitutes the variables of the first line (page variables included)
  // and cuts a clipped item's line to its clip rectangle. Draws nothing.
  virtual void RenderTextItem(TgtTextItem& item);
  virtual void RenderTextBoxItem(TgtTextBoxItem& item);
  virtual void RenderParagraphItem(TgtParagraphItem& item);
  virtual void RenderImageItem(TgtImageItem&) {}
  virtual void RenderImageStreamItem(TgtImageStream&) {}
  virtual void RenderTableItem(TgtTableItem& item);
  virtual void RenderOtherItem(TgtDocumentItem&) {}
  // The shape hooks' base versions draw the shape into a bitmap and hand it to RenderShapeBitmap.
  virtual void RenderLine(const TPen& pen, double x1, double y1, double x2, double y2);
  virtual void RenderRectangle(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                               double y2);
  virtual void RenderRoundRect(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                               double y2, double x3, double y3);
  virtual void RenderEllipse(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                             double y2);
  virtual void RenderPolygon(const std::vector<TgtPoint>& points, int count, bool filled, const TPen& pen,
                             const TBrush& brush);
  virtual void RenderPolyShape(TgtPolyShapeItem&, bool /*filled*/) {}
  virtual void RenderArc(const TPen& pen, double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4);
  virtual void RenderPie(const TPen& pen, const TBrush& brush, double x1, double y1, double x2, double y2,
                         double x3, double y3, double x4, double y4);
  virtual void RenderChord(const TPen& pen, const TBrush& brush, double x1, double y1, double x2, double y2,
                           double x3, double y3, double x4, double y4);
  virtual void RenderPolyBezier(const std::vector<TgtPoint>& points, int count, const TPen& pen);
  virtual void RenderShapeBitmap(const TBitmap&, double /*left*/, double /*top*/) {}
  virtual void RenderPageBorder();
  virtual std::u16string SubstituteVariables(std::u16string_view text, bool replacePageVariables);
  virtual void RenderTextItems(TgtTextItemList& list);
  virtual void PlayMetafileItems(const TMetafile&, double /*x*/, double /*y*/) {}
  virtual void ArrangeTextItems(TgtTextItemList& list);
  virtual bool IsImageFormatSupported(TgtImageFormat) { return true; }
  virtual TModalResult ExecuteSetupDialog() { return mrOk; }
  virtual std::unique_ptr<TgtPreferences> PreferencesClass() const;

 protected:
  void SetCapabilities(TgtCapabilities value);
  bool SeparateText() const;
  void SetSeparateText(bool value);
  double RowHeight() const;
  void SetRowHeight(double value);

  // Opens the output file `name` for writing and adds its full name to OutputFiles. The data
  // goes to a temporary file in the same folder; a successful EndDoc moves it over `name`, so
  // an existing file of that name stays whole until then, and a document that fails or never
  // ends (destroyed engine) leaves it untouched and no temporary behind. The stream may be
  // released by the writer at any time; EndDoc still flushes what it holds.
  // On failure: status esFailed, the temporaries removed, the document torn down, and
  // EFileCreateError raised.
  std::unique_ptr<std::ostream> CreateOutputFile(const std::string& name);
  // Adds a full file name to OutputFiles (a name already there is not added twice).
  void AddOutputFile(const std::string& fullName);

  // Raises an error through OnErrorMessage: with a handler, hands it the error and returns;
  // without one, throws it.
  template <class E>
  void RaiseError(const E& error) {
    if (OnErrorMessage) {
      OnErrorMessage(*this, error);
      return;
    }
    throw error;
  }

 private:
  void SelectBand(TgtBand band);
  void EndBand();
  void ComputeRegion();
  void ClosePage();
  void RenderPage(TgtPageItem& page, int pageNo);
  void RenderBandItems(TgtItemList& items);
  void TearDown();
  // Moves every finished temporary over its final name (EFileCreateError when one fails).
  void CommitOutputFiles();
  // An EFileCreateError naming the first output file whose writes failed, with the system's
  // cause; null when every write went well.
  std::exception_ptr PendingWriteFailure() const;
  // Removes the temporaries of output files not yet committed.
  void DiscardOutputFiles() noexcept;
  void FireNotify(const TgtNotifyEvent& event);
  bool CanRecord(TgtCapabilities cap, TgtRenderItem kind) const;
  void AddItem(std::unique_ptr<TgtDocumentItem> item);
  void AddShape(TgtShapeKind kind, std::vector<TgtPoint> points, bool filled);
  TgtPoint ToInternalClamped(double x, double y) const;
  void DrawShapeFallback(TgtShapeKind kind, const TPen& pen, const TBrush* brush,
                         const std::vector<TgtPoint>& points);
  std::unique_ptr<TgtTextItem> MakeTextItem(double x, double y, std::u16string text) const;
  std::unique_ptr<TgtParagraphItem> MakeParagraph(double y, double height);

  // Settings and document state, defined in document_engine.cpp.
  struct State;
  std::unique_ptr<State> d_;
};

// The engine's measuring of one font, for paragraph layout (as MeasureText, MeasureAdvances and
// LineHeight measure). Holds references: the engine and the font outlive it.
class EngineFontMeasure final : public FontMeasure {
 public:
  EngineFontMeasure(TgtCustomDocumentEngine& engine, const TFont& font);
  double width(std::u16string_view text) override;
  void advances(std::u16string_view text, std::vector<int>& advances) override;
  double lineHeight() override;

 private:
  TgtCustomDocumentEngine& engine_;
  const TFont& font_;
};

// One outline entry of the plainsheet engine.
struct TgtTOCItem {
  std::u16string Title;
  int Parent = -1;
  int Page = 0;
  double Top = 0;  // internal units
  std::string Target;
};

class TgtCustomPlainsheetEngine : public TgtCustomDocumentEngine {
 public:
  TgtCustomPlainsheetEngine() = default;
  TgtPlainSheetPreferences& PlainSheetPreferences();
  std::unique_ptr<TgtPreferences> PreferencesClass() const override;

  // Adds an outline entry while a document is active, with -1 <= parent < entry count and
  // 1 <= page <= page count; returns its index, else -1. `top` is in caller units.
  virtual int AddTOCEntry(std::u16string_view title, int parent, int page, double top);
  virtual int AddTOCEntryNoPage(std::u16string_view title, int parent, const std::string& target);
  const std::vector<TgtTOCItem>& TOCEntries() const { return tocEntries_; }

 private:
  std::vector<TgtTOCItem> tocEntries_;
};

}  // namespace duetto::engine
