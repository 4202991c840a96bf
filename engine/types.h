// Platform value types of the document engine: colours, fonts, pens, brushes, geometry and
// the screen whose pixel is the engine's internal unit. Every engine and every recorded item
// holds its own copies of these; none of them refers to a system handle.
#pragma once

#include <cstdint>
#include <string>

namespace duetto::engine {

// ---- Colours ---------------------------------------------------------------------------
// 0x00BBGGRR, or a system colour (0x80000000 | index) that ColorToRGB resolves.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

// System colours: 0x80000000 | the system colour index.
inline constexpr TColor kSystemColorFlag = static_cast<TColor>(0x80000000u);
inline constexpr TColor clScrollBar = kSystemColorFlag | 0;
inline constexpr TColor clBackground = kSystemColorFlag | 1;
inline constexpr TColor clActiveCaption = kSystemColorFlag | 2;
inline constexpr TColor clInactiveCaption = kSystemColorFlag | 3;
inline constexpr TColor clMenu = kSystemColorFlag | 4;
inline constexpr TColor clWindow = kSystemColorFlag | 5;
inline constexpr TColor clWindowFrame = kSystemColorFlag | 6;
inline constexpr TColor clMenuText = kSystemColorFlag | 7;
inline constexpr TColor clWindowText = kSystemColorFlag | 8;
inline constexpr TColor clCaptionText = kSystemColorFlag | 9;
inline constexpr TColor clActiveBorder = kSystemColorFlag | 10;
inline constexpr TColor clInactiveBorder = kSystemColorFlag | 11;
inline constexpr TColor clAppWorkSpace = kSystemColorFlag | 12;
inline constexpr TColor clHighlight = kSystemColorFlag | 13;
inline constexpr TColor clHighlightText = kSystemColorFlag | 14;
inline constexpr TColor clBtnFace = kSystemColorFlag | 15;
inline constexpr TColor clBtnShadow = kSystemColorFlag | 16;
inline constexpr TColor clGrayText = kSystemColorFlag | 17;
inline constexpr TColor clBtnText = kSystemColorFlag | 18;
inline constexpr TColor clInactiveCaptionText = kSystemColorFlag | 19;
inline constexpr TColor clBtnHighlight = kSystemColorFlag | 20;
inline constexpr TColor cl3DDkShadow = kSystemColorFlag | 21;
inline constexpr TColor cl3DLight = kSystemColorFlag | 22;
inline constexpr TColor clInfoText = kSystemColorFlag | 23;
inline constexpr TColor clInfoBk = kSystemColorFlag | 24;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// Resolves a system colour to 0x00BBGGRR through a fixed table of the classic desktop scheme
// (the engine has no desktop to ask); plain colours come back with the top byte cleared.
std::uint32_t ColorToRGB(TColor color);
inline std::uint8_t GetRValue(std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb & 0xFF); }
inline std::uint8_t GetGValue(std::uint32_t rgb) { return static_cast<std::uint8_t>((rgb >> 8) & 0xFF); }
inline std::uint8_t GetBValue(std::uint32_t rgb) { return static_cast<std::uint8_t>((rgb >> 16) & 0xFF); }

// ---- Geometry --------------------------------------------------------------------------
struct TgtPoint {
  double X = 0;
  double Y = 0;
  friend bool operator==(const TgtPoint&, const TgtPoint&) = default;
};

struct TgtRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  double Width() const { return Right - Left; }
  double Height() const { return Bottom - Top; }
  friend bool operator==(const TgtRect&, const TgtRect&) = default;
};

// A measured text extent in whole screen pixels.
struct TSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// ---- Screen ----------------------------------------------------------------------------
// The screen's pixels per inch: 96 unless the application sets another value once at
// start-up, before it creates an engine. Each engine reads it when it is created.
class TScreen {
 public:
  static int PixelsPerInch();
  static void SetPixelsPerInch(int pixelsPerInch);  // values below 1 are refused (ignored)
};

// ---- Font ------------------------------------------------------------------------------
inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t SYMBOL_CHARSET = 2;
inline constexpr std::uint8_t SHIFTJIS_CHARSET = 128;
inline constexpr std::uint8_t HANGEUL_CHARSET = 129;
inline constexpr std::uint8_t GB2312_CHARSET = 134;
inline constexpr std::uint8_t CHINESEBIG5_CHARSET = 136;
inline constexpr std::uint8_t OEM_CHARSET = 255;

struct TFontStyles {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

enum TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };

// The engine's default font is Arial 10 pt, black, DEFAULT_CHARSET.
struct TFont {
  std::string Name = "Arial";  // family name, UTF-8
  int Size = 10;               // points
  TFontStyles Style;
  TColor Color = clBlack;
  std::uint8_t Charset = DEFAULT_CHARSET;
  TFontPitch Pitch = fpDefault;

  void Assign(const TFont& source) { *this = source; }
  // The platform's font height: minus the em size in pixels at the screen's resolution.
  int Height() const;
  friend bool operator==(const TFont&, const TFont&) = default;
};

// ---- Pen and brush ---------------------------------------------------------------------
enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;  // pixels
  TPenStyle Style = psSolid;
  void Assign(const TPen& source) { *this = source; }
  friend bool operator==(const TPen&, const TPen&) = default;
};

enum TBrushStyle : std::uint8_t {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross
};

// The platform brush's defaults: solid white.
struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  void Assign(const TBrush& source) { *this = source; }
  friend bool operator==(const TBrush&, const TBrush&) = default;
};

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

}  // namespace duetto::engine
