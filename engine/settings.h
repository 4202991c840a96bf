// Settings objects owned by an engine (or by a shared TgtDocSettings): units, page settings
// with the paper-size table, preferences, document information, text formatting, borders,
// frames, image and table settings, text effects. Each copies its fields with Assign.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/types.h"

namespace duetto::engine {

class TgtDocSettings;

// ---- Units -----------------------------------------------------------------------------
enum TgtUnitType : std::uint8_t { muPixels = 0, muInches = 1, muMM = 2, muPoints = 3, muTwips = 4 };

// Internal units (screen pixels) per caller unit, for a screen of `pixelsPerInch`.
// s = pixelsPerInch / 72; muMM is 2.835 × s (not 72 / 25.4).
double UnitFactor(TgtUnitType unit, int pixelsPerInch);

// ---- Page settings ---------------------------------------------------------------------
enum class TgtPaperSize : std::uint8_t {
  Letter,
  LetterSmall,
  Tabloid,
  Ledger,
  Legal,
  Statement,
  Executive,
  A3,
  A4,
  A4Small,
  A5,
  B4,
  B5,
  Folio,
  Quarto,
  ps10X14,
  ps11X17,
  Note,
  Env10,
  Env11,
  Env12,
  Env14,
  CSheet,
  DSheet,
  ESheet,
  EnvDL,
  EnvC5,
  EnvC3,
  EnvC4,
  EnvC6,
  EnvC65,
  EnvB4,
  EnvB5,
  EnvB6,
  EnvItaly,
  EnvMonarch,
  EnvPersonal,
  FanfoldUS,
  FanfoldStdGerman,
  ISOB4,
  Custom
};

struct TgtPaperDimensions {
  double Width;   // inches
  double Height;  // inches
};
// The paper table in inches, width × height as stored (Custom gives 0 × 0).
TgtPaperDimensions PaperDimensions(TgtPaperSize size);

enum TgtPageOrientation : std::uint8_t { poPortrait, poLandscape };

// Geometry held in internal units. The plain accessors convert by the unit factor (caller
// units); the ...Px accessors read and write internal units (what the writers use).
class TgtPageSettings {
 public:
  explicit TgtPageSettings(int pixelsPerInch = TScreen::PixelsPerInch());
  TgtPageSettings(const TgtPageSettings& other);             // copies fields (as Assign) and the factor
  TgtPageSettings& operator=(const TgtPageSettings& other);  // as Assign
  // Copies paper size, orientation, width, height, margins, header/footer height and bin
  // number; not the owner or the unit factor.
  void Assign(const TgtPageSettings& source);

  double FooterHeight() const { return footerHeight_ / factor_; }
  void SetFooterHeight(double v);
  double Width() const { return width_ / factor_; }
  void SetWidth(double v);  // only when PaperSize is Custom
  double BottomMargin() const { return bottomMargin_ / factor_; }
  void SetBottomMargin(double v);
  double TopMargin() const { return topMargin_ / factor_; }
  void SetTopMargin(double v);
  double Height() const { return height_ / factor_; }
  void SetHeight(double v);  // only when PaperSize is Custom
  double RightMargin() const { return rightMargin_ / factor_; }
  void SetRightMargin(double v);
  double LeftMargin() const { return leftMargin_ / factor_; }
  void SetLeftMargin(double v);
  double HeaderHeight() const { return headerHeight_ / factor_; }
  void SetHeaderHeight(double v);
  TgtPaperSize PaperSize() const { return paperSize_; }
  void SetPaperSize(TgtPaperSize v);
  TgtPageOrientation Orientation() const { return orientation_; }
  void SetOrientation(TgtPageOrientation v);  // a change swaps Width and Height
  std::int32_t BinNumber() const { return binNumber_; }
  void SetBinNumber(std::int32_t v);

  // Internal units.
  double FooterHeightPx() const { return footerHeight_; }
  double WidthPx() const { return width_; }
  double BottomMarginPx() const { return bottomMargin_; }
  double TopMarginPx() const { return topMargin_; }
  double HeightPx() const { return height_; }
  double RightMarginPx() const { return rightMargin_; }
  double LeftMarginPx() const { return leftMargin_; }
  double HeaderHeightPx() const { return headerHeight_; }

  double UnitFactor() const { return factor_; }
  void SetUnitFactor(double f) { factor_ = f; }
  // The shared settings component that owns this object, if any; setters push changes to it.
  void SetDocOwner(TgtDocSettings* owner) { docOwner_ = owner; }

  // Field-wise equality of the assigned fields (not owner or factor).
  bool SameValues(const TgtPageSettings& other) const;

 private:
  friend class TgtDocSettings;
  void Changed(const TgtPageSettings& old);
  void CopyFieldsFrom(const TgtPageSettings& source);

  double footerHeight_ = 0;
  double width_ = 0;
  double bottomMargin_ = 0;
  double topMargin_ = 0;
  double height_ = 0;
  double rightMargin_ = 0;
  double leftMargin_ = 0;
  double headerHeight_ = 0;
  TgtPaperSize paperSize_ = TgtPaperSize::A4;
  TgtPageOrientation orientation_ = poPortrait;
  std::int32_t binNumber_ = 0;
  TgtDocSettings* docOwner_ = nullptr;
  double factor_ = 1.0;
  int pixelsPerInch_;
};

// ---- Preferences -----------------------------------------------------------------------
class TgtPreferences {
 public:
  TgtPreferences() = default;
  virtual ~TgtPreferences() = default;
  TgtPreferences(const TgtPreferences&) = default;
  TgtPreferences& operator=(const TgtPreferences&) = default;
  // Copies ProcessAfterEachPage, OutputToUserStream, OpenAfterCreate, EmailAfterCreate.
  virtual void Assign(const TgtPreferences& source);

  bool ProcessAfterEachPage() const { return processAfterEachPage_; }
  void SetProcessAfterEachPage(bool v);
  bool OutputToUserStream() const { return outputToUserStream_; }
  void SetOutputToUserStream(bool v);
  bool OpenAfterCreate() const { return openAfterCreate_; }
  void SetOpenAfterCreate(bool v);
  bool EmailAfterCreate() const { return emailAfterCreate_; }
  void SetEmailAfterCreate(bool v);
  bool ShowSetupDialog() const { return showSetupDialog_; }
  void SetShowSetupDialog(bool v);
  bool CalculateVariables() const { return calculateVariables_; }
  void SetCalculateVariables(bool v);

  void SetDocOwner(TgtDocSettings* owner) { docOwner_ = owner; }

 protected:
  void Changed(const TgtPreferences& old);

 private:
  friend class TgtDocSettings;
  TgtDocSettings* docOwner_ = nullptr;
  bool processAfterEachPage_ = false;
  bool outputToUserStream_ = false;
  bool openAfterCreate_ = true;
  bool emailAfterCreate_ = false;
  bool showSetupDialog_ = true;
  bool calculateVariables_ = true;
};

class TgtPlainSheetPreferences : public TgtPreferences {
 public:
  void Assign(const TgtPreferences& source) override;  // also ActiveHyperLinks from a plainsheet source
  bool ActiveHyperLinks() const { return activeHyperLinks_; }
  void SetActiveHyperLinks(bool v);

 private:
  bool activeHyperLinks_ = true;
};

// ---- Document information ----------------------------------------------------------------
struct TgtDocInfo {
  std::u16string Creator;
  std::u16string Title;
  std::u16string Keywords;
  std::u16string Author;
  std::u16string Subject;
  void Assign(const TgtDocInfo& source) { *this = source; }
};

// ---- Borders and frames ----------------------------------------------------------------
struct TgtBorder {
  bool DrawLeft = false;
  bool DrawRight = false;
  bool DrawTop = false;
  bool DrawBottom = false;
  TColor Color = clBlack;
  TPenStyle Style = psSolid;
  int Width = 1;  // pixels
  bool AnySide() const { return DrawLeft || DrawRight || DrawTop || DrawBottom; }
  void Assign(const TgtBorder& source) { *this = source; }
};

// A paragraph border: the border plus the gap between it and the text (internal units).
struct TgtParaBorder : TgtBorder {
  double Spacing = 0;
  void Assign(const TgtParaBorder& source) { *this = source; }
};

// Frame of text boxes and image items: the sides drawn and the inner spacing (internal units).
struct TgtFrame {
  bool IsLeft = false;
  bool IsTop = false;
  bool IsRight = false;
  bool IsBottom = false;
  double InnerSpace = 0;
  void Assign(const TgtFrame& source) { *this = source; }
};

// ---- Text formatting -------------------------------------------------------------------
enum TgtHAlignment : std::uint8_t { alignLeft = 0, alignRight = 1, alignCenter = 2, alignJustify = 3 };
enum TgtVAlignment : std::uint8_t { valignTop = 0, valignCenter = 1, valignBottom = 2 };

class TgtTextFormatting {
 public:
  TgtTextFormatting() = default;
  TgtTextFormatting(const TgtTextFormatting& other);             // fields and factor
  TgtTextFormatting& operator=(const TgtTextFormatting& other);  // as Assign
  // Copies BeforeSpace, the three indents, LineSpacing, Alignment and the border; not the factor.
  void Assign(const TgtTextFormatting& source);

  double BeforeSpace() const { return beforeSpace_ / factor_; }
  void SetBeforeSpace(double v) { beforeSpace_ = v * factor_; }
  double LeftIndent() const { return leftIndent_ / factor_; }
  void SetLeftIndent(double v) { leftIndent_ = v * factor_; }
  double RightIndent() const { return rightIndent_ / factor_; }
  void SetRightIndent(double v) { rightIndent_ = v * factor_; }
  double FirstLineIndent() const { return firstLineIndent_ / factor_; }
  void SetFirstLineIndent(double v) { firstLineIndent_ = v * factor_; }
  double LineSpacing() const { return lineSpacing_; }  // a factor, not converted
  void SetLineSpacing(double v) { lineSpacing_ = v; }
  // Written directly by callers, as a byte.
  std::uint8_t Alignment = alignLeft;
  TgtParaBorder ParaBorder;

  double BeforeSpacePx() const { return beforeSpace_; }
  double LeftIndentPx() const { return leftIndent_; }
  double RightIndentPx() const { return rightIndent_; }
  double FirstLineIndentPx() const { return firstLineIndent_; }

  double UnitFactor() const { return factor_; }
  void SetUnitFactor(double f) { factor_ = f; }

 private:
  double beforeSpace_ = 0;
  double leftIndent_ = 0;
  double rightIndent_ = 0;
  double firstLineIndent_ = 0;
  double lineSpacing_ = 1.0;
  double factor_ = 1.0;
};

// ---- Text effects ----------------------------------------------------------------------
enum TgtTextRenderMode : std::uint8_t { trmFill, trmStroke, trmFillStroke };
enum TgtTextRise : std::uint8_t { trNormal, trSuperscript, trSubscript };

struct TgtTextEffects {
  TgtTextRenderMode TextRenderMode = trmFill;
  TgtTextRise TextRise = trNormal;
  void Assign(const TgtTextEffects& source) { *this = source; }
};

// ---- Images ----------------------------------------------------------------------------
enum TgtImageFormat : std::uint8_t { ifBMP = 0, ifJPEG = 1, ifGIF = 2, ifPNG = 3, ifEMF = 4, ifWMF = 5 };

struct TgtImageSettings {
  TgtImageFormat OutputImageFormat = ifBMP;
  int JPEGQuality = 100;
  bool KeepAspectRatio = false;
  bool Stretch = true;
  bool Center = false;
  bool IsFrame = false;
  bool AllowBinaryData = true;  // raw picture bytes may be written where a format allows it
  void Assign(const TgtImageSettings& source) { *this = source; }
};

enum TgtImageDisplayType : std::uint8_t { dtCenter, dtStretch, dtTile };

// ---- Tables (not used by the program; kept minimal) --------------------------------------
class TgtTableSettings {
 public:
  void Assign(const TgtTableSettings& source);
  double ColumnSpace() const { return columnSpace_ / factor_; }
  void SetColumnSpace(double v) { columnSpace_ = v * factor_; }
  double RowSpace() const { return rowSpace_ / factor_; }
  void SetRowSpace(double v) { rowSpace_ = v * factor_; }
  TPen Pen;
  TBrush Brush;
  TgtFrame Frame;
  double UnitFactor() const { return factor_; }
  void SetUnitFactor(double f) { factor_ = f; }

 private:
  double columnSpace_ = 0;
  double rowSpace_ = 0;
  double factor_ = 1.0;
};

}  // namespace duetto::engine
