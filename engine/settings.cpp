// Settings objects: units, page settings with the paper table, preferences, formatting.
#include "engine/settings.h"

#include <array>
#include <utility>

#include "engine/doc_settings.h"

namespace duetto::engine {

// s is pixels per point, and muInches gives 72 × s, which is pixelsPerInch itself. At 96 ppi s is
// 4/3, so muMM is 3.78, muTwips 0.0667 and muPoints 1.333. A value outside the enum yields 1.
double UnitFactor(TgtUnitType unit, int pixelsPerInch) {
  const double s = pixelsPerInch / 72.0;
  switch (unit) {
    case muPixels:
      return 1.0;
    case muInches:
      return 72.0 * s;
    case muMM:
      return 2.835 * s;
    case muPoints:
      return s;
    case muTwips:
      return 0.05 * s;
  }
  return 1.0;
}

namespace {
// The table is indexed by the TgtPaperSize ordinal from Letter to ISOB4, so its order must follow
// the enum; Custom, the 41st value, lies past the end.
constexpr std::array<TgtPaperDimensions, 40> kPaper = {{
    {8.5, 11},        {8.5, 11},         {11, 17},          {17, 11},          {8.5, 14},
    {5.5, 8.5},       {7.25, 10.5},      {11.8075, 16.695}, {8.3475, 11.8057}, {8.3475, 11.8057},
    {5.883, 8.3475},  {9.9375, 14.0715}, {7.2345, 10.2157}, {8.5, 13},         {8.5462, 10.9312},
    {10, 14},         {10, 17},          {8.5, 11},         {3.875, 8.875},    {4.125, 9.5},
    {3.75, 11},       {5, 11.5},         {17, 22},          {22, 34},          {34, 44},
    {4.3725, 8.745},  {6.4395, 9.1027},  {12.879, 18.2055}, {9.1027, 12.879},  {4.5315, 6.4395},
    {4.5315, 9.1027}, {9.9375, 14.0317}, {6.996, 9.9375},   {6.996, 4.9687},   {4.3725, 9.1425},
    {3.875, 7.5},     {3.625, 6.5},      {14.875, 11},      {8.5, 13},         {9.9375, 14.0317},
}};
}  // namespace

TgtPaperDimensions PaperDimensions(TgtPaperSize size) {
  const auto index = static_cast<std::size_t>(size);
  // An index past the table, Custom included, yields 0 × 0.
  if (index < kPaper.size()) return kPaper[index];
  return {0, 0};
}

// ---- TgtPageSettings ----

TgtPageSettings::TgtPageSettings(int pixelsPerInch) : pixelsPerInch_(pixelsPerInch) {
  // A new object is A4 portrait at the given resolution, so at 96 ppi it is 8.3475 in × 96 =
  // 801.36 pixels wide.
  const auto paper = PaperDimensions(paperSize_);
  width_ = paper.Width * pixelsPerInch_;
  height_ = paper.Height * pixelsPerInch_;
}

TgtPageSettings::TgtPageSettings(const TgtPageSettings& other)
    : factor_(other.factor_), pixelsPerInch_(other.pixelsPerInch_) {
  // The new object has no owner yet, so Assign only copies fields and pushes nothing.
  Assign(other);
}

TgtPageSettings& TgtPageSettings::operator=(const TgtPageSettings& other) {
  if (this != &other) Assign(other);
  return *this;
}

void TgtPageSettings::Assign(const TgtPageSettings& source) {
  // Without an owner, the fields are only copied. With one, the current fields are first saved in
  // an ownerless temporary, then the owner receives old and new; this push happens even when the
  // values are equal.
  if (!docOwner_) {
    CopyFieldsFrom(source);
    return;
  }
  TgtPageSettings old(pixelsPerInch_);
  old.CopyFieldsFrom(*this);
  CopyFieldsFrom(source);
  Changed(old);
}

void TgtPageSettings::CopyFieldsFrom(const TgtPageSettings& source) {
  paperSize_ = source.paperSize_;
  orientation_ = source.orientation_;
  width_ = source.width_;
  height_ = source.height_;
  leftMargin_ = source.leftMargin_;
  topMargin_ = source.topMargin_;
  rightMargin_ = source.rightMargin_;
  bottomMargin_ = source.bottomMargin_;
  headerHeight_ = source.headerHeight_;
  footerHeight_ = source.footerHeight_;
  binNumber_ = source.binNumber_;
}

bool TgtPageSettings::SameValues(const TgtPageSettings& o) const {
  return paperSize_ == o.paperSize_ && orientation_ == o.orientation_ && width_ == o.width_ &&
         height_ == o.height_ && leftMargin_ == o.leftMargin_ && topMargin_ == o.topMargin_ &&
         rightMargin_ == o.rightMargin_ && bottomMargin_ == o.bottomMargin_ &&
         headerHeight_ == o.headerHeight_ && footerHeight_ == o.footerHeight_ && binNumber_ == o.binNumber_;
}

void TgtPageSettings::Changed(const TgtPageSettings& old) {
  // Ownerless settings change without notice.
  if (docOwner_) docOwner_->PagePushed(old, *this);
}

// Each generated setter saves the fields, stores v × factor_ in internal units and pushes old and
// new. SetLeftMargin(10) with factor 3.78 stores 37.8. Nothing is compared, so setting the same
// value still pushes.
#define DUETTO_PAGE_SETTER(Name, field, expr) \
  void TgtPageSettings::Set##Name(double v) { \
    TgtPageSettings old(pixelsPerInch_);      \
    old.CopyFieldsFrom(*this);                \
    field = (expr);                           \
    Changed(old);                             \
  }

DUETTO_PAGE_SETTER(FooterHeight, footerHeight_, v* factor_)
DUETTO_PAGE_SETTER(BottomMargin, bottomMargin_, v* factor_)
DUETTO_PAGE_SETTER(TopMargin, topMargin_, v* factor_)
DUETTO_PAGE_SETTER(RightMargin, rightMargin_, v* factor_)
DUETTO_PAGE_SETTER(LeftMargin, leftMargin_, v* factor_)
DUETTO_PAGE_SETTER(HeaderHeight, headerHeight_, v* factor_)
#undef DUETTO_PAGE_SETTER

void TgtPageSettings::SetWidth(double v) {
  // Named papers take their size from the table, so on any other paper size this call is ignored
  // and pushes nothing.
  if (paperSize_ != TgtPaperSize::Custom) return;
  TgtPageSettings old(pixelsPerInch_);
  old.CopyFieldsFrom(*this);
  width_ = v * factor_;
  Changed(old);
}

void TgtPageSettings::SetHeight(double v) {
  if (paperSize_ != TgtPaperSize::Custom) return;
  TgtPageSettings old(pixelsPerInch_);
  old.CopyFieldsFrom(*this);
  height_ = v * factor_;
  Changed(old);
}

void TgtPageSettings::SetPaperSize(TgtPaperSize v) {
  TgtPageSettings old(pixelsPerInch_);
  old.CopyFieldsFrom(*this);
  paperSize_ = v;
  // A named size resets width and height from the table, swapped in landscape, so A4 landscape at
  // 96 ppi is about 1133 × 801. Custom keeps the current dimensions, and the margins stay as they
  // were.
  if (v != TgtPaperSize::Custom) {
    const auto paper = PaperDimensions(v);
    width_ = paper.Width * pixelsPerInch_;
    height_ = paper.Height * pixelsPerInch_;
    if (orientation_ == poLandscape) std::swap(width_, height_);
  }
  Changed(old);
}

void TgtPageSettings::SetOrientation(TgtPageOrientation v) {
  // Setting the current orientation returns early without a push, so width and height are swapped
  // once for each real change.
  if (v == orientation_) return;
  TgtPageSettings old(pixelsPerInch_);
  old.CopyFieldsFrom(*this);
  orientation_ = v;
  std::swap(width_, height_);
  Changed(old);
}

void TgtPageSettings::SetBinNumber(std::int32_t v) {
  TgtPageSettings old(pixelsPerInch_);
  old.CopyFieldsFrom(*this);
  binNumber_ = v;
  Changed(old);
}

// ---- Preferences ----

void TgtPreferences::Assign(const TgtPreferences& source) {
  // ShowSetupDialog and CalculateVariables are not copied. The old snapshot is a full copy, owner
  // included, taken before any field changes.
  const TgtPreferences old = *this;
  processAfterEachPage_ = source.processAfterEachPage_;
  outputToUserStream_ = source.outputToUserStream_;
  openAfterCreate_ = source.openAfterCreate_;
  emailAfterCreate_ = source.emailAfterCreate_;
  Changed(old);
}

void TgtPreferences::Changed(const TgtPreferences& old) {
  if (docOwner_) docOwner_->PreferencesPushed(old, *this);
}

// Each generated setter pushes old and new even when v equals the current value.
#define DUETTO_PREF_SETTER(Name, field)    \
  void TgtPreferences::Set##Name(bool v) { \
    const TgtPreferences old = *this;      \
    field = v;                             \
    Changed(old);                          \
  }
DUETTO_PREF_SETTER(ProcessAfterEachPage, processAfterEachPage_)
DUETTO_PREF_SETTER(OutputToUserStream, outputToUserStream_)
DUETTO_PREF_SETTER(OpenAfterCreate, openAfterCreate_)
DUETTO_PREF_SETTER(EmailAfterCreate, emailAfterCreate_)
DUETTO_PREF_SETTER(ShowSetupDialog, showSetupDialog_)
DUETTO_PREF_SETTER(CalculateVariables, calculateVariables_)
#undef DUETTO_PREF_SETTER

void TgtPlainSheetPreferences::Assign(const TgtPreferences& source) {
  TgtPreferences::Assign(source);
  // ActiveHyperLinks is copied only when the source is itself plainsheet preferences; a plain
  // TgtPreferences source leaves it unchanged.
  if (auto* plain = dynamic_cast<const TgtPlainSheetPreferences*>(&source)) {
    activeHyperLinks_ = plain->activeHyperLinks_;
  }
}

void TgtPlainSheetPreferences::SetActiveHyperLinks(bool v) {
  // The snapshot is a TgtPreferences copy, so it holds the base fields only.
  const TgtPreferences old = *this;
  activeHyperLinks_ = v;
  Changed(old);
}

// ---- Text formatting ----

TgtTextFormatting::TgtTextFormatting(const TgtTextFormatting& other) : factor_(other.factor_) {
  // factor_ is set in the initialiser because Assign does not copy it.
  Assign(other);
}

TgtTextFormatting& TgtTextFormatting::operator=(const TgtTextFormatting& other) {
  if (this != &other) Assign(other);
  return *this;
}

void TgtTextFormatting::Assign(const TgtTextFormatting& source) {
  // Internal values are copied as they are, so between objects with different factors the
  // caller-unit readings differ.
  beforeSpace_ = source.beforeSpace_;
  leftIndent_ = source.leftIndent_;
  rightIndent_ = source.rightIndent_;
  firstLineIndent_ = source.firstLineIndent_;
  lineSpacing_ = source.lineSpacing_;
  Alignment = source.Alignment;
  ParaBorder = source.ParaBorder;
}

void TgtTableSettings::Assign(const TgtTableSettings& source) {
  // As with the text formatting, the target keeps its own factor.
  columnSpace_ = source.columnSpace_;
  rowSpace_ = source.rowSpace_;
  Pen = source.Pen;
  Brush = source.Brush;
  Frame = source.Frame;
}

}  // namespace duetto::engine
