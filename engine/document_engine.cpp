// Engine lifecycle, recording and the render walk (being filled in).
#include "engine/document_engine.h"

#include <ostream>
#include <stdexcept>

#include "engine/doc_settings.h"
#include "engine/errors.h"

namespace duetto::engine {

namespace {
[[noreturn]] void NotYet() { throw std::logic_error("not implemented yet"); }
}  // namespace

struct TgtCustomDocumentEngine::DocumentState {};

std::string TgtComponent::About() const { return "Tarnwick Plexwright V2.0"; }
std::string TgtComponent::Version() const { return "2.0"; }

TgtCustomDocumentEngine::TgtCustomDocumentEngine()
    : page_(TScreen::PixelsPerInch()),
      pixelsPerInch_(TScreen::PixelsPerInch()),
      inputXRes_(TScreen::PixelsPerInch()),
      inputYRes_(TScreen::PixelsPerInch()),
      clock_(std::make_shared<TSystemClock>()),
      measurer_(DefaultTextMeasurer()) {
  SetMeasurementUnit(muInches);
}
TgtCustomDocumentEngine::~TgtCustomDocumentEngine() = default;

TgtPreferences& TgtCustomDocumentEngine::Preferences() {
  if (!preferences_) preferences_ = PreferencesClass();
  return *preferences_;
}
std::unique_ptr<TgtPreferences> TgtCustomDocumentEngine::PreferencesClass() const {
  return std::make_unique<TgtPreferences>();
}
void TgtCustomDocumentEngine::SetFileName(const std::string&) { NotYet(); }
void TgtCustomDocumentEngine::BeginDoc() { NotYet(); }
void TgtCustomDocumentEngine::EndDoc() { NotYet(); }
void TgtCustomDocumentEngine::NewPage() { NotYet(); }
void TgtCustomDocumentEngine::StackedTextOut(std::u16string_view, bool, double, double) { NotYet(); }
void TgtCustomDocumentEngine::TextOut(double, double, std::u16string_view) { NotYet(); }
void TgtCustomDocumentEngine::CellTextOut(int, std::u16string_view) {}
double TgtCustomDocumentEngine::WriteParaText(std::u16string_view) { NotYet(); }
void TgtCustomDocumentEngine::TextRect(const TgtRect&, double, double, std::u16string_view) { NotYet(); }
void TgtCustomDocumentEngine::TextBox(const TgtRect&, std::u16string_view, std::uint8_t, std::uint8_t) { NotYet(); }
void TgtCustomDocumentEngine::SetTextRotation(int) { NotYet(); }
void TgtCustomDocumentEngine::DrawImageStream(const TgtRect&, std::istream&, TgtImageFormat) { NotYet(); }
void TgtCustomDocumentEngine::DrawImage(double, double, const TGraphic&) { NotYet(); }
void TgtCustomDocumentEngine::StretchDrawImage(const TgtRect&, const TGraphic&) { NotYet(); }
void TgtCustomDocumentEngine::StretchDrawListImage(const TgtRect&, int) { NotYet(); }
void TgtCustomDocumentEngine::CellImage(int, const TGraphic&) {}
int TgtCustomDocumentEngine::AddImageToList(const TGraphic&) { NotYet(); }
void TgtCustomDocumentEngine::Line(double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::Rectangle(double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::RoundRect(double, double, double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::Ellipse(double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::Polygon(const std::vector<TgtPoint>&) { NotYet(); }
void TgtCustomDocumentEngine::PolyLine(const std::vector<TgtPoint>&) { NotYet(); }
void TgtCustomDocumentEngine::Arc(double, double, double, double, double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::Pie(double, double, double, double, double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::Chord(double, double, double, double, double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::PolyBezier(const std::vector<TgtPoint>&) { NotYet(); }
void TgtCustomDocumentEngine::BeginPara() { NotYet(); }
void TgtCustomDocumentEngine::EndPara() { NotYet(); }
void TgtCustomDocumentEngine::BeginTable(double, double, const std::vector<double>&) {}
double TgtCustomDocumentEngine::NewRow(double) { return 0; }
double TgtCustomDocumentEngine::NewRowAuto() { return 0; }
void TgtCustomDocumentEngine::EndTable() {}
void TgtCustomDocumentEngine::PlayPageMetafile() {}
void TgtCustomDocumentEngine::PlayMetafile(const TMetafile&, double, double) {}
int TgtCustomDocumentEngine::SaveEngineState() { NotYet(); }
void TgtCustomDocumentEngine::RestoreEngineState(int) { NotYet(); }
void TgtCustomDocumentEngine::ClearEngineStates() { NotYet(); }
void TgtCustomDocumentEngine::SetActivePage(int) { NotYet(); }
TSize TgtCustomDocumentEngine::MeasureText(std::u16string_view, const TFont&) { NotYet(); }
double TgtCustomDocumentEngine::TextWidth(std::u16string_view) { NotYet(); }
double TgtCustomDocumentEngine::TextHeight(std::u16string_view) { NotYet(); }
double TgtCustomDocumentEngine::LineHeight(const TFont&) { NotYet(); }
void TgtCustomDocumentEngine::SetMeasurementUnit(TgtUnitType unit) {
  unit_ = unit;
  factor_ = ::duetto::engine::UnitFactor(unit, pixelsPerInch_);
  page_.SetUnitFactor(factor_);
  textFormatting_.SetUnitFactor(factor_);
  tableSettings_.SetUnitFactor(factor_);
}
void TgtCustomDocumentEngine::SetReferencePoint(TgtReferencePoint value) { referencePoint_ = value; }
void TgtCustomDocumentEngine::SetSettings(TgtDocSettings*) { NotYet(); }
void TgtCustomDocumentEngine::SetClock(std::shared_ptr<IClock> clock) { if (clock) clock_ = std::move(clock); }
void TgtCustomDocumentEngine::SetTextMeasurer(std::shared_ptr<ITextMeasurer> m) { if (m) measurer_ = std::move(m); }
void TgtCustomDocumentEngine::ShowMessage(const std::string& text) { if (OnShowMessage) OnShowMessage(*this, text); }
TgtPageItem* TgtCustomDocumentEngine::CurrentPage() const { return renderingPage_; }
const TgtPageSettings& TgtCustomDocumentEngine::CurrentPageSettings() const { return page_; }
const TGraphic* TgtCustomDocumentEngine::Image(int) const { return nullptr; }
const TgtBandItem* TgtCustomDocumentEngine::BandItem(TgtBand) const { return nullptr; }
void TgtCustomDocumentEngine::WrapText(std::u16string_view, TgtTextLines&, double, double, const TFont&) { NotYet(); }
std::vector<TgtPlacedLine> TgtCustomDocumentEngine::PlaceParagraphLines(const TgtParagraphItem&) { NotYet(); }
bool TgtCustomDocumentEngine::PageMatchesFilter(const std::string&, int) { NotYet(); }
void TgtCustomDocumentEngine::RenderItemList(TgtItemList&) { NotYet(); }
void TgtCustomDocumentEngine::RenderItem(TgtDocumentItem&) { NotYet(); }
void TgtCustomDocumentEngine::RenderTextItem(TgtTextItem&) { NotYet(); }
void TgtCustomDocumentEngine::RenderTextBoxItem(TgtTextBoxItem&) { NotYet(); }
void TgtCustomDocumentEngine::RenderParagraphItem(TgtParagraphItem&) { NotYet(); }
void TgtCustomDocumentEngine::RenderTableItem(TgtTableItem&) {}
void TgtCustomDocumentEngine::RenderLine(const TPen&, double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::RenderRectangle(const TPen&, const TBrush&, double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::RenderRoundRect(const TPen&, const TBrush&, double, double, double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::RenderEllipse(const TPen&, const TBrush&, double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::RenderPolygon(const std::vector<TgtPoint>&, int, bool, const TPen&, const TBrush&) { NotYet(); }
void TgtCustomDocumentEngine::RenderArc(const TPen&, double, double, double, double, double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::RenderPie(const TPen&, const TBrush&, double, double, double, double, double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::RenderChord(const TPen&, const TBrush&, double, double, double, double, double, double, double, double) { NotYet(); }
void TgtCustomDocumentEngine::RenderPolyBezier(const std::vector<TgtPoint>&, int, const TPen&) { NotYet(); }
void TgtCustomDocumentEngine::RenderPageBorder() { NotYet(); }
std::u16string TgtCustomDocumentEngine::SubstituteVariables(std::u16string_view, bool) { NotYet(); }
void TgtCustomDocumentEngine::RenderTextItems(TgtTextItemList&) { NotYet(); }
void TgtCustomDocumentEngine::ArrangeTextItems(TgtTextItemList&) { NotYet(); }
std::unique_ptr<std::ostream> TgtCustomDocumentEngine::CreateOutputFile(const std::string&) { NotYet(); }
void TgtCustomDocumentEngine::AddOutputFile(const std::string&) { NotYet(); }

TgtPlainSheetPreferences& TgtCustomPlainsheetEngine::PlainSheetPreferences() {
  return static_cast<TgtPlainSheetPreferences&>(Preferences());
}
std::unique_ptr<TgtPreferences> TgtCustomPlainsheetEngine::PreferencesClass() const {
  return std::make_unique<TgtPlainSheetPreferences>();
}
int TgtCustomPlainsheetEngine::AddTOCEntry(std::u16string_view, int, int, double) { NotYet(); }
int TgtCustomPlainsheetEngine::AddTOCEntryNoPage(std::u16string_view, int, const std::string&) { NotYet(); }

}  // namespace duetto::engine
