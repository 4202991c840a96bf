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
#include "engine/shape_raster.h"
#include "fileio/atomic_file.h"

namespace duetto::engine {

namespace {

bool IsBlankOrControl(char16_t c) { return c <= 0x20; }

std::u16string_view Trim(std::u16string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && IsBlankOrControl(s[b])) ++b;
  while (e > b && IsBlankOrControl(s[e - 1])) --e;
  return s.substr(b, e - b);
}

void ReplaceAll(std::u16string& text, std::u16string_view what, std::u16string_view with) {
  if (what.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(what, pos)) != std::u16string::npos) {
    text.replace(pos, what.size(), with);
    pos += with.size();
  }
}

std::u16string ToU16(long long value) {
  std::u16string out;
  for (char c : std::to_string(value)) out += static_cast<char16_t>(c);
  return out;
}

constexpr double kPi = 3.14159265358979323846;

// A rectangle in the caller's units, placed in the drawing region (internal units).
TgtRect InRegion(const TgtRect& rect, double factor, const TgtRect& region) {
  return {rect.Left * factor + region.Left, rect.Top * factor + region.Top, rect.Right * factor + region.Left,
          rect.Bottom * factor + region.Top};
}

}  // namespace

// Everything that lives from BeginDoc to the tear-down of EndDoc.
struct TgtCustomDocumentEngine::DocumentState {
  std::vector<std::unique_ptr<TgtPageItem>> pages;  // by page number - 1; empty once rendered
  std::array<TgtBandItem, 5> bands;                 // 1 header, 2 footer, 3 underlay, 4 overlay
  std::vector<TgtEngineState> states;
  int initialState = -1;
  std::unique_ptr<TgtParagraphItem> paragraph;  // the open paragraph
  std::vector<std::unique_ptr<TgtParagraphItem>> continuations;
  std::vector<std::uint8_t> pending;
  TgtItemList* items = nullptr;
  TgtTextItemList* textItems = nullptr;
};

std::string TgtComponent::About() const { return "Tarnwick Plexwright V2.0"; }
std::string TgtComponent::Version() const { return "2.0"; }

// ---- Construction and properties ---------------------------------------------------------

TgtCustomDocumentEngine::TgtCustomDocumentEngine()
    : page_(TScreen::PixelsPerInch()),
      pixelsPerInch_(TScreen::PixelsPerInch()),
      inputXRes_(TScreen::PixelsPerInch()),
      inputYRes_(TScreen::PixelsPerInch()),
      clock_(std::make_shared<TSystemClock>()),
      measurer_(DefaultTextMeasurer()) {
  SetMeasurementUnit(muInches);
}

TgtCustomDocumentEngine::~TgtCustomDocumentEngine() {
  // A document that never ended leaves the files it would have replaced as they were.
  DiscardOutputFiles();
  if (settings_) settings_->Detach(this);
}

TgtPreferences& TgtCustomDocumentEngine::Preferences() {
  if (!preferences_) preferences_ = PreferencesClass();
  return *preferences_;
}

std::unique_ptr<TgtPreferences> TgtCustomDocumentEngine::PreferencesClass() const {
  return std::make_unique<TgtPreferences>();
}

void TgtCustomDocumentEngine::SetFileName(const std::string& value) {
  if (active_) return;
  const std::size_t delimiter = value.find_last_of("/\\:");
  const std::size_t dot = value.rfind('.');
  if (dot != std::string::npos && (delimiter == std::string::npos || dot > delimiter)) {
    fileName_ = value.substr(0, dot);
  } else {
    fileName_ = value;
  }
}

void TgtCustomDocumentEngine::SetMeasurementUnit(TgtUnitType unit) {
  unit_ = unit;
  factor_ = ::duetto::engine::UnitFactor(unit, pixelsPerInch_);
  page_.SetUnitFactor(factor_);
  textFormatting_.SetUnitFactor(factor_);
  tableSettings_.SetUnitFactor(factor_);
}

void TgtCustomDocumentEngine::SetReferencePoint(TgtReferencePoint value) {
  referencePoint_ = value;
  if (active_) ComputeRegion();
}

void TgtCustomDocumentEngine::SetSettings(TgtDocSettings* settings) {
  if (settings_ == settings) return;
  if (settings_) settings_->Detach(this);
  settings_ = settings;
  if (!settings_) return;
  settings_->Attach(this);
  backgroundColor_ = settings_->BackgroundColor;
  backgroundImage_.Assign(settings_->BackgroundImage);
  backgroundImageDisplayType_ = settings_->BackgroundImageDisplayType;
  SetMeasurementUnit(settings_->MeasurementUnit);
  docInfo_.Assign(settings_->DocInfo);
  page_.Assign(settings_->Page());
  Preferences().Assign(settings_->Preferences());
}

void TgtCustomDocumentEngine::SetClock(std::shared_ptr<IClock> clock) {
  if (clock) clock_ = std::move(clock);
}

void TgtCustomDocumentEngine::SetTextMeasurer(std::shared_ptr<ITextMeasurer> measurer) {
  if (measurer) measurer_ = std::move(measurer);
}

void TgtCustomDocumentEngine::ShowMessage(const std::string& text) {
  if (OnShowMessage) OnShowMessage(*this, text);
}

void TgtCustomDocumentEngine::FireNotify(const TgtNotifyEvent& event) {
  if (event) event(*this);
}

TgtPageItem* TgtCustomDocumentEngine::CurrentPage() const {
  if (renderingPage_) return renderingPage_;
  if (!doc_ || currentPage_ < 1 || currentPage_ > static_cast<int>(doc_->pages.size())) return nullptr;
  return doc_->pages[currentPage_ - 1].get();
}

const TgtPageSettings& TgtCustomDocumentEngine::CurrentPageSettings() const {
  if (auto* page = CurrentPage()) return page->PageSettings;
  return page_;
}

const TGraphic* TgtCustomDocumentEngine::Image(int index) const {
  if (index < 0 || index >= static_cast<int>(images_.size())) return nullptr;
  return images_[index].get();
}

const TgtBandItem* TgtCustomDocumentEngine::BandItem(TgtBand band) const {
  if (!doc_ || band == bandBody || band > bandOverlay) return nullptr;
  return &doc_->bands[band];
}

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
  if (text.empty()) return {};
  // Every character measures with the face that draws it (engine/font_fallback.h); tabs and
  // other control characters measure as the blanks the writers put in their place.
  if (measurer_->MeasuresControlsAsBlanks() || !HasBlankedControls(text))
    return measurer_->TextExtent(text, font, pixelsPerInch_);
  return measurer_->TextExtent(BlankControls(text), font, pixelsPerInch_);
}

void TgtCustomDocumentEngine::MeasureAdvances(std::u16string_view text, const TFont& font,
                                              std::vector<int>& advances) {
  // As MeasureText measures: every character with the face that draws it, a tab as far as
  // kTabBlanks blanks and another control character as one.
  if (measurer_->MeasuresControlsAsBlanks() || !HasBlankedControls(text)) {
    measurer_->CharAdvances(text, font, pixelsPerInch_, advances);
    return;
  }
  std::u16string shown(text);
  std::vector<std::size_t> tabs;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (!IsBlankedControl(shown[i])) continue;
    if (shown[i] == u'\t') tabs.push_back(i);
    shown[i] = u' ';
  }
  measurer_->CharAdvances(shown, font, pixelsPerInch_, advances);
  for (std::size_t i : tabs) advances[i] *= kTabBlanks;
}

double TgtCustomDocumentEngine::TextWidth(std::u16string_view text) {
  return MeasureText(text, font_).cx / factor_;
}

double TgtCustomDocumentEngine::TextHeight(std::u16string_view text) {
  return MeasureText(text, font_).cy / factor_;
}

double TgtCustomDocumentEngine::LineHeight(const TFont& font) { return MeasureText(u"W", font).cy; }

// ---- Document lifecycle ----------------------------------------------------------------

void TgtCustomDocumentEngine::BeginDoc() {
  if (active_) return;
  TModalResult result = mrOk;
  if (Preferences().ShowSetupDialog()) {
    result = setupDialog_ ? setupDialog_->ShowModal(*this) : ExecuteSetupDialog();
  }
  if (result == mrCancel) {
    status_ = esCancelled;
    return;
  }
  FireNotify(OnBeforeBeginDoc);

  DiscardOutputFiles();
  active_ = true;
  doc_ = std::make_unique<DocumentState>();
  images_.clear();
  outputFiles_.clear();
  doc_->initialState = SaveEngineState();
  currentPage_ = 0;
  pageCount_ = 0;
  inParagraph_ = false;
  NewPage();
  try {
    BeginDocument();
  } catch (...) {
    // A writer that fails to open its output leaves no half-open document behind. A write
    // that failed is reported with its cause, whatever the writer made of it.
    const std::exception_ptr writeFailure = PendingWriteFailure();
    DiscardOutputFiles();
    if (active_) TearDown();
    status_ = esFailed;
    if (writeFailure) std::rethrow_exception(writeFailure);
    throw;
  }
  status_ = esBegun;
  FireNotify(OnAfterBeginDoc);
}

void TgtCustomDocumentEngine::NewPage() {
  if (!active_) return;
  if (TgtPageItem* page = CurrentPage()) {
    if (currentBand_ == bandBody) {
      page->CursorY = cursorY_;
    } else {
      doc_->bands[currentBand_].CursorY = cursorY_;
    }
    if (Preferences().ProcessAfterEachPage()) {
      auto& slot = doc_->pages[currentPage_ - 1];
      std::unique_ptr<TgtPageItem> rendered = std::move(slot);
      doc_->items = nullptr;
      doc_->textItems = nullptr;
      RenderPage(*rendered, currentPage_);
    }
  }
  ++pageCount_;
  currentPage_ = pageCount_;
  auto page = std::make_unique<TgtPageItem>(this, page_);
  doc_->items = &page->Items;
  doc_->textItems = &page->TextItems;
  cursorY_ = page->CursorY;
  doc_->pages.push_back(std::move(page));
  currentBand_ = bandBody;
  ComputeRegion();
}

void TgtCustomDocumentEngine::SetActivePage(int pageNo) {
  if (!active_ || Preferences().ProcessAfterEachPage()) return;
  if (pageNo < 1 || pageNo > pageCount_ || !doc_->pages[pageNo - 1]) {
    RaiseError(EInvalidPageNumber());
    return;
  }
  if (currentBand_ != bandBody) EndBand();
  if (TgtPageItem* page = CurrentPage()) page->CursorY = cursorY_;
  currentPage_ = pageNo;
  TgtPageItem& page = *doc_->pages[pageNo - 1];
  doc_->items = &page.Items;
  doc_->textItems = &page.TextItems;
  cursorY_ = page.CursorY;
  ComputeRegion();
}

void TgtCustomDocumentEngine::EndDoc() {
  if (!active_) return;
  try {
    if (!Preferences().ProcessAfterEachPage()) {
      for (int p = 1; p <= pageCount_; ++p) {
        std::unique_ptr<TgtPageItem> page = std::move(doc_->pages[p - 1]);
        if (page) RenderPage(*page, p);
      }
    } else if (pageCount_ > 0) {
      std::unique_ptr<TgtPageItem> page = std::move(doc_->pages[pageCount_ - 1]);
      if (page) RenderPage(*page, pageCount_);
    }
    doc_->items = nullptr;
    doc_->textItems = nullptr;
    FireNotify(OnBeforeEndDoc);
    doc_->pages.clear();
    EndDocument();
    CommitOutputFiles();
    FireNotify(OnAfterEndDoc);
  } catch (...) {
    // A failed render leaves the files it would have replaced whole, no temporary behind, and
    // the engine ready for another document. A write that failed (a full disk) is reported
    // with its cause, whatever the writer's stream made of it.
    const std::exception_ptr writeFailure = PendingWriteFailure();
    renderingPage_ = nullptr;
    DiscardOutputFiles();
    TearDown();
    status_ = esFailed;
    if (writeFailure) std::rethrow_exception(writeFailure);
    throw;
  }
  if (Preferences().OpenAfterCreate() && !outputFiles_.empty() && launcher_) {
    launcher_->Open(outputFiles_.front());
  }
  TearDown();
  status_ = esEnded;
}

void TgtCustomDocumentEngine::TearDown() {
  if (doc_ && doc_->initialState >= 0 && doc_->initialState < static_cast<int>(doc_->states.size())) {
    const TgtEngineState& s = doc_->states[doc_->initialState];
    font_.Assign(s.Font);
    brush_.Assign(s.Brush);
    pen_.Assign(s.Pen);
    imageSettings_.Assign(s.ImageSettings);
    textFormatting_.Assign(s.TextFormatting);
    tableSettings_.Assign(s.TableSettings);
    page_.Assign(s.Page);
    textEffects_.Assign(s.TextEffects);
  }
  DiscardOutputFiles();
  images_.clear();
  doc_.reset();
  renderingPage_ = nullptr;
  currentPage_ = 0;
  pageCount_ = 0;
  textRotation_ = 0;
  textOption_ = 0;
  cursorY_ = 0;
  currentBand_ = bandBody;
  bandBeingRendered_ = bandBody;
  inParagraph_ = false;
  active_ = false;
}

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
    pendingOutputs_.push_back(std::move(file));
    AddOutputFile(fullName);
    return stream;
  } catch (...) {
    status_ = esFailed;
    DiscardOutputFiles();
    TearDown();
    throw;
  }
}

void TgtCustomDocumentEngine::CommitOutputFiles() {
  for (auto& file : pendingOutputs_) {
    try {
      file->commit();
    } catch (const EFileCreateError&) {
      throw;
    } catch (const std::exception&) {
      throw EFileCreateError();
    }
  }
  pendingOutputs_.clear();
}

std::exception_ptr TgtCustomDocumentEngine::PendingWriteFailure() const {
  for (const auto& file : pendingOutputs_) {
    if (const int cause = file->writeError()) {
      return std::make_exception_ptr(EFileCreateError(file->name(), std::strerror(cause)));
    }
  }
  return nullptr;
}

void TgtCustomDocumentEngine::DiscardOutputFiles() noexcept {
  for (auto& file : pendingOutputs_) file->discard();
  pendingOutputs_.clear();
}

void TgtCustomDocumentEngine::AddOutputFile(const std::string& fullName) {
  if (std::find(outputFiles_.begin(), outputFiles_.end(), fullName) == outputFiles_.end()) {
    outputFiles_.push_back(fullName);
  }
}

// ---- Engine states -----------------------------------------------------------------------

int TgtCustomDocumentEngine::SaveEngineState() {
  if (!active_) return -1;
  doc_->states.push_back(TgtEngineState{font_, brush_, pen_, imageSettings_, textFormatting_, tableSettings_,
                                        page_, textEffects_});
  return static_cast<int>(doc_->states.size()) - 1;
}

void TgtCustomDocumentEngine::RestoreEngineState(int index) {
  const int count = doc_ ? static_cast<int>(doc_->states.size()) : 0;
  if (index == -1) index = count - 1;
  if (index < 0 || index >= count) {
    RaiseError(EInvalidEngineState());
    return;
  }
  const TgtEngineState& s = doc_->states[index];
  font_.Assign(s.Font);
  brush_.Assign(s.Brush);
  pen_.Assign(s.Pen);
  imageSettings_.Assign(s.ImageSettings);
  textFormatting_.Assign(s.TextFormatting);
  tableSettings_.Assign(s.TableSettings);
  page_.Assign(s.Page);
  textEffects_.Assign(s.TextEffects);
}

void TgtCustomDocumentEngine::ClearEngineStates() {
  if (doc_) doc_->states.clear();
}

// ---- Bands and the region ----------------------------------------------------------------

void TgtCustomDocumentEngine::ComputeRegion() {
  const TgtPageSettings& p = CurrentPageSettings();
  const double w = p.WidthPx();
  const double h = p.HeightPx();
  const double left = p.LeftMarginPx();
  const double top = p.TopMarginPx();
  const double right = w - p.RightMarginPx();
  const double bottom = h - p.BottomMarginPx();
  switch (referencePoint_) {
    case rpPage:
      region_ = {0, 0, right, bottom};
      return;
    case rpMargin:
      region_ = {left, top, right, bottom};
      return;
    case rpBand:
      break;
  }
  switch (currentBand_) {
    case bandBody:
      region_ = {left, top + p.HeaderHeightPx(), right, bottom - p.FooterHeightPx()};
      return;
    case bandHeader:
      region_ = {left, top, right, top + p.HeaderHeightPx()};
      return;
    case bandFooter:
      region_ = {left, bottom - p.FooterHeightPx(), right, bottom};
      return;
    default:
      region_ = {left, top, right, bottom};
      return;
  }
}

void TgtCustomDocumentEngine::SelectBand(TgtBand band) {
  if (!active_) return;
  if (currentBand_ == bandBody) {
    if (TgtPageItem* page = CurrentPage()) page->CursorY = cursorY_;
  } else {
    doc_->bands[currentBand_].CursorY = cursorY_;
  }
  currentBand_ = band;
  TgtBandItem& container = doc_->bands[band];
  doc_->items = &container.Items;
  doc_->textItems = &container.TextItems;
  cursorY_ = container.CursorY;
  ComputeRegion();
}

void TgtCustomDocumentEngine::EndBand() {
  if (!active_ || currentBand_ == bandBody) return;
  doc_->bands[currentBand_].CursorY = cursorY_;
  currentBand_ = bandBody;
  TgtPageItem* page = CurrentPage();
  if (page) {
    doc_->items = &page->Items;
    doc_->textItems = &page->TextItems;
    cursorY_ = page->CursorY;
  }
  ComputeRegion();
}

// ---- Recording ---------------------------------------------------------------------------

bool TgtCustomDocumentEngine::CanRecord(TgtCapabilities cap, TgtRenderItem kind) const {
  return active_ && (capabilities_ & cap) != 0 && itemsToRender_.Contains(kind) && doc_->items != nullptr;
}

void TgtCustomDocumentEngine::AddItem(std::unique_ptr<TgtDocumentItem> item) {
  if (separateText_ && item->ItemClass() == TgtItemClass::Text) {
    doc_->textItems->emplace_back(static_cast<TgtTextItem*>(item.release()));
    return;
  }
  doc_->items->push_back(std::move(item));
}

std::unique_ptr<TgtTextItem> TgtCustomDocumentEngine::MakeTextItem(double x, double y,
                                                                   std::u16string text) const {
  auto item = std::make_unique<TgtTextItem>();
  item->X = x;
  item->Y = y;
  item->Lines.push_back(std::move(text));
  item->Rotation = textRotation_;
  item->Font = font_;
  item->Brush = brush_;
  item->TextEffects = textEffects_;
  item->TextOption = static_cast<std::uint8_t>(textOption_);
  return item;
}

void TgtCustomDocumentEngine::TextOut(double x, double y, std::u16string_view text) {
  if (!CanRecord(capText, irText)) return;
  const double px = x * factor_ + region_.Left;
  const double py = y * factor_ + region_.Top;
  if (px < region_.Left || px >= region_.Right || py < region_.Top || py >= region_.Bottom) return;
  AddItem(MakeTextItem(px, py, std::u16string(text)));
}

void TgtCustomDocumentEngine::StackedTextOut(std::u16string_view text, bool forward, double x, double y) {
  if (!CanRecord(capText, irText)) return;
  const double step = TextHeight(text);
  const double angle = textRotation_ * kPi / 180.0;
  const double dx = std::sin(angle) * step;
  const double dy = std::cos(angle) * step;
  for (char16_t c : text) {
    TextOut(x, y, std::u16string_view(&c, 1));
    x += forward ? dx : -dx;
    y += forward ? dy : -dy;
  }
}

void TgtCustomDocumentEngine::TextRect(const TgtRect& rect, double x, double y, std::u16string_view text) {
  if (!CanRecord(capText, irText)) return;
  const double px = x * factor_ + region_.Left;
  const double py = y * factor_ + region_.Top;
  if (px < region_.Left || px >= region_.Right || py < region_.Top || py >= region_.Bottom) return;
  auto item = MakeTextItem(px, py, std::u16string(text));
  item->Clipped = true;
  item->ClipRect = InRegion(rect, factor_, region_);
  AddItem(std::move(item));
}

void TgtCustomDocumentEngine::TextBox(const TgtRect& rect, std::u16string_view text,
                                      std::uint8_t horzAlignment, std::uint8_t vertAlignment) {
  if (!CanRecord(capText, irText)) return;
  const double px = rect.Left * factor_ + region_.Left;
  const double py = rect.Top * factor_ + region_.Top;
  if (px < region_.Left || px >= region_.Right || py < region_.Top || py >= region_.Bottom) return;
  auto item = std::make_unique<TgtTextBoxItem>();
  item->X = px;
  item->Y = py;
  item->Lines.emplace_back(text);
  item->Rotation = textRotation_;
  item->Font = font_;
  item->Brush = brush_;
  item->TextEffects = textEffects_;
  item->TextOption = static_cast<std::uint8_t>(textOption_);
  item->BoxWidth = (rect.Right - rect.Left) * factor_;
  item->BoxHeight = (rect.Bottom - rect.Top) * factor_;
  item->Frame = frame_;
  item->HorzAlignment = horzAlignment;
  item->VertAlignment = vertAlignment;
  item->Pen = pen_;
  AddItem(std::move(item));
}

void TgtCustomDocumentEngine::SetTextRotation(int angle) {
  angle %= 360;
  if (angle < 0) angle += 360;
  textRotation_ = angle;
}

// ---- Paragraphs --------------------------------------------------------------------------

std::unique_ptr<TgtParagraphItem> TgtCustomDocumentEngine::MakeParagraph(double y, double height) {
  auto item = std::make_unique<TgtParagraphItem>();
  item->X = region_.Left;
  item->Y = y;
  item->Width =
      region_.Right - region_.Left - textFormatting_.RightIndentPx() - textFormatting_.LeftIndentPx();
  item->Height = height;
  item->Font = font_;
  item->Brush = brush_;
  item->TextFormatting.Assign(textFormatting_);
  item->TextFormatting.SetUnitFactor(1.0);
  item->TextEffects = textEffects_;
  return item;
}

void TgtCustomDocumentEngine::BeginPara() {
  if (!active_ || !doc_->items) return;
  if (inParagraph_) EndPara();  // an open paragraph is closed, not dropped
  cursorY_ += textFormatting_.BeforeSpacePx();
  const double y = region_.Top + cursorY_;
  const double x = region_.Left;
  if (x < region_.Left || x >= region_.Right || y < region_.Top || y >= region_.Bottom) return;
  inParagraph_ = true;
  doc_->paragraph = MakeParagraph(y, region_.Bottom - y);
  doc_->continuations.clear();
  doc_->pending.clear();
}

double TgtCustomDocumentEngine::ParagraphUsedHeight(const TgtParagraphItem& item) {
  return static_cast<double>(item.Lines.size()) * LineHeight(item.Font) * item.TextFormatting.LineSpacing();
}

void TgtCustomDocumentEngine::FlowIntoParagraph(TgtParagraphItem& target, std::u16string_view text) {
  const double fli = target.TextFormatting.FirstLineIndentPx();
  WrapText(text, target.Lines, target.Width - fli, target.Width, target.Font);
}

std::size_t TgtCustomDocumentEngine::OverflowingLines(const TgtParagraphItem& item, std::size_t lineCount) {
  const double spacing = item.TextFormatting.LineSpacing();
  const double room = item.Height - static_cast<double>(lineCount) * LineHeight(item.Font) * spacing;
  const double step = LineHeight(item.Font) * spacing;
  const double stepNow = LineHeight(font_) * spacing;
  std::size_t move = stepNow > 0 ? static_cast<std::size_t>(std::ceil(-room / stepNow)) + 1 : lineCount;
  // At least as many lines as the overflow needs in the paragraph's own font.
  move = std::max(move, static_cast<std::size_t>(std::ceil(-room / step - 1e-9)));
  return std::min(move, lineCount);
}

double TgtCustomDocumentEngine::WriteParaText(std::u16string_view text) {
  if (!active_ || !(capabilities_ & capText) || !itemsToRender_.Contains(irText) || !inParagraph_) return 0;
  std::u16string replaced;  // the text with its variables filled in, when it has any
  std::u16string_view substituted = text;
  if (HoldsVariableMark(text)) {
    replaced = SubstituteVariables(text, false);
    substituted = replaced;
  }
  TgtParagraphItem* target =
      doc_->continuations.empty() ? doc_->paragraph.get() : doc_->continuations.back().get();
  FlowIntoParagraph(*target, substituted);
  double room = target->Height - ParagraphUsedHeight(*target);

  // Overflow moves the last lines into continuation paragraphs at the top of the same band
  // region on the following pages: the moved lines are joined (each trimmed) and wrapped again
  // into the continuation. A region too low for one line gets no continuations, and the number
  // of rounds is bounded by the amount of text, so this always ends.
  //
  // The joined text is built once. A continuation that certainly overflows keeps only its first
  // lines and the rest of the joined text is carried forward to the next one, instead of being
  // wrapped to its end, joined and wrapped again on every page: that keeps a long text linear.
  const double regionHeight = region_.Bottom - region_.Top;
  std::size_t rounds = substituted.size() + target->Lines.size() + 4;
  std::u16string carried;  // the joined text of the lines moved out of the last full paragraph
  std::size_t from = 0;    // where the text still to place begins in it
  bool carrying = false;   // the target already gave its overflowing lines up to `carried`
  std::vector<std::size_t> starts;
  // A stretch of `carried` known to hold no word separator: a word longer than a page is then
  // not scanned to its end again on every page.
  std::pair<std::size_t, std::size_t> separators{1, 0};
  while (room < 0 && rounds-- > 0) {
    if (!carrying) {
      const double step = LineHeight(target->Font) * target->TextFormatting.LineSpacing();
      if (step <= 0 || regionHeight < step || target->Lines.empty()) break;
      const std::size_t move = OverflowingLines(*target, target->Lines.size());
      const std::size_t first = target->Lines.size() - move;
      std::size_t length = 0;
      for (std::size_t i = first; i < target->Lines.size(); ++i) length += target->Lines[i].size() + 1;
      carried.clear();
      carried.reserve(length);
      for (std::size_t i = first; i < target->Lines.size(); ++i) {
        const std::u16string& line = target->Lines[i];
        // A blank that ended or began a moved line is kept, so the words on either side stay
        // apart (a word that filled its line to the last pixel left its blank to the next line).
        const std::u16string_view trimmed = Trim(line);
        if (i > first && !trimmed.empty() && line.front() == u' ' && !carried.empty() &&
            carried.back() != u' ') {
          carried += u' ';
        }
        carried.append(trimmed);
        if (i + 1 < target->Lines.size() && !line.empty() && IsBlankOrControl(line.back()) &&
            !carried.empty() && carried.back() != u' ') {
          carried += u' ';
        }
      }
      target->Lines.resize(first);
      from = 0;
      separators = {1, 0};  // nothing known of the new text
    }

    auto continuation = MakeParagraph(region_.Top, regionHeight);
    const double fli = continuation->TextFormatting.FirstLineIndentPx();
    const double step = LineHeight(continuation->Font) * continuation->TextFormatting.LineSpacing();
    // Lines that certainly overflow the continuation: the first count whose height exceeds it.
    std::size_t overflowAt = 0;
    const bool nextRoundRuns = rounds > 0 && step > 0 && regionHeight >= step;
    if (nextRoundRuns) {
      overflowAt = static_cast<std::size_t>(std::max(0.0, std::floor(regionHeight / step)));
      while (continuation->Height - static_cast<double>(overflowAt) * LineHeight(continuation->Font) *
                                        continuation->TextFormatting.LineSpacing() >=
             0) {
        ++overflowAt;
      }
    }
    carrying = false;
    starts.clear();
    const std::size_t stop = nextRoundRuns ? overflowAt : static_cast<std::size_t>(-1);
    const std::size_t stoppedAt =
        WrapFrom(carried, from, continuation->Lines, continuation->Width - fli, continuation->Width,
                 continuation->Font, stop, &starts, &separators);
    if (stoppedAt < carried.size()) {
      // At least overflowAt + 1 lines: how many stay must not depend on how many more follow.
      const std::size_t least = overflowAt + 1;
      const std::size_t most = least + (carried.size() - stoppedAt);
      auto kept = [&](std::size_t lines) { return lines - OverflowingLines(*continuation, lines); };
      const std::size_t keep = kept(least);
      bool steady = keep < starts.size();
      for (std::size_t extra = 1; steady && least + extra <= most;
           extra = extra < 8 ? extra + 1 : extra * 2) {
        steady = kept(least + extra) == keep;
      }
      steady = steady && kept(most) == keep;
      if (steady) {
        from = starts[keep];
        // The moved lines are trimmed when joined: the first one's start and the last one's end.
        while (from < carried.size() && IsBlankOrControl(carried[from])) ++from;
        while (carried.size() > from && IsBlankOrControl(carried.back())) carried.pop_back();
        continuation->Lines.resize(keep);
        carrying = true;
        room = -1;  // it overflows: the next round continues from `from`
      } else {
        // Rare: the count kept varies with the total. Wrap it all, as without carrying.
        continuation->Lines.clear();
        WrapFrom(carried, from, continuation->Lines, continuation->Width - fli, continuation->Width,
                 continuation->Font, static_cast<std::size_t>(-1), nullptr, &separators);
      }
    }
    if (!carrying) room = continuation->Height - ParagraphUsedHeight(*continuation);
    doc_->continuations.push_back(std::move(continuation));
    doc_->pending.push_back(1);
    target = doc_->continuations.back().get();
  }
  return room / factor_;
}

void TgtCustomDocumentEngine::EndPara() {
  if (!active_ || !inParagraph_) return;
  inParagraph_ = false;
  std::unique_ptr<TgtParagraphItem> paragraph = std::move(doc_->paragraph);
  if (!doc_->items) {
    // The page it was begun on failed to render in NewPage and is gone: nothing to store into.
    doc_->continuations.clear();
    doc_->pending.clear();
    return;
  }
  paragraph->Height = ParagraphUsedHeight(*paragraph);
  cursorY_ += paragraph->Height;
  doc_->items->push_back(std::move(paragraph));
  auto continuations = std::move(doc_->continuations);
  doc_->continuations.clear();
  doc_->pending.clear();
  for (auto& continuation : continuations) {
    NewPage();
    continuation->Height = ParagraphUsedHeight(*continuation);
    cursorY_ = continuation->Height;
    doc_->items->push_back(std::move(continuation));
  }
}

void TgtCustomDocumentEngine::WrapText(std::u16string_view text, TgtTextLines& lines, double firstLineWidth,
                                       double lineWidth, const TFont& font) {
  WrapFrom(text, 0, lines, firstLineWidth, lineWidth, font, static_cast<std::size_t>(-1), nullptr, nullptr);
}

std::size_t TgtCustomDocumentEngine::WrapFrom(std::u16string_view text, std::size_t from, TgtTextLines& lines,
                                              double firstLineWidth, double lineWidth, const TFont& font,
                                              std::size_t stopAtLine, std::vector<std::size_t>* lineStarts,
                                              std::pair<std::size_t, std::size_t>* separators) {
  const std::size_t n = text.size();
  if (lineWidth <= 0) return n;
  // A line is given room for about as much text as the one before it (the first for up to 128
  // characters), so that appending its words seldom moves it.
  if (lines.empty()) {
    lines.emplace_back();
    lines.back().reserve(std::min<std::size_t>(n - std::min(from, n), 128));
    if (lineStarts) lineStarts->push_back(from);
  }
  auto available = [&]() { return lines.size() < 2 ? firstLineWidth : lineWidth; };
  double room = available() - MeasureText(lines.back(), font).cx;
  // A new line for the text from `at` on; false when the wrap stops in front of it.
  auto startLine = [&](std::size_t at) {
    if (lines.size() == stopAtLine) return false;
    const std::size_t previous = lines.back().size();
    lines.emplace_back();
    lines.back().reserve(std::min(n - std::min(at, n), previous + 16));
    if (lineStarts) lineStarts->push_back(at);
    return true;
  };
  auto isSeparator = [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n' || c == 0; };
  auto isHigh = [](char16_t c) { return c >= 0xD800 && c < 0xDC00; };
  auto isLow = [](char16_t c) { return c >= 0xDC00 && c < 0xE000; };
  // Every character is measured once; widths of words and their parts are sums of advances.
  // The advances of text[from, measured) are kept, measured ahead in growing pieces as the
  // wrap needs them: one call per few hundred characters instead of one per word, and a
  // wrap that stops early (a page full) has measured at most about twice what it placed.
  // Advances do not depend on their neighbours, except that a surrogate pair is measured whole.
  std::vector<int> textAdvances;
  std::vector<int> piece;
  std::vector<int> single;
  const std::size_t base = from;
  auto measureMore = [&](std::size_t to) {
    while (base + textAdvances.size() < to) {
      const std::size_t at = base + textAdvances.size();
      std::size_t upTo = std::min(n, std::max(to, at + std::max<std::size_t>(textAdvances.size(), 256)));
      if (upTo < n && isHigh(text[upTo - 1]) && isLow(text[upTo])) ++upTo;  // a pair stays whole
      MeasureAdvances(text.substr(at, upTo - at), font, piece);
      textAdvances.insert(textAdvances.end(), piece.begin(), piece.end());
    }
  };
  auto measureTo = [&](std::size_t to) {  // text[base, to) measured afterwards
    if (base + textAdvances.size() < to) measureMore(to);
  };
  // Half of a surrogate pair on a line of its own, as MeasureText measures it there.
  auto loneHalf = [&](char16_t half) -> long long {
    MeasureAdvances(std::u16string_view(&half, 1), font, single);
    return single.empty() ? 0 : single[0];
  };

  std::size_t i = from;
  while (i < n) {
    // A word runs to the next separator; a separator at its start belongs to it (so a second
    // blank stays in the text). The trailing blank is part of the word, CR / LF / NUL are not;
    // a NUL that starts a word is dropped. So the word is text[start, end).
    std::size_t j = i;
    if (text[j] == u' ' || text[j] == 0) ++j;
    if (j < n && (text[j] == u'\r' || text[j] == u'\n') && j == i) {
      // a line break directly at the start: an empty word that ends the line
    } else if (separators && separators->first <= j && j <= separators->second) {
      j = separators->second;  // scanned before: no separator up to there
    } else {
      const std::size_t from = j;
      while (j < n && !isSeparator(text[j])) ++j;
      if (separators) *separators = {from, j};
    }
    const std::size_t start = text[i] == 0 ? i + 1 : i;
    std::size_t end = j;
    bool lineBreak = false;
    std::size_t next = j;
    if (j < n) {
      if (text[j] == u' ') {
        end = j + 1;
        next = j + 1;
      } else if (text[j] == u'\r' || text[j] == u'\n') {
        lineBreak = true;
        next = j + 1;
        if (text[j] == u'\r' && next < n && text[next] == u'\n') ++next;
      } else {
        next = j + 1;  // NUL
      }
    }
    const std::u16string_view word = text.substr(start, end - start);
    // The word's advances are measured as far as the decisions below need them: a word far
    // longer than a line costs the lines it fills on this page, not its whole length on every
    // page it is continued on.
    auto advance = [&](std::size_t k) {
      measureTo(start + k + 1);
      return static_cast<long long>(textAdvances[start + k - base]);
    };
    // The common case first: a word of line size that fits where the line stands.
    bool placed = false;
    if (word.size() <= 1024) {
      measureTo(end);
      const int* a = textAdvances.data() + (start - base);
      long long sum = 0;
      int bits = 0;  // negative if an advance is; otherwise zero only if every advance is
      for (std::size_t k = 0; k < word.size(); ++k) {
        sum += a[k];
        bits |= a[k];
      }
      if (bits >= 0 && (bits == 0 || static_cast<double>(sum) <= room)) {
        if (bits > 0) {  // a word of zero width is skipped
          lines.back().append(word);
          room -= static_cast<double>(sum);
        }
        placed = true;
      }
    }
    // The width of word[from, end), plus `extra`, when it is at most `limit`.
    auto widthWithin = [&](std::size_t from, long long extra, double limit) -> std::optional<long long> {
      long long sum = extra;
      if (static_cast<double>(sum) > limit) return std::nullopt;
      for (std::size_t k = from; k < word.size(); ++k) {
        sum += advance(k);
        if (static_cast<double>(sum) > limit) return std::nullopt;
      }
      return sum;
    };
    if (!placed) {
      bool visible = false;  // a word of zero width is skipped
      for (std::size_t k = 0; k < word.size() && !visible; ++k) visible = advance(k) > 0;
      if (visible) {
        if (const auto w = widthWithin(0, 0, room)) {
          lines.back().append(word);
          room -= static_cast<double>(*w);
        } else {
          // The word starts a new line (or takes the current one when it is still empty); a word
          // wider than its line is cut at character boundaries first.
          std::size_t cut = 0;  // where the rest of the word begins
          // Only a word that must be cut anyway may start on the current line when that line is
          // still empty (no empty line is left in front of it).
          // A pair's advance is its first half's; a pair cut in two leaves that half measured alone.
          auto cutsPair = [&](std::size_t k) {
            return isHigh(word[k]) && k + 1 < word.size() && isLow(word[k + 1]);
          };
          const long long firstUnit = cutsPair(0) ? loneHalf(word[0]) : advance(0);
          bool reuse = !widthWithin(0, 0, lineWidth) && lines.back().empty() && firstUnit <= available();
          for (;;) {
            if (!reuse && !startLine(start + cut)) return start + cut;
            reuse = false;
            const double limit = available();
            // A rest that begins with the second half of a surrogate pair measures it alone.
            const long long alone =
                cut > 0 && isLow(word[cut]) && isHigh(word[cut - 1]) ? loneHalf(word[cut]) : 0;
            if (const auto rest = widthWithin(cut, alone, limit)) {
              lines.back().append(word.substr(cut));
              room = limit - static_cast<double>(*rest);
              break;
            }
            // Longest leading part not wider than the line (at least one character).
            long long part = alone;
            std::size_t take = 0;
            while (cut + take < word.size()) {
              const std::size_t k = cut + take;
              if (static_cast<double>(part + advance(k)) <= limit) {
                part += advance(k);
                ++take;
                continue;
              }
              if (cutsPair(k) && static_cast<double>(part + loneHalf(word[k])) <= limit) {
                part += loneHalf(word[k]);
                ++take;
              }
              break;
            }
            if (take == 0) {
              part += cutsPair(cut) ? loneHalf(word[cut]) : advance(cut);
              ++take;
            }
            lines.back().append(word.substr(cut, take));
            cut += take;
            if (cut == word.size()) {
              room = limit - static_cast<double>(part);
              break;
            }
          }
        }
      }
    }
    if (lineBreak) {
      lines.back() += u"\r\n";
      if (!startLine(next)) return next;
      room = lineWidth;
    }
    i = next;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return n;
}

std::vector<TgtPlacedLine> TgtCustomDocumentEngine::PlaceParagraphLines(const TgtParagraphItem& item) {
  std::vector<TgtPlacedLine> placed;
  placed.reserve(item.Lines.size());
  const TgtTextFormatting& tf = item.TextFormatting;
  const double h = LineHeight(item.Font);
  const double step = h * tf.LineSpacing();
  for (std::size_t i = 0; i < item.Lines.size(); ++i) {
    const std::u16string& raw = item.Lines[i];
    const std::u16string_view t = Trim(raw);
    const double fli = i == 0 ? tf.FirstLineIndentPx() : 0.0;
    const double a = item.Width - fli;
    double x = item.X + tf.LeftIndentPx() + fli;
    const double y = item.Y + static_cast<double>(i) * step;
    // Only a line that is not left-aligned needs its width.
    const auto width = [&] { return static_cast<double>(MeasureText(t, item.Font).cx); };
    switch (tf.Alignment) {
      case alignRight:
        x += a - width();
        break;
      case alignCenter:
        x += (a - width()) / 2;
        break;
      case alignJustify: {
        const double w = width();
        const bool lastLine = i + 1 == item.Lines.size();
        const bool hardBreak = !raw.empty() && (raw.back() == u'\n' || raw.back() == u'\r');
        const auto blanks = static_cast<std::size_t>(std::count(t.begin(), t.end(), u' '));
        if (!lastLine && !hardBreak && blanks > 0 && a > w) {
          // Every blank gets the same share of the missing width; each word is placed on its own.
          const double extra = (a - w) / static_cast<double>(blanks);
          std::size_t start = 0;
          std::size_t blanksBefore = 0;
          while (start < t.size()) {
            std::size_t end = t.find(u' ', start);
            if (end == std::u16string_view::npos) end = t.size();
            if (end > start) {
              const double offset = MeasureText(t.substr(0, start), item.Font).cx;
              placed.push_back({x + offset + extra * static_cast<double>(blanksBefore), y,
                                std::u16string(t.substr(start, end - start))});
            }
            if (end < t.size()) ++blanksBefore;
            start = end + 1;
          }
          continue;
        }
        break;
      }
      default:
        break;
    }
    placed.push_back({x, y, std::u16string(t)});
  }
  return placed;
}

// ---- Variables -----------------------------------------------------------------------------

std::u16string TgtCustomDocumentEngine::SubstituteVariables(std::u16string_view text,
                                                            bool replacePageVariables) {
  std::u16string result(text);
  if (result.empty() || !Preferences().CalculateVariables()) return result;
  if (!HoldsVariableMark(result)) return result;
  if (replacePageVariables) {
    ReplaceAll(result, u"<%Pg#%>", ToU16(currentPage_));
    ReplaceAll(result, u"<%PgCnt%>", ToU16(pageCount_));
  }
  bool haveNow = false;
  TLocalDateTime now;
  auto dated = [&](std::u16string_view variable, const std::u16string& format) {
    if (result.find(variable) == std::u16string::npos) return;
    if (!haveNow) {
      now = clock_->Now();
      haveNow = true;
    }
    ReplaceAll(result, variable, FormatDateTime(format, now, formatSettings_));
  };
  dated(u"<%ShortDate%>", formatSettings_.ShortDateFormat);
  dated(u"<%ShortTime%>", formatSettings_.ShortTimeFormat);
  dated(u"<%LongDate%>", formatSettings_.LongDateFormat);
  dated(u"<%LongTime%>", formatSettings_.LongTimeFormat);
  ReplaceAll(result, u"<%Author%>", docInfo_.Author);
  ReplaceAll(result, u"<%Creator%>", docInfo_.Creator);
  ReplaceAll(result, u"<%Subject%>", docInfo_.Subject);
  ReplaceAll(result, u"<%Title%>", docInfo_.Title);
  if (!OnCalcVariables) return result;
  std::size_t pos = 0;
  while ((pos = result.find(u"<%", pos)) != std::u16string::npos) {
    const std::size_t close = result.find(u"%>", pos + 2);
    if (close == std::u16string::npos) break;
    const std::u16string name = result.substr(pos + 2, close - pos - 2);
    if (name.empty() || name.find(u"<%") != std::u16string::npos || name == u"Pg#" || name == u"PgCnt") {
      pos += 2;
      continue;
    }
    std::u16string value;
    OnCalcVariables(*this, name, value);
    const std::u16string variable = u"<%" + name + u"%>";
    ReplaceAll(result, variable, value);
    // Continue after the inserted value: a value is never scanned again, so a handler that
    // returns variables cannot make the scan run for ever.
    pos += value.size();
  }
  return result;
}

// ---- Shapes --------------------------------------------------------------------------------

TgtPoint TgtCustomDocumentEngine::ToInternalClamped(double x, double y) const {
  const double px =
      std::clamp(x * factor_ + region_.Left, region_.Left, std::max(region_.Left, region_.Right));
  const double py = std::clamp(y * factor_ + region_.Top, region_.Top, std::max(region_.Top, region_.Bottom));
  return {px, py};
}

void TgtCustomDocumentEngine::AddShape(TgtShapeKind kind, std::vector<TgtPoint> points, bool filled) {
  if (!CanRecord(capShape, irShape)) return;
  auto item = std::make_unique<TgtShapeItem>();
  item->Kind = kind;
  item->HasBrush = filled;
  if (filled) item->Brush = brush_;
  item->Pen = pen_;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (kind == skRoundRect && i == 2) {
      // The third point of a rounded rectangle is the corner ellipse's size, not a position.
      item->Points.push_back({points[i].X * factor_, points[i].Y * factor_});
    } else {
      item->Points.push_back(ToInternalClamped(points[i].X, points[i].Y));
    }
  }
  item->PointCount = static_cast<std::int32_t>(item->Points.size());
  AddItem(std::move(item));
}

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
  if (!active_ || !(capabilities_ & capImage)) return -1;
  switch (graphic.GraphicClass()) {
    case TGraphicClass::Bitmap:
    case TGraphicClass::Icon:
    case TGraphicClass::Metafile:
    case TGraphicClass::JPEG:
      images_.push_back(graphic.Clone());
      return static_cast<int>(images_.size()) - 1;
    default:
      RaiseError(EUnsupportedGraphics());
      return -1;
  }
}

void TgtCustomDocumentEngine::DrawImage(double x, double y, const TGraphic& graphic) {
  if (!CanRecord(capImage, irImage)) return;
  // At the graphic's natural size: one image pixel per screen pixel.
  StretchDrawImage({x, y, x + graphic.Width() / factor_, y + graphic.Height() / factor_}, graphic);
}

void TgtCustomDocumentEngine::StretchDrawImage(const TgtRect& rect, const TGraphic& graphic) {
  if (!CanRecord(capImage, irImage)) return;
  const int index = AddImageToList(graphic);
  if (index < 0) return;
  StretchDrawListImage(rect, index);
}

void TgtCustomDocumentEngine::StretchDrawListImage(const TgtRect& rect, int imageIndex) {
  if (!CanRecord(capImage, irImage) || !Image(imageIndex)) return;
  auto item = std::make_unique<TgtImageItem>();
  item->Rect = InRegion(rect, factor_, region_);
  item->ImageIndex = imageIndex;
  item->Frame = frame_;
  item->Pen = pen_;
  item->Brush = brush_;
  item->ImageSettings = imageSettings_;
  AddItem(std::move(item));
}

void TgtCustomDocumentEngine::DrawImageStream(const TgtRect& rect, std::istream& stream,
                                              TgtImageFormat format) {
  if (!CanRecord(capImage, irImage) || !IsImageFormatSupported(format)) return;
  auto item = std::make_unique<TgtImageStream>();
  item->Rect = InRegion(rect, factor_, region_);
  item->Frame = frame_;
  item->Pen = pen_;
  item->Brush = brush_;
  item->ImageSettings = imageSettings_;
  item->Format = format;
  item->Data.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  AddItem(std::move(item));
}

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

void TgtCustomDocumentEngine::RenderPage(TgtPageItem& page, int pageNo) {
  if (!PageMatchesFilter(pagesToRender_, pageNo)) return;
  const int savedPage = currentPage_;
  currentPage_ = pageNo;
  renderingPage_ = &page;
  struct Restore {
    TgtCustomDocumentEngine& e;
    int page;
    ~Restore() {
      e.renderingPage_ = nullptr;
      e.currentPage_ = page;
      e.bandBeingRendered_ = bandBody;
    }
  } restore{*this, savedPage};

  bandBeingRendered_ = bandBody;
  FireNotify(OnBeforeBeginPage);
  BeginPage();
  FireNotify(OnAfterBeginPage);
  RenderPageBorder();
  auto& bands = doc_->bands;
  if (separateText_ && pageNo == 1) {
    ArrangeTextItems(bands[bandHeader].TextItems);
    ArrangeTextItems(bands[bandFooter].TextItems);
  }
  // Band items serve every page, so their text is prepared on copies.
  auto renderBand = [&](TgtBand band, TgtCapabilities firstPageOnly, bool arrange) {
    if ((capabilities_ & firstPageOnly) && pageNo != 1) return;
    bandBeingRendered_ = band;
    if (arrange) ArrangeTextItems(bands[band].TextItems);
    if (!bands[band].TextItems.empty()) {
      TgtTextItemList copies;
      copies.reserve(bands[band].TextItems.size());
      for (const auto& item : bands[band].TextItems) copies.push_back(std::make_unique<TgtTextItem>(*item));
      RenderTextItems(copies);
    }
    RenderBandItems(bands[band].Items);
  };
  renderBand(bandHeader, capHeaderOnFirstPageOnly, false);
  renderBand(bandUnderlay, capUnderlayOnFirstPageOnly, true);
  bandBeingRendered_ = bandBody;
  ArrangeTextItems(page.TextItems);
  RenderTextItems(page.TextItems);
  RenderItemList(page.Items);
  renderBand(bandFooter, capFooterOnFirstPageOnly, false);
  renderBand(bandOverlay, capOverlayOnFirstPageOnly, true);
  bandBeingRendered_ = bandBody;
  FireNotify(OnBeforeEndPage);
  EndPage();
  FireNotify(OnAfterEndPage);
}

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
      const TBrush clearBrush{clWhite, bsClear};
      const TBrush& brush = s.HasBrush ? s.Brush : clearBrush;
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
  WrapText(item.Text(), lines, width, width, item.Font);
  const double h = LineHeight(item.Font);
  const double total = h * static_cast<double>(lines.size());
  double y = y1 + inner;
  if (item.VertAlignment == valignCenter)
    y = y1 + (item.BoxHeight - total) / 2;
  else if (item.VertAlignment == valignBottom)
    y = y2 - inner - total;
  TgtTextItem scratch;
  scratch.Font = item.Font;
  scratch.Brush = TBrush{item.Brush.Color, bsClear};
  scratch.TextEffects = item.TextEffects;
  scratch.Rotation = item.Rotation;
  scratch.TextOption = item.TextOption;
  for (const auto& raw : lines) {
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

void TgtCustomDocumentEngine::ArrangeTextItems(TgtTextItemList& list) {
  if (rowHeight_ > 0) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
      return a->Y < b->Y || (a->Y == b->Y && a->X < b->X);
    });
  } else {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->Y < b->Y; });
  }
}

void TgtCustomDocumentEngine::RenderPageBorder() {
  if (!pageBorder_.AnySide()) return;
  const TPen pen{pageBorder_.Color, pageBorder_.Width, pageBorder_.Style};
  const TgtPageSettings& p = CurrentPageSettings();
  const double l = p.LeftMarginPx();
  const double t = p.TopMarginPx();
  const double r = p.WidthPx() - p.RightMarginPx();
  const double b = p.HeightPx() - p.BottomMarginPx();
  if (pageBorder_.DrawLeft) RenderLine(pen, l, t, l, b);
  if (pageBorder_.DrawRight) RenderLine(pen, r, t, r, b);
  if (pageBorder_.DrawTop) RenderLine(pen, l, t, r, t);
  if (pageBorder_.DrawBottom) RenderLine(pen, l, b, r, b);
}

// ---- Base shape hooks: draw into a bitmap, hand it to RenderShapeBitmap ---------------------

void TgtCustomDocumentEngine::DrawShapeFallback(TgtShapeKind kind, const TPen& pen, const TBrush* brush,
                                                const std::vector<TgtPoint>& points) {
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
  return static_cast<TgtPlainSheetPreferences&>(Preferences());
}

std::unique_ptr<TgtPreferences> TgtCustomPlainsheetEngine::PreferencesClass() const {
  return std::make_unique<TgtPlainSheetPreferences>();
}

int TgtCustomPlainsheetEngine::AddTOCEntry(std::u16string_view title, int parent, int page, double top) {
  const int count = static_cast<int>(tocEntries_.size());
  if (!DocumentActive() || parent < -1 || parent >= count || page < 1 || page > PageCount()) return -1;
  tocEntries_.push_back({std::u16string(title), parent, page, top * UnitFactor(), {}});
  return count;
}

int TgtCustomPlainsheetEngine::AddTOCEntryNoPage(std::u16string_view title, int parent,
                                                 const std::string& target) {
  const int count = static_cast<int>(tocEntries_.size());
  if (!DocumentActive() || parent < -1 || parent >= count) return -1;
  tocEntries_.push_back({std::u16string(title), parent, 0, 0, target});
  return count;
}

}  // namespace duetto::engine
