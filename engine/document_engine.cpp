// Engine lifecycle (BeginDoc / NewPage / EndDoc), recording of text, paragraphs, shapes and
// images into the current page or band, and the render walk that hands each page to the
// writer hooks.
#include "engine/document_engine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>

#include "codec/cp1252.h"
#include "engine/doc_settings.h"
#include "engine/errors.h"
#include "engine/paragraph_layout.h"
#include "engine/shape_raster.h"
#include "fileio/atomic_file.h"

namespace duetto::engine {

namespace {

// Any code unit up to 0x20 counts as blank: the space and every C0 control, including tab and line
// breaks.
bool IsBlankOrControl(char16_t c) { return c <= 0x20; }

// Returns a view into s, so it must not outlive the string it trims. A string that is all blank
// gives an empty view.
std::u16string_view Trim(std::u16string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && IsBlankOrControl(s[b])) ++b;
  while (e > b && IsBlankOrControl(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// An empty pattern returns at once, because find would match at every position and never advance.
// Scanning resumes after the inserted text, so a replacement that contains the pattern is not
// replaced again: replacing "a" with "aa" in "a" gives "aa".
void ReplaceAll(std::u16string& text, std::u16string_view what, std::u16string_view with) {
  if (what.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(what, pos)) != std::u16string::npos) {
    text.replace(pos, what.size(), with);
    pos += with.size();
  }
}

// The digits and sign from to_string are ASCII, so each char widens directly to one UTF-16 code
// unit.
std::u16string ToU16(long long value) {
  std::u16string out;
  for (char c : std::to_string(value)) out += static_cast<char16_t>(c);
  return out;
}

constexpr double kPi = 3.14159265358979323846;

// A rectangle in the caller's units, placed in the drawing region (internal units).
TgtRect InRegion(const TgtRect& rect, double factor, const TgtRect& region) {
  // Worked example: with factor 2 and a region whose left edge is 50, a caller x of 10 lands at 70
  // internal. Right and Bottom are shifted by the same origin, not by the region's far edges.
  return {rect.Left * factor + region.Left, rect.Top * factor + region.Top, rect.Right * factor + region.Left,
          rect.Bottom * factor + region.Top};
}

}  // namespace

// The engine's settings and the state of its document.
struct TgtCustomDocumentEngine::State {
  // Everything that lives from BeginDoc to the tear-down of EndDoc.
  struct DocumentState {
    // A page's slot is moved out when the page is rendered, leaving null. SetActivePage, EndDoc
    // and CurrentPage all test the slot before using it.
    std::vector<std::unique_ptr<TgtPageItem>> pages;  // by page number - 1; empty once rendered
    // Indexed directly by the band value. BandItem never hands out the body slot, because body
    // items are recorded on the page.
    std::array<TgtBandItem, 5> bands;                 // 1 header, 2 footer, 3 underlay, 4 overlay
    std::vector<TgtEngineState> states;
    // The index of the state saved at BeginDoc. TearDown restores it, so settings changed during
    // the document revert when it ends or fails.
    int initialState = -1;
    std::unique_ptr<TgtParagraphItem> paragraph;  // the open paragraph
    // Paragraphs holding lines that overflowed the open paragraph, one per following page. EndPara
    // places each on a new page.
    std::vector<std::unique_ptr<TgtParagraphItem>> continuations;
    // Receives one entry per continuation and is cleared together with the continuations.
    std::vector<std::uint8_t> pending;
    // The lists that recording goes to: those of the current page or of the selected band. They
    // are null while no page receives items, for example after NewPage rendered and freed the page
    // or after EndDoc's rendering, and CanRecord then refuses every item.
    TgtItemList* items = nullptr;
    TgtTextItemList* textItems = nullptr;
  };

  // The page settings and both input resolutions start from the screen's pixels per inch.
  State()
      : page_(TScreen::PixelsPerInch()),
        pixelsPerInch_(TScreen::PixelsPerInch()),
        inputXRes_(TScreen::PixelsPerInch()),
        inputYRes_(TScreen::PixelsPerInch()),
        clock_(std::make_shared<TSystemClock>()),
        measurer_(DefaultTextMeasurer()) {}

  // Settings.
  TColor backgroundColor_ = clWhite;
  TPicture backgroundImage_;
  TgtImageDisplayType backgroundImageDisplayType_ = dtCenter;
  TBrush brush_;
  TFont secondFont_;
  std::string fileDescription_;
  TgtDocInfo docInfo_;
  std::string fileExtension_;
  std::string fileName_;
  TFont font_;
  TgtFrame frame_;
  TgtImageSettings imageSettings_;
  TgtPageSettings page_;
  TPen pen_;
  // Created lazily by Preferences through the virtual PreferencesClass, so an engine subclass gets
  // its own preferences type. Mutable so that creation can happen behind const access.
  mutable std::unique_ptr<TgtPreferences> preferences_;
  TgtTableSettings tableSettings_;
  TgtTextFormatting textFormatting_;
  TgtTextEffects textEffects_;
  TgtBorder pageBorder_;

  TgtUnitType unit_ = muInches;
  // Internal units per caller unit. Every position a caller passes is multiplied by this factor,
  // and widths handed back are divided by it.
  double factor_ = 1.0;
  int pixelsPerInch_ = 96;
  TgtReferencePoint referencePoint_ = rpBand;
  TgtRenderItems itemsToRender_ = TgtRenderItems::All();
  std::string pagesToRender_;
  int inputXRes_ = 96;
  int inputYRes_ = 96;
  TgtCapabilities capabilities_ = kBaseCapabilities;
  // Not owned. The settings component and this engine hold pointers to each other, and each side
  // detaches itself from the other when destroyed.
  TgtDocSettings* settings_ = nullptr;
  TgtBaseDlg* setupDialog_ = nullptr;

  std::shared_ptr<IClock> clock_;
  std::shared_ptr<ILauncher> launcher_;
  std::shared_ptr<ITextMeasurer> measurer_;
  TFormatSettings formatSettings_;
  std::ostream* userStream_ = nullptr;

  // Document state.
  TgtEngineStatus status_ = esIdle;
  bool active_ = false;
  bool inParagraph_ = false;
  bool separateText_ = false;
  double rowHeight_ = 0;
  int textRotation_ = 0;
  int textOption_ = 0;
  int currentPage_ = 0;
  int pageCount_ = 0;
  TgtRect region_;
  double cursorY_ = 0;
  TgtBand currentBand_ = bandBody;
  TgtBand bandBeingRendered_ = bandBody;
  TgtPageItem* renderingPage_ = nullptr;
  std::vector<std::string> outputFiles_;                            // final names
  // The output files opened for the document. They stay temporaries until CommitOutputFiles, so a
  // failed document leaves any existing file of the same name untouched.
  std::vector<std::unique_ptr<fileio::AtomicFile>> pendingOutputs_;  // their temporaries until EndDoc
  std::vector<std::unique_ptr<TGraphic>> images_;
  std::unique_ptr<DocumentState> doc_;

  // Puts back the settings a saved engine state holds.
  void restore(const TgtEngineState& s) {
    // Only these eight settings are restored. Background, file names, document info and
    // preferences keep their current values.
    font_.Assign(s.Font);
    brush_.Assign(s.Brush);
    pen_.Assign(s.Pen);
    imageSettings_.Assign(s.ImageSettings);
    textFormatting_.Assign(s.TextFormatting);
    tableSettings_.Assign(s.TableSettings);
    page_.Assign(s.Page);
    textEffects_.Assign(s.TextEffects);
  }
};

std::string TgtComponent::About() const { return "Tarnwick Plexwright V2.0"; }
std::string TgtComponent::Version() const { return "2.0"; }

// ---- Construction and properties ---------------------------------------------------------

TgtCustomDocumentEngine::TgtCustomDocumentEngine() : d_(std::make_unique<State>()) {
  // Setting the unit here computes the factor and hands it to the page, text formatting and table
  // settings, so their pixel accessors agree from the start.
  SetMeasurementUnit(muInches);
}

TgtCustomDocumentEngine::~TgtCustomDocumentEngine() {
  // A document that never ended leaves the files it would have replaced as they were.
  DiscardOutputFiles();
  // Detaching here keeps the shared settings component from pushing changes to a destroyed engine.
  if (d_->settings_) d_->settings_->Detach(this);
}

TColor TgtCustomDocumentEngine::BackgroundColor() const { return d_->backgroundColor_; }
const TPicture& TgtCustomDocumentEngine::BackgroundImage() const { return d_->backgroundImage_; }
TgtImageDisplayType TgtCustomDocumentEngine::BackgroundImageDisplayType() const {
  return d_->backgroundImageDisplayType_;
}
TBrush& TgtCustomDocumentEngine::Brush() { return d_->brush_; }
TFont& TgtCustomDocumentEngine::SecondFont() { return d_->secondFont_; }
std::string TgtCustomDocumentEngine::FileDescription() const { return d_->fileDescription_; }
TgtDocInfo& TgtCustomDocumentEngine::DocInfo() { return d_->docInfo_; }
std::string TgtCustomDocumentEngine::FileExtension() const { return d_->fileExtension_; }
std::string TgtCustomDocumentEngine::FileName() const { return d_->fileName_; }
TFont& TgtCustomDocumentEngine::Font() { return d_->font_; }
TgtFrame& TgtCustomDocumentEngine::Frame() { return d_->frame_; }
TgtImageSettings& TgtCustomDocumentEngine::ImageSettings() { return d_->imageSettings_; }
TgtPageSettings& TgtCustomDocumentEngine::Page() { return d_->page_; }
TPen& TgtCustomDocumentEngine::Pen() { return d_->pen_; }
TgtTableSettings& TgtCustomDocumentEngine::TableSettings() { return d_->tableSettings_; }
TgtTextFormatting& TgtCustomDocumentEngine::TextFormatting() { return d_->textFormatting_; }
void TgtCustomDocumentEngine::SetBackgroundColor(TColor value) { d_->backgroundColor_ = value; }
void TgtCustomDocumentEngine::SetBackgroundImage(const TPicture& value) {
  d_->backgroundImage_.Assign(value);
}
void TgtCustomDocumentEngine::SetBackgroundImageDisplayType(TgtImageDisplayType value) {
  d_->backgroundImageDisplayType_ = value;
}
void TgtCustomDocumentEngine::SetBrush(const TBrush& value) { d_->brush_.Assign(value); }
void TgtCustomDocumentEngine::SetSecondFont(const TFont& value) { d_->secondFont_.Assign(value); }
void TgtCustomDocumentEngine::SetFileDescription(const std::string& value) { d_->fileDescription_ = value; }
void TgtCustomDocumentEngine::SetDocInfo(const TgtDocInfo& value) { d_->docInfo_.Assign(value); }
void TgtCustomDocumentEngine::SetFileExtension(const std::string& value) { d_->fileExtension_ = value; }
void TgtCustomDocumentEngine::SetFont(const TFont& value) { d_->font_.Assign(value); }
void TgtCustomDocumentEngine::SetFrame(const TgtFrame& value) { d_->frame_.Assign(value); }
void TgtCustomDocumentEngine::SetImageSettings(const TgtImageSettings& value) {
  d_->imageSettings_.Assign(value);
}
void TgtCustomDocumentEngine::SetPage(const TgtPageSettings& value) { d_->page_.Assign(value); }
void TgtCustomDocumentEngine::SetPen(const TPen& value) { d_->pen_.Assign(value); }
void TgtCustomDocumentEngine::SetTableSettings(const TgtTableSettings& value) {
  d_->tableSettings_.Assign(value);
}
void TgtCustomDocumentEngine::SetTextFormatting(const TgtTextFormatting& value) {
  d_->textFormatting_.Assign(value);
}
void TgtCustomDocumentEngine::SetTextOption(int value) { d_->textOption_ = value; }
TgtEngineStatus TgtCustomDocumentEngine::EngineStatus() const { return d_->status_; }
bool TgtCustomDocumentEngine::DocumentActive() const { return d_->active_; }
TgtUnitType TgtCustomDocumentEngine::MeasurementUnit() const { return d_->unit_; }
double TgtCustomDocumentEngine::UnitFactor() const { return d_->factor_; }
double TgtCustomDocumentEngine::ScreenScale() const { return d_->pixelsPerInch_ / 72.0; }
int TgtCustomDocumentEngine::PixelsPerInch() const { return d_->pixelsPerInch_; }
TgtReferencePoint TgtCustomDocumentEngine::ReferencePoint() const { return d_->referencePoint_; }
TgtRenderItems TgtCustomDocumentEngine::ItemsToRender() const { return d_->itemsToRender_; }
void TgtCustomDocumentEngine::SetItemsToRender(TgtRenderItems value) { d_->itemsToRender_ = value; }
std::string TgtCustomDocumentEngine::PagesToRender() const { return d_->pagesToRender_; }
void TgtCustomDocumentEngine::SetPagesToRender(const std::string& value) { d_->pagesToRender_ = value; }
int TgtCustomDocumentEngine::InputXRes() const { return d_->inputXRes_; }
void TgtCustomDocumentEngine::SetInputXRes(int value) { d_->inputXRes_ = value; }
int TgtCustomDocumentEngine::InputYRes() const { return d_->inputYRes_; }
void TgtCustomDocumentEngine::SetInputYRes(int value) { d_->inputYRes_ = value; }
TgtCapabilities TgtCustomDocumentEngine::Capabilities() const { return d_->capabilities_; }
TgtBorder& TgtCustomDocumentEngine::PageBorder() { return d_->pageBorder_; }
void TgtCustomDocumentEngine::SetPageBorder(const TgtBorder& value) { d_->pageBorder_.Assign(value); }
TgtTextEffects& TgtCustomDocumentEngine::TextEffects() { return d_->textEffects_; }
void TgtCustomDocumentEngine::SetTextEffects(const TgtTextEffects& value) { d_->textEffects_.Assign(value); }
int TgtCustomDocumentEngine::TextRotation() const { return d_->textRotation_; }
int TgtCustomDocumentEngine::TextOption() const { return d_->textOption_; }
TgtDocSettings* TgtCustomDocumentEngine::Settings() const { return d_->settings_; }
TgtBaseDlg* TgtCustomDocumentEngine::SetupDialog() const { return d_->setupDialog_; }
void TgtCustomDocumentEngine::SetSetupDialog(TgtBaseDlg* dialog) { d_->setupDialog_ = dialog; }
const IClock& TgtCustomDocumentEngine::Clock() const { return *d_->clock_; }
void TgtCustomDocumentEngine::SetLauncher(std::shared_ptr<ILauncher> launcher) {
  d_->launcher_ = std::move(launcher);
}
ITextMeasurer& TgtCustomDocumentEngine::TextMeasurer() { return *d_->measurer_; }
TFormatSettings& TgtCustomDocumentEngine::FormatSettings() { return d_->formatSettings_; }
void TgtCustomDocumentEngine::SetUserStream(std::ostream* stream) { d_->userStream_ = stream; }
std::ostream* TgtCustomDocumentEngine::UserStream() const { return d_->userStream_; }
int TgtCustomDocumentEngine::CurrentPageNumber() const { return d_->currentPage_; }
int TgtCustomDocumentEngine::PageCount() const { return d_->pageCount_; }
TgtBand TgtCustomDocumentEngine::CurrentBand() const { return d_->currentBand_; }
TgtBand TgtCustomDocumentEngine::BandBeingRendered() const { return d_->bandBeingRendered_; }
TgtRect TgtCustomDocumentEngine::Region() const { return d_->region_; }
double TgtCustomDocumentEngine::CursorY() const { return d_->cursorY_; }
bool TgtCustomDocumentEngine::InParagraph() const { return d_->inParagraph_; }
const std::vector<std::string>& TgtCustomDocumentEngine::OutputFiles() const { return d_->outputFiles_; }
int TgtCustomDocumentEngine::ImageCount() const { return static_cast<int>(d_->images_.size()); }
void TgtCustomDocumentEngine::SetCapabilities(TgtCapabilities value) { d_->capabilities_ = value; }
bool TgtCustomDocumentEngine::SeparateText() const { return d_->separateText_; }
void TgtCustomDocumentEngine::SetSeparateText(bool value) { d_->separateText_ = value; }
double TgtCustomDocumentEngine::RowHeight() const { return d_->rowHeight_; }
void TgtCustomDocumentEngine::SetRowHeight(double value) { d_->rowHeight_ = value; }

// Created on first use, so the type is whatever this engine's PreferencesClass makes.
TgtPreferences& TgtCustomDocumentEngine::Preferences() {
  if (!d_->preferences_) d_->preferences_ = PreferencesClass();
  return *d_->preferences_;
}

std::unique_ptr<TgtPreferences> TgtCustomDocumentEngine::PreferencesClass() const {
  return std::make_unique<TgtPreferences>();
}

// Ignored while a document is active, because the name is in use. Only an extension after the last
// '/', '\' or ':' is stripped: "out/report.pdf" becomes "out/report", and "dir.v2/report" is kept
// whole.
void TgtCustomDocumentEngine::SetFileName(const std::string& value) {
  if (d_->active_) return;
  const std::size_t delimiter = value.find_last_of("/\\:");
  const std::size_t dot = value.rfind('.');
  if (dot != std::string::npos && (delimiter == std::string::npos || dot > delimiter)) {
    d_->fileName_ = value.substr(0, dot);
  } else {
    d_->fileName_ = value;
  }
}

// The new factor is pushed to the page, text formatting and table settings, so values set in
// caller units convert with the new unit.
void TgtCustomDocumentEngine::SetMeasurementUnit(TgtUnitType unit) {
  d_->unit_ = unit;
  d_->factor_ = ::duetto::engine::UnitFactor(unit, d_->pixelsPerInch_);
  d_->page_.SetUnitFactor(d_->factor_);
  d_->textFormatting_.SetUnitFactor(d_->factor_);
  d_->tableSettings_.SetUnitFactor(d_->factor_);
}

void TgtCustomDocumentEngine::SetReferencePoint(TgtReferencePoint value) {
  d_->referencePoint_ = value;
  // The region is only recomputed during a document. Between documents, BeginDoc's NewPage
  // computes it.
  if (d_->active_) ComputeRegion();
}

// Setting the same component again does nothing. Attaching copies the shared background, unit,
// document info, page and preferences into this engine. Passing null only detaches, and the engine
// keeps the values it last copied.
void TgtCustomDocumentEngine::SetSettings(TgtDocSettings* settings) {
  if (d_->settings_ == settings) return;
  if (d_->settings_) d_->settings_->Detach(this);
  d_->settings_ = settings;
  if (!d_->settings_) return;
  d_->settings_->Attach(this);
  d_->backgroundColor_ = d_->settings_->BackgroundColor;
  d_->backgroundImage_.Assign(d_->settings_->BackgroundImage);
  d_->backgroundImageDisplayType_ = d_->settings_->BackgroundImageDisplayType;
  SetMeasurementUnit(d_->settings_->MeasurementUnit);
  d_->docInfo_.Assign(d_->settings_->DocInfo);
  d_->page_.Assign(d_->settings_->Page());
  Preferences().Assign(d_->settings_->Preferences());
}

void TgtCustomDocumentEngine::SetClock(std::shared_ptr<IClock> clock) {
  // A null clock is ignored, so Clock() always has an object to return. The text measurer setter
  // below follows the same rule.
  if (clock) d_->clock_ = std::move(clock);
}

void TgtCustomDocumentEngine::SetTextMeasurer(std::shared_ptr<ITextMeasurer> measurer) {
  if (measurer) d_->measurer_ = std::move(measurer);
}

void TgtCustomDocumentEngine::ShowMessage(const std::string& text) {
  if (OnShowMessage) OnShowMessage(*this, text);
}

void TgtCustomDocumentEngine::FireNotify(const TgtNotifyEvent& event) {
  if (event) event(*this);
}

// While a page renders, its slot has already been emptied, so the page in hand is returned first.
// Otherwise the slot for the current number is returned, which is null once that page has been
// rendered.
TgtPageItem* TgtCustomDocumentEngine::CurrentPage() const {
  if (d_->renderingPage_) return d_->renderingPage_;
  if (!d_->doc_ || d_->currentPage_ < 1 || d_->currentPage_ > static_cast<int>(d_->doc_->pages.size()))
    return nullptr;
  return d_->doc_->pages[d_->currentPage_ - 1].get();
}

const TgtPageSettings& TgtCustomDocumentEngine::CurrentPageSettings() const {
  // Falls back to the engine's own page settings when there is no page, for example between
  // documents.
  if (auto* page = CurrentPage()) return page->PageSettings;
  return d_->page_;
}

const TGraphic* TgtCustomDocumentEngine::Image(int index) const {
  if (index < 0 || index >= static_cast<int>(d_->images_.size())) return nullptr;
  return d_->images_[index].get();
}

const TgtBandItem* TgtCustomDocumentEngine::BandItem(TgtBand band) const {
  // The band value indexes the five-slot array. The body and anything past the overlay give null,
  // as does a call between documents.
  if (!d_->doc_ || band == bandBody || band > bandOverlay) return nullptr;
  return &d_->doc_->bands[band];
}

// Groups of four units that hold no '<' are skipped whole. The loop stops at the first group
// holding a '<', and the search covers everything from there on. So a "<%" split across two
// groups, and the final partial group, are both still searched.
bool HoldsVariableMark(std::u16string_view text) {
  // A lane equal to '<' leaves a zero in x ^ 0x003C...; the zero test is exact for "none", and
  // a flagged group is looked at unit by unit.
  constexpr std::uint64_t kLow = 0x0001000100010001ULL, kHigh = 0x8000800080008000ULL;
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  for (; end - p >= 4; p += 4) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    x ^= 0x003C * kLow;
    if (((x - kLow) & ~x & kHigh) != 0) break;  // a '<' in these four: search from here
  }
  return std::u16string_view(p, static_cast<std::size_t>(end - p)).find(u"<%") != std::u16string_view::npos;
}

// ---- Measuring -------------------------------------------------------------------------

TSize TgtCustomDocumentEngine::MeasureText(std::u16string_view text, const TFont& font) {
  // Empty text returns a zero size without calling the measurer.
  if (text.empty()) return {};
  // Every character measures with the face that draws it (engine/font_fallback.h); tabs and
  // other control characters measure as the blanks the writers put in their place.
  if (d_->measurer_->MeasuresControlsAsBlanks() || !HasBlankedControls(text))
    return d_->measurer_->TextExtent(text, font, d_->pixelsPerInch_);
  // A blanked copy is measured only when the measurer does not handle control characters itself
  // and the text contains some. Otherwise the text is measured as it is.
  return d_->measurer_->TextExtent(BlankControls(text), font, d_->pixelsPerInch_);
}

void TgtCustomDocumentEngine::MeasureAdvances(std::u16string_view text, const TFont& font,
                                              std::vector<int>& advances) {
  // As MeasureText measures: every character with the face that draws it, a tab as far as
  // kTabBlanks blanks and another control character as one.
  if (d_->measurer_->MeasuresControlsAsBlanks() || !HasBlankedControls(text)) {
    d_->measurer_->CharAdvances(text, font, d_->pixelsPerInch_, advances);
    return;
  }
  std::u16string shown(text);
  std::vector<std::size_t> tabs;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (!IsBlankedControl(shown[i])) continue;
    if (shown[i] == u'\t') tabs.push_back(i);
    // Each blanked control is measured as one space. Tab positions are remembered so that their
    // advances can be widened afterwards.
    shown[i] = u' ';
  }
  d_->measurer_->CharAdvances(shown, font, d_->pixelsPerInch_, advances);
  // Each tab's advance, measured as a single blank, is multiplied by kTabBlanks.
  for (std::size_t i : tabs) advances[i] *= kTabBlanks;
}

double TgtCustomDocumentEngine::TextWidth(std::u16string_view text) {
  // The measurer works in internal units, so dividing by the factor returns the width in the
  // caller's unit. TextHeight does the same for height.
  return MeasureText(text, d_->font_).cx / d_->factor_;
}

double TgtCustomDocumentEngine::TextHeight(std::u16string_view text) {
  return MeasureText(text, d_->font_).cy / d_->factor_;
}

// The height of "W" in internal units. Unlike TextHeight, it is not divided by the factor.
double TgtCustomDocumentEngine::LineHeight(const TFont& font) { return MeasureText(u"W", font).cy; }

EngineFontMeasure::EngineFontMeasure(TgtCustomDocumentEngine& engine, const TFont& font)
    : engine_(engine), font_(font) {}

// The adapter lets layout functions measure with a fixed font through the engine, results in
// internal units, so tabs and controls measure as MeasureText measures them.
double EngineFontMeasure::width(std::u16string_view text) { return engine_.MeasureText(text, font_).cx; }

void EngineFontMeasure::advances(std::u16string_view text, std::vector<int>& advances) {
  engine_.MeasureAdvances(text, font_, advances);
}

double EngineFontMeasure::lineHeight() { return engine_.LineHeight(font_); }

// ---- Document lifecycle ----------------------------------------------------------------

void TgtCustomDocumentEngine::BeginDoc() {
  // A second BeginDoc during a document does nothing.
  if (d_->active_) return;
  TModalResult result = mrOk;
  if (Preferences().ShowSetupDialog()) {
    // A dialog set on the engine takes precedence over the engine's own ExecuteSetupDialog.
    result = d_->setupDialog_ ? d_->setupDialog_->ShowModal(*this) : ExecuteSetupDialog();
  }
  // On cancel, no document exists and no notification fires, not even OnBeforeBeginDoc.
  if (result == mrCancel) {
    d_->status_ = esCancelled;
    return;
  }
  FireNotify(OnBeforeBeginDoc);

  // Temporaries left over from an earlier failed document are discarded before the new one starts.
  DiscardOutputFiles();
  d_->active_ = true;
  d_->doc_ = std::make_unique<State::DocumentState>();
  d_->images_.clear();
  d_->outputFiles_.clear();
  // Saved as the first state of the new document, so TearDown restores the settings as they were
  // at BeginDoc.
  d_->doc_->initialState = SaveEngineState();
  d_->currentPage_ = 0;
  d_->pageCount_ = 0;
  d_->inParagraph_ = false;
  // active_ is already true, so NewPage creates page 1 and computes its region before the
  // BeginDocument hook runs.
  NewPage();
  try {
    BeginDocument();
  } catch (...) {
    // A writer that fails to open its output leaves no half-open document behind. A write
    // that failed is reported with its cause, whatever the writer made of it.
    const std::exception_ptr writeFailure = PendingWriteFailure();
    DiscardOutputFiles();
    // A failure inside CreateOutputFile has already torn down and cleared active_, so a second
    // TearDown is skipped.
    if (d_->active_) TearDown();
    d_->status_ = esFailed;
    if (writeFailure) std::rethrow_exception(writeFailure);
    throw;
  }
  d_->status_ = esBegun;
  FireNotify(OnAfterBeginDoc);
}

// The cursor of whatever is being recorded, page or band, is saved first. With
// ProcessAfterEachPage, the finished page is moved out of its slot and rendered at once, and the
// local pointer frees it afterwards. The recording targets are cleared first, so nothing can
// record into a page that is being freed.
void TgtCustomDocumentEngine::NewPage() {
  if (!d_->active_) return;
  if (TgtPageItem* page = CurrentPage()) {
    if (d_->currentBand_ == bandBody) {
      page->CursorY = d_->cursorY_;
    } else {
      d_->doc_->bands[d_->currentBand_].CursorY = d_->cursorY_;
    }
    if (Preferences().ProcessAfterEachPage()) {
      auto& slot = d_->doc_->pages[d_->currentPage_ - 1];
      std::unique_ptr<TgtPageItem> rendered = std::move(slot);
      d_->doc_->items = nullptr;
      d_->doc_->textItems = nullptr;
      RenderPage(*rendered, d_->currentPage_);
    }
  }
  // Page numbers are 1-based, and page n lives at index n - 1.
  ++d_->pageCount_;
  d_->currentPage_ = d_->pageCount_;
  // Each page keeps a copy of the engine's page settings at this moment, so later changes affect
  // only later pages.
  auto page = std::make_unique<TgtPageItem>(this, d_->page_);
  d_->doc_->items = &page->Items;
  d_->doc_->textItems = &page->TextItems;
  d_->cursorY_ = page->CursorY;
  d_->doc_->pages.push_back(std::move(page));
  // A new page always starts recording in the body, whichever band was selected before.
  d_->currentBand_ = bandBody;
  ComputeRegion();
}

void TgtCustomDocumentEngine::SetActivePage(int pageNo) {
  // With ProcessAfterEachPage, earlier pages are already rendered and gone, so switching is
  // ignored. A number out of range, or a page whose slot is empty, raises EInvalidPageNumber.
  if (!d_->active_ || Preferences().ProcessAfterEachPage()) return;
  if (pageNo < 1 || pageNo > d_->pageCount_ || !d_->doc_->pages[pageNo - 1]) {
    RaiseError(EInvalidPageNumber());
    return;
  }
  // An open band is ended first so its cursor is saved before the page changes.
  if (d_->currentBand_ != bandBody) EndBand();
  if (TgtPageItem* page = CurrentPage()) page->CursorY = d_->cursorY_;
  d_->currentPage_ = pageNo;
  TgtPageItem& page = *d_->doc_->pages[pageNo - 1];
  d_->doc_->items = &page.Items;
  d_->doc_->textItems = &page.TextItems;
  d_->cursorY_ = page.CursorY;
  ComputeRegion();
}

void TgtCustomDocumentEngine::EndDoc() {
  if (!d_->active_) return;
  try {
    if (!Preferences().ProcessAfterEachPage()) {
      for (int p = 1; p <= d_->pageCount_; ++p) {
        // Each page is moved out of its slot before rendering and freed afterwards, so memory
        // drops page by page. Empty slots are skipped.
        std::unique_ptr<TgtPageItem> page = std::move(d_->doc_->pages[p - 1]);
        if (page) RenderPage(*page, p);
      }
    } else if (d_->pageCount_ > 0) {
      // With ProcessAfterEachPage, NewPage has already rendered every page but the last.
      std::unique_ptr<TgtPageItem> page = std::move(d_->doc_->pages[d_->pageCount_ - 1]);
      if (page) RenderPage(*page, d_->pageCount_);
    }
    // Drawing calls made from OnBeforeEndDoc handlers find no target and record nothing.
    d_->doc_->items = nullptr;
    d_->doc_->textItems = nullptr;
    FireNotify(OnBeforeEndDoc);
    d_->doc_->pages.clear();
    EndDocument();
    // The temporaries replace the final files only after the writer's EndDocument has finished
    // writing them.
    CommitOutputFiles();
    FireNotify(OnAfterEndDoc);
  } catch (...) {
    // A failed render leaves the files it would have replaced whole, no temporary behind, and
    // the engine ready for another document. A write that failed (a full disk) is reported
    // with its cause, whatever the writer's stream made of it.
    const std::exception_ptr writeFailure = PendingWriteFailure();
    d_->renderingPage_ = nullptr;
    DiscardOutputFiles();
    TearDown();
    d_->status_ = esFailed;
    if (writeFailure) std::rethrow_exception(writeFailure);
    throw;
  }
  // Only the first output file is opened, and only when a launcher has been set.
  if (Preferences().OpenAfterCreate() && !d_->outputFiles_.empty() && d_->launcher_) {
    d_->launcher_->Open(d_->outputFiles_.front());
  }
  TearDown();
  d_->status_ = esEnded;
}

// The initial state is restored first, so font, brush, pen and the other saved settings return to
// their values at BeginDoc. Then every piece of document state is reset.
void TgtCustomDocumentEngine::TearDown() {
  if (d_->doc_ && d_->doc_->initialState >= 0 &&
      d_->doc_->initialState < static_cast<int>(d_->doc_->states.size())) {
    d_->restore(d_->doc_->states[d_->doc_->initialState]);
  }
  DiscardOutputFiles();
  d_->images_.clear();
  d_->doc_.reset();
  d_->renderingPage_ = nullptr;
  d_->currentPage_ = 0;
  d_->pageCount_ = 0;
  d_->textRotation_ = 0;
  d_->textOption_ = 0;
  d_->cursorY_ = 0;
  d_->currentBand_ = bandBody;
  d_->bandBeingRendered_ = bandBody;
  d_->inParagraph_ = false;
  d_->active_ = false;
}

// The name is made absolute and normalised where possible; if that fails, it is used as given. Any
// other exception from creating the file becomes EFileCreateError. Any failure marks the engine
// failed, discards every pending file and tears the document down before rethrowing. The name is
// recorded once, however often it is opened.
std::unique_ptr<std::ostream> TgtCustomDocumentEngine::CreateOutputFile(const std::string& name) {
  try {
    std::error_code error;
    const auto full = std::filesystem::absolute(name, error);
    const std::string fullName = error ? name : full.lexically_normal().string();
    std::unique_ptr<fileio::AtomicFile> file;
    try {
      file = std::make_unique<fileio::AtomicFile>(fullName);
    } catch (const EFileCreateError&) {
      throw;
    } catch (const std::exception&) {
      throw EFileCreateError();
    }
    auto stream = file->openStream();
    d_->pendingOutputs_.push_back(std::move(file));
    AddOutputFile(fullName);
    return stream;
  } catch (...) {
    d_->status_ = esFailed;
    DiscardOutputFiles();
    TearDown();
    throw;
  }
}

// Non-EFileCreateError failures are converted to EFileCreateError. A failure stops at that file,
// leaving the rest pending for the caller's handler to discard. Files already committed stay
// committed.
void TgtCustomDocumentEngine::CommitOutputFiles() {
  for (auto& file : d_->pendingOutputs_) {
    try {
      file->commit();
    } catch (const EFileCreateError&) {
      throw;
    } catch (const std::exception&) {
      throw EFileCreateError();
    }
  }
  d_->pendingOutputs_.clear();
}

// Reports the first pending file whose write recorded an error code, with that code's system
// message.
std::exception_ptr TgtCustomDocumentEngine::PendingWriteFailure() const {
  for (const auto& file : d_->pendingOutputs_) {
    if (const int cause = file->writeError()) {
      return std::make_exception_ptr(EFileCreateError(file->name(), std::strerror(cause)));
    }
  }
  return nullptr;
}

// Cannot throw, because it runs from the destructor and from inside exception handlers.
void TgtCustomDocumentEngine::DiscardOutputFiles() noexcept {
  for (auto& file : d_->pendingOutputs_) file->discard();
  d_->pendingOutputs_.clear();
}

void TgtCustomDocumentEngine::AddOutputFile(const std::string& fullName) {
  if (std::find(d_->outputFiles_.begin(), d_->outputFiles_.end(), fullName) == d_->outputFiles_.end()) {
    d_->outputFiles_.push_back(fullName);
  }
}

// ---- Engine states -----------------------------------------------------------------------

int TgtCustomDocumentEngine::SaveEngineState() {
  // States can only be saved during a document, and the returned index is what RestoreEngineState
  // takes.
  if (!d_->active_) return -1;
  d_->doc_->states.push_back(TgtEngineState{d_->font_, d_->brush_, d_->pen_, d_->imageSettings_,
                                            d_->textFormatting_, d_->tableSettings_, d_->page_,
                                            d_->textEffects_});
  return static_cast<int>(d_->doc_->states.size()) - 1;
}

// -1 means the most recent state. Between documents the count is zero, so every index raises
// EInvalidEngineState.
void TgtCustomDocumentEngine::RestoreEngineState(int index) {
  const int count = d_->doc_ ? static_cast<int>(d_->doc_->states.size()) : 0;
  if (index == -1) index = count - 1;
  if (index < 0 || index >= count) {
    RaiseError(EInvalidEngineState());
    return;
  }
  d_->restore(d_->doc_->states[index]);
}

void TgtCustomDocumentEngine::ClearEngineStates() {
  if (d_->doc_) d_->doc_->states.clear();
}

// ---- Bands and the region ----------------------------------------------------------------

void TgtCustomDocumentEngine::ComputeRegion() {
  // All values are internal pixels. With rpPage, the region starts at the page corner but still
  // ends at the right and bottom margins. With rpMargin, it is the margin box. With rpBand, it
  // depends on the band below.
  const TgtPageSettings& p = CurrentPageSettings();
  const double w = p.WidthPx();
  const double h = p.HeightPx();
  const double left = p.LeftMarginPx();
  const double top = p.TopMarginPx();
  const double right = w - p.RightMarginPx();
  const double bottom = h - p.BottomMarginPx();
  switch (d_->referencePoint_) {
    case rpPage:
      d_->region_ = {0, 0, right, bottom};
      return;
    case rpMargin:
      d_->region_ = {left, top, right, bottom};
      return;
    case rpBand:
      break;
  }
  switch (d_->currentBand_) {
    case bandBody:
      // The body is the margin box less the header height at the top and the footer height at the
      // bottom.
      d_->region_ = {left, top + p.HeaderHeightPx(), right, bottom - p.FooterHeightPx()};
      return;
    case bandHeader:
      d_->region_ = {left, top, right, top + p.HeaderHeightPx()};
      return;
    case bandFooter:
      d_->region_ = {left, bottom - p.FooterHeightPx(), right, bottom};
      return;
    // The underlay, overlay and any other band use the whole margin box.
    default:
      d_->region_ = {left, top, right, bottom};
      return;
  }
}

// The band containers are shared by every page, so a band's cursor carries over from page to page.
// The body cursor is saved on the page being left.
void TgtCustomDocumentEngine::SelectBand(TgtBand band) {
  if (!d_->active_) return;
  if (d_->currentBand_ == bandBody) {
    if (TgtPageItem* page = CurrentPage()) page->CursorY = d_->cursorY_;
  } else {
    d_->doc_->bands[d_->currentBand_].CursorY = d_->cursorY_;
  }
  d_->currentBand_ = band;
  TgtBandItem& container = d_->doc_->bands[band];
  d_->doc_->items = &container.Items;
  d_->doc_->textItems = &container.TextItems;
  d_->cursorY_ = container.CursorY;
  ComputeRegion();
}

// Returns recording to the current page's body and restores that page's cursor.
void TgtCustomDocumentEngine::EndBand() {
  if (!d_->active_ || d_->currentBand_ == bandBody) return;
  d_->doc_->bands[d_->currentBand_].CursorY = d_->cursorY_;
  d_->currentBand_ = bandBody;
  TgtPageItem* page = CurrentPage();
  if (page) {
    d_->doc_->items = &page->Items;
    d_->doc_->textItems = &page->TextItems;
    d_->cursorY_ = page->CursorY;
  }
  ComputeRegion();
}

// ---- Recording ---------------------------------------------------------------------------

bool TgtCustomDocumentEngine::CanRecord(TgtCapabilities cap, TgtRenderItem kind) const {
  // All four conditions must hold: a document is active, the capability is on, the item kind is
  // selected for rendering, and there is a recording target.
  return d_->active_ && (d_->capabilities_ & cap) != 0 && d_->itemsToRender_.Contains(kind) &&
         d_->doc_->items != nullptr;
}

void TgtCustomDocumentEngine::AddItem(std::unique_ptr<TgtDocumentItem> item) {
  // With SeparateText, text items go to their own list, which the render walk sorts before
  // drawing. The cast holds because the item reported the Text class.
  if (d_->separateText_ && item->ItemClass() == TgtItemClass::Text) {
    d_->doc_->textItems->emplace_back(static_cast<TgtTextItem*>(item.release()));
    return;
  }
  d_->doc_->items->push_back(std::move(item));
}

std::unique_ptr<TgtTextItem> TgtCustomDocumentEngine::MakeTextItem(double x, double y,
                                                                   std::u16string text) const {
  // Each item keeps its own copy of the current font, brush, effects and rotation, so later
  // changes to those settings do not alter text already recorded.
  auto item = std::make_unique<TgtTextItem>();
  item->X = x;
  item->Y = y;
  item->Lines.push_back(std::move(text));
  item->Rotation = d_->textRotation_;
  item->Font = d_->font_;
  item->Brush = d_->brush_;
  item->TextEffects = d_->textEffects_;
  item->TextOption = static_cast<std::uint8_t>(d_->textOption_);
  return item;
}

void TgtCustomDocumentEngine::TextOut(double x, double y, std::u16string_view text) {
  if (!CanRecord(capText, irText)) return;
  // Positions outside the region are dropped silently. The right and bottom edges are exclusive,
  // so text anchored exactly on them is also dropped.
  const double px = x * d_->factor_ + d_->region_.Left;
  const double py = y * d_->factor_ + d_->region_.Top;
  if (px < d_->region_.Left || px >= d_->region_.Right || py < d_->region_.Top || py >= d_->region_.Bottom)
    return;
  AddItem(MakeTextItem(px, py, std::u16string(text)));
}

void TgtCustomDocumentEngine::StackedTextOut(std::u16string_view text, bool forward, double x, double y) {
  if (!CanRecord(capText, irText)) return;
  // Characters are placed one text height apart along the rotation. At 0 degrees, dx is 0 and each
  // character goes one step down. At 90 degrees, each goes one step across. With forward false,
  // the steps run the other way. Each character passes through TextOut, so each one outside the
  // region is dropped on its own.
  const double step = TextHeight(text);
  const double angle = d_->textRotation_ * kPi / 180.0;
  const double dx = std::sin(angle) * step;
  const double dy = std::cos(angle) * step;
  for (char16_t c : text) {
    TextOut(x, y, std::u16string_view(&c, 1));
    x += forward ? dx : -dx;
    y += forward ? dy : -dy;
  }
}

// The anchor is checked like TextOut, and the clip rectangle is placed in the region the same way
// as the anchor.
void TgtCustomDocumentEngine::TextRect(const TgtRect& rect, double x, double y, std::u16string_view text) {
  if (!CanRecord(capText, irText)) return;
  const double px = x * d_->factor_ + d_->region_.Left;
  const double py = y * d_->factor_ + d_->region_.Top;
  if (px < d_->region_.Left || px >= d_->region_.Right || py < d_->region_.Top || py >= d_->region_.Bottom)
    return;
  auto item = MakeTextItem(px, py, std::u16string(text));
  item->Clipped = true;
  item->ClipRect = InRegion(rect, d_->factor_, d_->region_);
  AddItem(std::move(item));
}

void TgtCustomDocumentEngine::TextBox(const TgtRect& rect, std::u16string_view text,
                                      std::uint8_t horzAlignment, std::uint8_t vertAlignment) {
  if (!CanRecord(capText, irText)) return;
  // Only the top-left corner must lie in the region. The box size is scaled but not clipped to the
  // region.
  const double px = rect.Left * d_->factor_ + d_->region_.Left;
  const double py = rect.Top * d_->factor_ + d_->region_.Top;
  if (px < d_->region_.Left || px >= d_->region_.Right || py < d_->region_.Top || py >= d_->region_.Bottom)
    return;
  auto item = std::make_unique<TgtTextBoxItem>();
  item->X = px;
  item->Y = py;
  item->Lines.emplace_back(text);
  item->Rotation = d_->textRotation_;
  item->Font = d_->font_;
  item->Brush = d_->brush_;
  item->TextEffects = d_->textEffects_;
  item->TextOption = static_cast<std::uint8_t>(d_->textOption_);
  item->BoxWidth = (rect.Right - rect.Left) * d_->factor_;
  item->BoxHeight = (rect.Bottom - rect.Top) * d_->factor_;
  item->Frame = d_->frame_;
  item->HorzAlignment = horzAlignment;
  item->VertAlignment = vertAlignment;
  item->Pen = d_->pen_;
  AddItem(std::move(item));
}

void TgtCustomDocumentEngine::SetTextRotation(int angle) {
  // Normalised into 0..359: -90 becomes 270, and 450 becomes 90.
  angle %= 360;
  if (angle < 0) angle += 360;
  d_->textRotation_ = angle;
}

// ---- Paragraphs --------------------------------------------------------------------------

std::unique_ptr<TgtParagraphItem> TgtCustomDocumentEngine::MakeParagraph(double y, double height) {
  // The paragraph spans the region's width less both indents, in internal units, and starts at the
  // region's left edge.
  auto item = std::make_unique<TgtParagraphItem>();
  item->X = d_->region_.Left;
  item->Y = y;
  item->Width = d_->region_.Right - d_->region_.Left - d_->textFormatting_.RightIndentPx() -
                d_->textFormatting_.LeftIndentPx();
  item->Height = height;
  item->Font = d_->font_;
  item->Brush = d_->brush_;
  item->TextFormatting.Assign(d_->textFormatting_);
  item->TextFormatting.SetUnitFactor(1.0);
  item->TextEffects = d_->textEffects_;
  return item;
}

void TgtCustomDocumentEngine::BeginPara() {
  // Needs a recording target. Without one, the call is ignored and no paragraph opens.
  if (!d_->active_ || !d_->doc_->items) return;
  if (d_->inParagraph_) EndPara();  // an open paragraph is closed, not dropped
  // The space before the paragraph is added to the cursor before the top is computed, so it stays
  // in the cursor even if the paragraph is then refused.
  d_->cursorY_ += d_->textFormatting_.BeforeSpacePx();
  const double y = d_->region_.Top + d_->cursorY_;
  const double x = d_->region_.Left;
  if (x < d_->region_.Left || x >= d_->region_.Right || y < d_->region_.Top || y >= d_->region_.Bottom)
    return;
  d_->inParagraph_ = true;
  // Starts with all the room down to the region's bottom. EndPara shrinks the height to what the
  // lines use.
  d_->doc_->paragraph = MakeParagraph(y, d_->region_.Bottom - y);
  d_->doc_->continuations.clear();
  d_->doc_->pending.clear();
}

namespace {

// The layout box: width, first-line indent, available height and line spacing.
ParagraphBox boxOf(const TgtParagraphItem& item) {
  return {item.Width, item.TextFormatting.FirstLineIndentPx(), item.Height,
          item.TextFormatting.LineSpacing()};
}

// The height of a paragraph's lines.
double usedHeight(TgtCustomDocumentEngine& engine, const TgtParagraphItem& item) {
  // The height the paragraph's lines take, measured with the paragraph's own font.
  EngineFontMeasure font(engine, item.Font);
  return linesHeight(item.Lines.size(), item.TextFormatting.LineSpacing(), font);
}

}  // namespace

double TgtCustomDocumentEngine::WriteParaText(std::u16string_view text) {
  // Returns 0 when text cannot be recorded or no paragraph is open. Otherwise it returns the room
  // left below the text, in caller units.
  if (!d_->active_ || !(d_->capabilities_ & capText) || !d_->itemsToRender_.Contains(irText) ||
      !d_->inParagraph_)
    return 0;
  std::u16string replaced;  // the text with its variables filled in, when it has any
  std::u16string_view substituted = text;
  // Page number and page count are left as they are here, because only the render walk knows them.
  if (HoldsVariableMark(text)) {
    replaced = SubstituteVariables(text, false);
    substituted = replaced;
  }
  // Text continues in the last continuation once the open paragraph has overflowed.
  TgtParagraphItem* target =
      d_->doc_->continuations.empty() ? d_->doc_->paragraph.get() : d_->doc_->continuations.back().get();
  EngineFontMeasure targetFont(*this, target->Font);
  const ParagraphBox box = boxOf(*target);
  // The text is wrapped with the width less the first-line indent and with the full width.
  wrapText(substituted, target->Lines, box.width - box.firstLineIndent, box.width, targetFont);
  const double room = roomLeft(box, target->Lines.size(), targetFont);
  // While the lines fit, the remaining room is returned in caller units.
  if (room >= 0) return room / d_->factor_;

  // Overflow goes into continuation paragraphs at the top of the same band region on the
  // following pages; EndPara puts each on its page.
  const double regionHeight = d_->region_.Bottom - d_->region_.Top;
  const auto next = [&] { return MakeParagraph(d_->region_.Top, regionHeight); };
  const std::unique_ptr<TgtParagraphItem> model = next();
  EngineFontMeasure nextFont(*this, model->Font);
  Overflow overflow = layOutOverflow(target->Lines, box, targetFont, room, boxOf(*model), nextFont,
                                     substituted.size() + target->Lines.size() + 4);
  // Each overflowing group of lines gets a fresh paragraph at the top of the region, with the
  // region's full height.
  for (TgtTextLines& lines : overflow.continuations) {
    auto continuation = next();
    continuation->Lines = std::move(lines);
    d_->doc_->continuations.push_back(std::move(continuation));
    d_->doc_->pending.push_back(1);
  }
  return overflow.room / d_->factor_;
}

// Calling it with no open paragraph does nothing.
void TgtCustomDocumentEngine::EndPara() {
  if (!d_->active_ || !d_->inParagraph_) return;
  d_->inParagraph_ = false;
  std::unique_ptr<TgtParagraphItem> paragraph = std::move(d_->doc_->paragraph);
  if (!d_->doc_->items) {
    // The page it was begun on failed to render in NewPage and is gone: nothing to store into.
    d_->doc_->continuations.clear();
    d_->doc_->pending.clear();
    return;
  }
  // The height shrinks to what the lines use, and the cursor moves down by that amount, so the
  // next paragraph starts below this one.
  paragraph->Height = usedHeight(*this, *paragraph);
  d_->cursorY_ += paragraph->Height;
  d_->doc_->items->push_back(std::move(paragraph));
  // The continuations are taken off the document state first, so the state is already empty while
  // NewPage runs.
  auto continuations = std::move(d_->doc_->continuations);
  d_->doc_->continuations.clear();
  d_->doc_->pending.clear();
  for (auto& continuation : continuations) {
    // Each continuation goes on its own new page. The cursor is set to its height, because it
    // starts at the top of the region.
    NewPage();
    continuation->Height = usedHeight(*this, *continuation);
    d_->cursorY_ = continuation->Height;
    d_->doc_->items->push_back(std::move(continuation));
  }
}

std::vector<PlacedLine> TgtCustomDocumentEngine::PlaceParagraphLines(const TgtParagraphItem& item) {
  EngineFontMeasure font(*this, item.Font);
  return placeParagraphLines(item, font);
}

// ---- Variables -----------------------------------------------------------------------------

std::u16string TgtCustomDocumentEngine::SubstituteVariables(std::u16string_view text,
                                                            bool replacePageVariables) {
  // The clock is read at most once, and only if a date or time variable occurs, so all four share
  // one instant. Document info is replaced next. Any "<%name%>" still left then goes to the
  // OnCalcVariables handler when one is set.
  std::u16string result(text);
  if (result.empty() || !Preferences().CalculateVariables()) return result;
  if (!HoldsVariableMark(result)) return result;
  if (replacePageVariables) {
    ReplaceAll(result, u"<%Pg#%>", ToU16(d_->currentPage_));
    ReplaceAll(result, u"<%PgCnt%>", ToU16(d_->pageCount_));
  }
  bool haveNow = false;
  TLocalDateTime now;
  auto dated = [&](std::u16string_view variable, const std::u16string& format) {
    if (result.find(variable) == std::u16string::npos) return;
    if (!haveNow) {
      now = d_->clock_->Now();
      haveNow = true;
    }
    ReplaceAll(result, variable, FormatDateTime(format, now, d_->formatSettings_));
  };
  dated(u"<%ShortDate%>", d_->formatSettings_.ShortDateFormat);
  dated(u"<%ShortTime%>", d_->formatSettings_.ShortTimeFormat);
  dated(u"<%LongDate%>", d_->formatSettings_.LongDateFormat);
  dated(u"<%LongTime%>", d_->formatSettings_.LongTimeFormat);
  ReplaceAll(result, u"<%Author%>", d_->docInfo_.Author);
  ReplaceAll(result, u"<%Creator%>", d_->docInfo_.Creator);
  ReplaceAll(result, u"<%Subject%>", d_->docInfo_.Subject);
  ReplaceAll(result, u"<%Title%>", d_->docInfo_.Title);
  if (!OnCalcVariables) return result;
  std::size_t pos = 0;
  while ((pos = result.find(u"<%", pos)) != std::u16string::npos) {
    const std::size_t close = result.find(u"%>", pos + 2);
    if (close == std::u16string::npos) break;
    const std::u16string name = result.substr(pos + 2, close - pos - 2);
    // Skipped names are empty names, those containing "<%", and the two page variables, which are
    // left for render time. For "<%a<%b%>", the name "a<%b" is skipped, and the scan then finds
    // "<%b%>".
    if (name.empty() || name.find(u"<%") != std::u16string::npos || name == u"Pg#" || name == u"PgCnt") {
      pos += 2;
      continue;
    }
    std::u16string value;
    OnCalcVariables(*this, name, value);
    const std::u16string variable = u"<%" + name + u"%>";
    // Every occurrence of this variable anywhere in the text is replaced at once, so the handler
    // is asked once for each.
    ReplaceAll(result, variable, value);
    // Continue after the inserted value: a value is never scanned again, so a handler that
    // returns variables cannot make the scan run for ever.
    pos += value.size();
  }
  return result;
}

// ---- Shapes --------------------------------------------------------------------------------

TgtPoint TgtCustomDocumentEngine::ToInternalClamped(double x, double y) const {
  // Shape points are clamped into the region rather than dropped, unlike text. The max keeps
  // clamp's lower bound below its upper bound even when a region's right or bottom edge lies
  // before its left or top.
  const double px = std::clamp(x * d_->factor_ + d_->region_.Left, d_->region_.Left,
                               std::max(d_->region_.Left, d_->region_.Right));
  const double py = std::clamp(y * d_->factor_ + d_->region_.Top, d_->region_.Top,
                               std::max(d_->region_.Top, d_->region_.Bottom));
  return {px, py};
}

void TgtCustomDocumentEngine::AddShape(TgtShapeKind kind, std::vector<TgtPoint> points, bool filled) {
  if (!CanRecord(capShape, irShape)) return;
  auto item = std::make_unique<TgtShapeItem>();
  item->Kind = kind;
  item->HasBrush = filled;
  if (filled) item->Brush = d_->brush_;
  item->Pen = d_->pen_;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (kind == skRoundRect && i == 2) {
      // The third point of a rounded rectangle is the corner ellipse's size, not a position.
      item->Points.push_back({points[i].X * d_->factor_, points[i].Y * d_->factor_});
    } else {
      item->Points.push_back(ToInternalClamped(points[i].X, points[i].Y));
    }
  }
  // The point count is recorded next to the points, and RenderItem uses the smaller of the two.
  item->PointCount = static_cast<std::int32_t>(item->Points.size());
  AddItem(std::move(item));
}

// Line, arc, polyline and Bezier are recorded without a brush. All other shapes take the current
// brush.
void TgtCustomDocumentEngine::Line(double x1, double y1, double x2, double y2) {
  AddShape(skLine, {{x1, y1}, {x2, y2}}, false);
}
void TgtCustomDocumentEngine::Rectangle(double x1, double y1, double x2, double y2) {
  AddShape(skRectangle, {{x1, y1}, {x2, y2}}, true);
}
void TgtCustomDocumentEngine::RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) {
  AddShape(skRoundRect, {{x1, y1}, {x2, y2}, {x3, y3}}, true);
}
void TgtCustomDocumentEngine::Ellipse(double x1, double y1, double x2, double y2) {
  AddShape(skEllipse, {{x1, y1}, {x2, y2}}, true);
}
void TgtCustomDocumentEngine::Polygon(const std::vector<TgtPoint>& points) {
  AddShape(skPolygon, points, true);
}
void TgtCustomDocumentEngine::PolyLine(const std::vector<TgtPoint>& points) {
  AddShape(skPolyLine, points, false);
}
void TgtCustomDocumentEngine::Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                  double y4) {
  AddShape(skArc, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}}, false);
}
void TgtCustomDocumentEngine::Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                  double y4) {
  AddShape(skPie, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}}, true);
}
void TgtCustomDocumentEngine::Chord(double x1, double y1, double x2, double y2, double x3, double y3,
                                    double x4, double y4) {
  AddShape(skChord, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}}, true);
}
void TgtCustomDocumentEngine::PolyBezier(const std::vector<TgtPoint>& points) {
  AddShape(skPolyBezier, points, false);
}

// ---- Images, tables, metafiles -------------------------------------------------------------

int TgtCustomDocumentEngine::AddImageToList(const TGraphic& graphic) {
  // Only bitmaps, icons, metafiles and JPEGs are accepted. Each is cloned and kept until the next
  // document or tear-down. Other kinds raise EUnsupportedGraphics and return -1.
  if (!d_->active_ || !(d_->capabilities_ & capImage)) return -1;
  switch (graphic.GraphicClass()) {
    case TGraphicClass::Bitmap:
    case TGraphicClass::Icon:
    case TGraphicClass::Metafile:
    case TGraphicClass::JPEG:
      d_->images_.push_back(graphic.Clone());
      return static_cast<int>(d_->images_.size()) - 1;
    default:
      RaiseError(EUnsupportedGraphics());
      return -1;
  }
}

// Dividing the pixel size by the factor gives caller units, which InRegion multiplies back. With
// factor 2, a 100-pixel-wide graphic spans 50 units and 100 internal pixels.
void TgtCustomDocumentEngine::DrawImage(double x, double y, const TGraphic& graphic) {
  if (!CanRecord(capImage, irImage)) return;
  // At the graphic's natural size: one image pixel per screen pixel.
  StretchDrawImage({x, y, x + graphic.Width() / d_->factor_, y + graphic.Height() / d_->factor_}, graphic);
}

void TgtCustomDocumentEngine::StretchDrawImage(const TgtRect& rect, const TGraphic& graphic) {
  if (!CanRecord(capImage, irImage)) return;
  // Each call clones the graphic again. StretchDrawListImage reuses a list index without another
  // copy.
  const int index = AddImageToList(graphic);
  if (index < 0) return;
  StretchDrawListImage(rect, index);
}

void TgtCustomDocumentEngine::StretchDrawListImage(const TgtRect& rect, int imageIndex) {
  // An index outside the list is ignored.
  if (!CanRecord(capImage, irImage) || !Image(imageIndex)) return;
  auto item = std::make_unique<TgtImageItem>();
  item->Rect = InRegion(rect, d_->factor_, d_->region_);
  item->ImageIndex = imageIndex;
  item->Frame = d_->frame_;
  item->Pen = d_->pen_;
  item->Brush = d_->brush_;
  item->ImageSettings = d_->imageSettings_;
  AddItem(std::move(item));
}

void TgtCustomDocumentEngine::DrawImageStream(const TgtRect& rect, std::istream& stream,
                                              TgtImageFormat format) {
  // Unsupported formats are ignored. The stream is read to its end into the item.
  if (!CanRecord(capImage, irImage) || !IsImageFormatSupported(format)) return;
  auto item = std::make_unique<TgtImageStream>();
  item->Rect = InRegion(rect, d_->factor_, d_->region_);
  item->Frame = d_->frame_;
  item->Pen = d_->pen_;
  item->Brush = d_->brush_;
  item->ImageSettings = d_->imageSettings_;
  item->Format = format;
  item->Data.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  AddItem(std::move(item));
}

// The base engine records no tables or metafiles; these calls do nothing, and NewRow and
// NewRowAuto return 0.
void TgtCustomDocumentEngine::CellTextOut(int, std::u16string_view) {}
void TgtCustomDocumentEngine::CellImage(int, const TGraphic&) {}
void TgtCustomDocumentEngine::BeginTable(double, double, const std::vector<double>&) {}
double TgtCustomDocumentEngine::NewRow(double) { return 0; }
double TgtCustomDocumentEngine::NewRowAuto() { return 0; }
void TgtCustomDocumentEngine::EndTable() {}
void TgtCustomDocumentEngine::PlayPageMetafile() {}
void TgtCustomDocumentEngine::PlayMetafile(const TMetafile&, double, double) {}

// ---- The render walk -----------------------------------------------------------------------

bool TgtCustomDocumentEngine::PageMatchesFilter(const std::string& filter, int pageNo) {
  // An empty filter matches every page. Entries are comma-separated, and any entry with a
  // character other than a digit or '-' is skipped. "1,3-4" matches 1, 3 and 4. "-5", "5-2" and
  // "2-3-4" never match.
  if (filter.empty()) return true;
  auto parse = [](std::string_view s, long long& out) {
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
  };
  std::size_t start = 0;
  while (start <= filter.size()) {
    std::size_t comma = filter.find(',', start);
    if (comma == std::string::npos) comma = filter.size();
    const std::string_view entry(filter.data() + start, comma - start);
    start = comma + 1;
    if (entry.empty() || entry.find_first_not_of("0123456789-") != std::string_view::npos) continue;
    const std::size_t dash = entry.find('-');
    long long from = 0;
    long long to = 0;
    if (dash == std::string_view::npos) {
      if (parse(entry, from) && from == pageNo) return true;
    } else if (parse(entry.substr(0, dash), from) && parse(entry.substr(dash + 1), to)) {
      if (pageNo >= from && pageNo <= to) return true;
    }
  }
  return false;
}

// A page outside the filter is skipped entirely, and no page hooks or notifications fire for it.
// The guard resets the rendering page, the page number and the band even when a hook throws.
void TgtCustomDocumentEngine::RenderPage(TgtPageItem& page, int pageNo) {
  if (!PageMatchesFilter(d_->pagesToRender_, pageNo)) return;
  const int savedPage = d_->currentPage_;
  d_->currentPage_ = pageNo;
  d_->renderingPage_ = &page;
  struct Restore {
    TgtCustomDocumentEngine& e;
    int page;
    ~Restore() {
      e.d_->renderingPage_ = nullptr;
      e.d_->currentPage_ = page;
      e.d_->bandBeingRendered_ = bandBody;
    }
  } restore{*this, savedPage};

  d_->bandBeingRendered_ = bandBody;
  FireNotify(OnBeforeBeginPage);
  BeginPage();
  FireNotify(OnAfterBeginPage);
  RenderPageBorder();
  auto& bands = d_->doc_->bands;
  // With SeparateText, the header and footer text lists are sorted once, on page 1, in place.
  // Later pages reuse that order.
  if (d_->separateText_ && pageNo == 1) {
    ArrangeTextItems(bands[bandHeader].TextItems);
    ArrangeTextItems(bands[bandFooter].TextItems);
  }
  // Band items serve every page, so their text is prepared on copies.
  auto renderBand = [&](TgtBand band, TgtCapabilities firstPageOnly, bool arrange) {
    // A band flagged first-page-only in the capabilities is drawn on page 1 alone.
    if ((d_->capabilities_ & firstPageOnly) && pageNo != 1) return;
    d_->bandBeingRendered_ = band;
    if (arrange) ArrangeTextItems(bands[band].TextItems);
    if (!bands[band].TextItems.empty()) {
      TgtTextItemList copies;
      copies.reserve(bands[band].TextItems.size());
      // The copies are used because rendering rewrites a text item's line with page variables and
      // clipping. The shared band items keep their variables for the next page.
      for (const auto& item : bands[band].TextItems) copies.push_back(std::make_unique<TgtTextItem>(*item));
      RenderTextItems(copies);
    }
    RenderBandItems(bands[band].Items);
  };
  // Drawing order: header, underlay, body text, body items, footer, overlay. Later output lies
  // above earlier.
  renderBand(bandHeader, capHeaderOnFirstPageOnly, false);
  renderBand(bandUnderlay, capUnderlayOnFirstPageOnly, true);
  d_->bandBeingRendered_ = bandBody;
  ArrangeTextItems(page.TextItems);
  RenderTextItems(page.TextItems);
  RenderItemList(page.Items);
  renderBand(bandFooter, capFooterOnFirstPageOnly, false);
  renderBand(bandOverlay, capOverlayOnFirstPageOnly, true);
  d_->bandBeingRendered_ = bandBody;
  FireNotify(OnBeforeEndPage);
  EndPage();
  FireNotify(OnAfterEndPage);
}

// Text and text-box items are rendered from copies for the same reason as band text. Other items
// render from the shared item.
void TgtCustomDocumentEngine::RenderBandItems(TgtItemList& items) {
  for (auto& item : items) {
    switch (item->ItemClass()) {
      case TgtItemClass::TextBox: {
        TgtTextBoxItem copy(static_cast<TgtTextBoxItem&>(*item));
        RenderTextBoxItem(copy);
        break;
      }
      case TgtItemClass::Text: {
        TgtTextItem copy(static_cast<TgtTextItem&>(*item));
        RenderTextItem(copy);
        break;
      }
      default:
        RenderItem(*item);
        break;
    }
  }
}

void TgtCustomDocumentEngine::RenderItemList(TgtItemList& items) {
  for (auto& item : items) RenderItem(*item);
}

void TgtCustomDocumentEngine::RenderItem(TgtDocumentItem& item) {
  switch (item.ItemClass()) {
    case TgtItemClass::TextBox:
      RenderTextBoxItem(static_cast<TgtTextBoxItem&>(item));
      return;
    case TgtItemClass::Text:
      RenderTextItem(static_cast<TgtTextItem&>(item));
      return;
    case TgtItemClass::ImageStream:
      RenderImageStreamItem(static_cast<TgtImageStream&>(item));
      return;
    case TgtItemClass::Image:
      RenderImageItem(static_cast<TgtImageItem&>(item));
      return;
    case TgtItemClass::Shape: {
      auto& s = static_cast<TgtShapeItem&>(item);
      const auto& p = s.Points;
      // A shape recorded unfilled is drawn with a clear brush.
      const TBrush clearBrush{clWhite, bsClear};
      const TBrush& brush = s.HasBrush ? s.Brush : clearBrush;
      // A shape with fewer points than it needs is skipped silently.
      const int count = std::min<int>(s.PointCount, static_cast<int>(p.size()));
      auto need = [&](int n) { return count >= n; };
      switch (s.Kind) {
        case skLine:
          if (need(2)) RenderLine(s.Pen, p[0].X, p[0].Y, p[1].X, p[1].Y);
          return;
        case skRectangle:
          if (need(2)) RenderRectangle(s.Pen, brush, p[0].X, p[0].Y, p[1].X, p[1].Y);
          return;
        case skRoundRect:
          if (need(3)) RenderRoundRect(s.Pen, brush, p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y);
          return;
        case skEllipse:
          if (need(2)) RenderEllipse(s.Pen, brush, p[0].X, p[0].Y, p[1].X, p[1].Y);
          return;
        case skPolygon:
          RenderPolygon(p, count, true, s.Pen, brush);
          return;
        case skPolyLine:
          RenderPolygon(p, count, false, s.Pen, brush);
          return;
        case skArc:
          if (need(4)) RenderArc(s.Pen, p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y, p[3].X, p[3].Y);
          return;
        case skChord:
          if (need(4))
            RenderChord(s.Pen, brush, p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y, p[3].X, p[3].Y);
          return;
        case skPie:
          if (need(4))
            RenderPie(s.Pen, brush, p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y, p[3].X, p[3].Y);
          return;
        case skPolyBezier:
          RenderPolyBezier(p, count, s.Pen);
          return;
      }
      return;
    }
    case TgtItemClass::PolyShape: {
      auto& poly = static_cast<TgtPolyShapeItem&>(item);
      // The first shape's kind decides whether the group is drawn filled. Any other kind draws
      // nothing.
      if (poly.Shapes.empty() || !poly.Shapes.front()) return;
      if (poly.Shapes.front()->Kind == skPolygon)
        RenderPolyShape(poly, true);
      else if (poly.Shapes.front()->Kind == skPolyLine)
        RenderPolyShape(poly, false);
      return;
    }
    case TgtItemClass::Table:
      RenderTableItem(static_cast<TgtTableItem&>(item));
      return;
    case TgtItemClass::Paragraph:
      RenderParagraphItem(static_cast<TgtParagraphItem&>(item));
      return;
    case TgtItemClass::Other:
      RenderOtherItem(item);
      return;
  }
}

// Only the first line is used. Page variables are filled in now. For a clipped item, characters
// are dropped from the end until the whole line fits the width from X to the clip's right edge,
// and a zero or negative width empties the line.
void TgtCustomDocumentEngine::RenderTextItem(TgtTextItem& item) {
  if (item.Lines.empty()) return;
  std::u16string& line = item.Lines.front();
  line = SubstituteVariables(line, true);
  if (item.Clipped) {
    // Characters that would reach past the clip rectangle's right edge are cut off.
    const double limit = item.ClipRect.Right - item.X;
    if (limit <= 0) {
      line.clear();
    } else {
      while (!line.empty() && MeasureText(line, item.Font).cx > limit) line.pop_back();
    }
  }
}

// The paragraph is laid out into placed lines, and each is rendered as a one-line text item with
// the paragraph's font, brush and effects.
void TgtCustomDocumentEngine::RenderParagraphItem(TgtParagraphItem& item) {
  TgtTextItem scratch;
  scratch.Font = item.Font;
  scratch.Brush = item.Brush;
  scratch.TextEffects = item.TextEffects;
  for (auto& line : PlaceParagraphLines(item)) {
    scratch.X = line.X;
    scratch.Y = line.Y;
    scratch.Lines.assign(1, std::move(line.Text));
    RenderTextItem(scratch);
  }
}

// The frame sides are drawn with the pen, then the box is filled with the brush under a clear pen,
// so no second outline appears.
void TgtCustomDocumentEngine::RenderTextBoxItem(TgtTextBoxItem& item) {
  const double x1 = item.X;
  const double y1 = item.Y;
  const double x2 = item.X + item.BoxWidth;
  const double y2 = item.Y + item.BoxHeight;
  if (item.Frame.IsLeft) RenderLine(item.Pen, x1, y1, x1, y2);
  if (item.Frame.IsTop) RenderLine(item.Pen, x1, y1, x2, y1);
  if (item.Frame.IsRight) RenderLine(item.Pen, x2, y1, x2, y2);
  if (item.Frame.IsBottom) RenderLine(item.Pen, x1, y2, x2, y2);
  RenderRectangle(TPen{item.Pen.Color, item.Pen.Width, psClear}, item.Brush, x1, y1, x2, y2);

  const double inner = item.Frame.InnerSpace;
  const double width = item.BoxWidth - 2 * inner;
  TgtTextLines lines;
  EngineFontMeasure font(*this, item.Font);
  // Every line is wrapped to the width inside the inner spacing on both sides.
  wrapText(item.Text(), lines, width, width, font);
  const double h = LineHeight(item.Font);
  const double total = h * static_cast<double>(lines.size());
  // Top alignment starts below the inner spacing, and bottom alignment ends above it. Centring
  // ignores the spacing: with a height of 100 and three lines of 20, the first line starts 20
  // below the top.
  double y = y1 + inner;
  if (item.VertAlignment == valignCenter)
    y = y1 + (item.BoxHeight - total) / 2;
  else if (item.VertAlignment == valignBottom)
    y = y2 - inner - total;
  TgtTextItem scratch;
  scratch.Font = item.Font;
  // The text gets a clear brush, because the box background has already been painted.
  scratch.Brush = TBrush{item.Brush.Color, bsClear};
  scratch.TextEffects = item.TextEffects;
  scratch.Rotation = item.Rotation;
  scratch.TextOption = item.TextOption;
  for (const auto& raw : lines) {
    // Surrounding blanks are trimmed before measuring, so alignment uses the visible text.
    const std::u16string_view t = Trim(raw);
    const double w = MeasureText(t, item.Font).cx;
    double x = x1 + inner;
    if (item.HorzAlignment == alignRight)
      x = x2 - inner - w;
    else if (item.HorzAlignment == alignCenter)
      x = x1 + (item.BoxWidth - w) / 2;
    scratch.X = x;
    scratch.Y = y;
    scratch.Lines.assign(1, std::u16string(t));
    RenderTextItem(scratch);
    y += h;
  }
}

void TgtCustomDocumentEngine::RenderTableItem(TgtTableItem&) {}

void TgtCustomDocumentEngine::RenderTextItems(TgtTextItemList& list) {
  for (auto& item : list) RenderTextItem(*item);
}

// A stable sort by Y; when the row height is positive, ties are broken by X. Items with equal keys
// keep the order they were recorded in.
void TgtCustomDocumentEngine::ArrangeTextItems(TgtTextItemList& list) {
  if (d_->rowHeight_ > 0) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
      return a->Y < b->Y || (a->Y == b->Y && a->X < b->X);
    });
  } else {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->Y < b->Y; });
  }
}

// The border is drawn at the margin box whatever the reference point is, and only on the sides
// that are enabled.
void TgtCustomDocumentEngine::RenderPageBorder() {
  if (!d_->pageBorder_.AnySide()) return;
  const TPen pen{d_->pageBorder_.Color, d_->pageBorder_.Width, d_->pageBorder_.Style};
  const TgtPageSettings& p = CurrentPageSettings();
  const double l = p.LeftMarginPx();
  const double t = p.TopMarginPx();
  const double r = p.WidthPx() - p.RightMarginPx();
  const double b = p.HeightPx() - p.BottomMarginPx();
  if (d_->pageBorder_.DrawLeft) RenderLine(pen, l, t, l, b);
  if (d_->pageBorder_.DrawRight) RenderLine(pen, r, t, r, b);
  if (d_->pageBorder_.DrawTop) RenderLine(pen, l, t, r, t);
  if (d_->pageBorder_.DrawBottom) RenderLine(pen, l, b, r, b);
}

// ---- Base shape hooks: draw into a bitmap, hand it to RenderShapeBitmap ---------------------

void TgtCustomDocumentEngine::DrawShapeFallback(TgtShapeKind kind, const TPen& pen, const TBrush* brush,
                                                const std::vector<TgtPoint>& points) {
  // The shape is rasterised and handed over as a bitmap at its position. When no raster is
  // produced, nothing is drawn.
  auto raster = RasteriseShape(kind, pen, brush, points);
  if (raster) RenderShapeBitmap(raster->Bitmap, raster->Left, raster->Top);
}

void TgtCustomDocumentEngine::RenderLine(const TPen& pen, double x1, double y1, double x2, double y2) {
  DrawShapeFallback(skLine, pen, nullptr, {{x1, y1}, {x2, y2}});
}
void TgtCustomDocumentEngine::RenderRectangle(const TPen& pen, const TBrush& brush, double x1, double y1,
                                              double x2, double y2) {
  DrawShapeFallback(skRectangle, pen, &brush, {{x1, y1}, {x2, y2}});
}
void TgtCustomDocumentEngine::RenderRoundRect(const TPen& pen, const TBrush& brush, double x1, double y1,
                                              double x2, double y2, double x3, double y3) {
  DrawShapeFallback(skRoundRect, pen, &brush, {{x1, y1}, {x2, y2}, {x3, y3}});
}
void TgtCustomDocumentEngine::RenderEllipse(const TPen& pen, const TBrush& brush, double x1, double y1,
                                            double x2, double y2) {
  DrawShapeFallback(skEllipse, pen, &brush, {{x1, y1}, {x2, y2}});
}
void TgtCustomDocumentEngine::RenderPolygon(const std::vector<TgtPoint>& points, int count, bool filled,
                                            const TPen& pen, const TBrush& brush) {
  // The count is clamped to 0 up to the number of points, so a negative count draws an empty
  // shape.
  const auto n = static_cast<std::size_t>(std::clamp<int>(count, 0, static_cast<int>(points.size())));
  std::vector<TgtPoint> used(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n));
  DrawShapeFallback(filled ? skPolygon : skPolyLine, pen, filled ? &brush : nullptr, used);
}
void TgtCustomDocumentEngine::RenderArc(const TPen& pen, double x1, double y1, double x2, double y2,
                                        double x3, double y3, double x4, double y4) {
  DrawShapeFallback(skArc, pen, nullptr, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}
void TgtCustomDocumentEngine::RenderPie(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                                        double y2, double x3, double y3, double x4, double y4) {
  DrawShapeFallback(skPie, pen, &brush, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}
void TgtCustomDocumentEngine::RenderChord(const TPen& pen, const TBrush& brush, double x1, double y1,
                                          double x2, double y2, double x3, double y3, double x4, double y4) {
  DrawShapeFallback(skChord, pen, &brush, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}
void TgtCustomDocumentEngine::RenderPolyBezier(const std::vector<TgtPoint>& points, int count,
                                               const TPen& pen) {
  const auto n = static_cast<std::size_t>(std::clamp<int>(count, 0, static_cast<int>(points.size())));
  std::vector<TgtPoint> used(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n));
  DrawShapeFallback(skPolyBezier, pen, nullptr, used);
}

// ---- Plainsheet engine ---------------------------------------------------------------------

TgtPlainSheetPreferences& TgtCustomPlainsheetEngine::PlainSheetPreferences() {
  // The cast relies on this class's PreferencesClass, which creates the plainsheet preferences
  // type.
  return static_cast<TgtPlainSheetPreferences&>(Preferences());
}

std::unique_ptr<TgtPreferences> TgtCustomPlainsheetEngine::PreferencesClass() const {
  return std::make_unique<TgtPlainSheetPreferences>();
}

// The parent is -1 for a top-level entry, or the index of an earlier entry. The page must exist in
// the current document. The top is scaled to internal units. Returns the new entry's index, or -1
// when rejected.
int TgtCustomPlainsheetEngine::AddTOCEntry(std::u16string_view title, int parent, int page, double top) {
  const int count = static_cast<int>(tocEntries_.size());
  if (!DocumentActive() || parent < -1 || parent >= count || page < 1 || page > PageCount()) return -1;
  tocEntries_.push_back({std::u16string(title), parent, page, top * UnitFactor(), {}});
  return count;
}

// For entries that point at a target instead of a page, the page and top are both recorded as 0.
int TgtCustomPlainsheetEngine::AddTOCEntryNoPage(std::u16string_view title, int parent,
                                                 const std::string& target) {
  const int count = static_cast<int>(tocEntries_.size());
  if (!DocumentActive() || parent < -1 || parent >= count) return -1;
  tocEntries_.push_back({std::u16string(title), parent, 0, 0, target});
  return count;
}

}  // namespace duetto::engine
