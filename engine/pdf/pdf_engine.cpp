// The PDF writer's file structure, page content and font handling on top of the engine's
// render walk.
#include "engine/pdf/pdf_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "codec/cp1252.h"
#include "engine/errors.h"
#include "engine/link_finder.h"
#include "engine/pdf/pdf_image.h"
#include "engine/pdf/pdf_text.h"

namespace duetto::pdf {

using namespace duetto::engine;
// Literals appended with their length known, not measured again on every append.
using namespace std::string_view_literals;

namespace {

// The /Producer value of the information dictionary, encrypted with the date in EndDocument.
constexpr const char* kProducer = "Tarnwick Plexwright V2.0";
constexpr const char* kUnsupportedImage = "The PDF Engine does not support image format";

// Blanks and control characters removed from both ends.
std::u16string Trimmed(std::u16string_view s) {
  // Everything at or below U+0020 counts as a blank, so tabs, line breaks and other control
  // characters are cut too. An all-blank string gives an empty result.
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return std::u16string(s.substr(b, e - b));
}

// A short name for AppendPDFNumber, used for every number written into content, paths and
// annotations.
void Num(std::string& out, double v) { AppendPDFNumber(out, v); }

// A missing brush or pen counts as neither solid nor visible. This lets AppendShape take null for
// shapes that have no fill.
bool SolidBrush(const TBrush* brush) { return brush && brush->Style == bsSolid; }
bool VisiblePen(const TPen* pen) { return pen && pen->Style != psClear; }

// One text object: render mode, rise, colour, font ("/F<n>" simple, "/C<n>" composite),
// character spacing, position and the shown string: Windows-1252 bytes as an escaped "(...)"
// string, or the hexadecimal codes of a composite font as "<...>".
// Whether the lines, joined as written, may hold a link: a line may, or the seam where two
// meet may ("ww" at the end of one and "w." at the start of the next).
bool LinesMayHoldLink(const TgtTextLines& lines) {
  // Each line is checked alone, then the seam: up to three characters from the end of the line
  // before plus four from the start of this one. That way an address split at the break still
  // marks the paragraph for scanning; a line shorter than three gives all of it.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string_view line = lines[i];
    if (MayHoldLink(line)) return true;
    if (i > 0) {
      const std::u16string_view before = lines[i - 1];
      std::u16string seam(before.substr(before.size() - std::min<std::size_t>(before.size(), 3)));
      seam.append(line.substr(0, 4));
      if (MayHoldLink(seam)) return true;
    }
  }
  return false;
}

// Writes one text object. Superscript raises the text by half the font size and subscript lowers
// it by the same amount. Word spacing is always 0, while the character spacing tc stretches the
// string to its measured width. An upright line is placed with Td from the text origin, a rotated
// one with the matrix cos sin −sin cos x y. With hexShown the bytes go between angle brackets as
// they are, so they must already be hexadecimal digits.
void AppendTextObject(std::string& c, const TgtTextItem& item, std::uint32_t rgb, char fontKind,
                      int fontIndex, double tc, double x, double y, double cosA, double sinA, bool rotated,
                      std::string_view shown, bool hexShown) {
  const int fontSize = item.Font.Size;
  c += "BT\r\n"sv;
  const TgtTextEffects& fx = item.TextEffects;
  // Stroke gives render mode 1 and fill-and-stroke gives 2; any other value fills (0).
  c += fx.TextRenderMode == trmStroke ? "1 Tr"sv : fx.TextRenderMode == trmFillStroke ? "2 Tr"sv : "0 Tr"sv;
  if (fx.TextRise == trSuperscript) {
    c += ' ';
    Num(c, fontSize / 2.0);
    c += " Ts"sv;
  } else if (fx.TextRise == trSubscript) {
    c += ' ';
    Num(c, -fontSize / 2.0);
    c += " Ts"sv;
  }
  c += "\r\n"sv;
  AppendRGBToPDF(c, rgb);
  c += " rg\r\n/"sv;
  c += fontKind;
  AppendInt(c, fontIndex);
  c += ' ';
  AppendInt(c, fontSize);
  c += " Tf\r\n "sv;
  Num(c, tc);
  c += " Tc 0 Tw\r\n"sv;
  if (!rotated) {
    Num(c, x);
    c += ' ';
    Num(c, y);
    c += " Td\r\n"sv;
  } else {
    for (double v : {cosA, sinA, -sinA, cosA, x, y}) {
      Num(c, v);
      c += ' ';
    }
    c += "Tm \r\n"sv;
  }
  if (hexShown) {
    c += '<';
    c += shown;
    c += '>';
  } else {
    c += '(';
    AppendEscapedPDFString(c, shown);
    c += ')';
  }
  c += " Tj\r\nET"sv;
}

// A run of right-to-left text on a line: glyphs [begin, end), drawn as `units` (a glyph, or
// a group of digits that keeps its own left-to-right order) placed from right to left.
struct TRightToLeftRun {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::vector<std::pair<std::size_t, std::size_t>> units;  // glyph ranges, logical order
};

// True for the listed code point ranges, except the two ranges of Arabic-Indic digits, which count
// as numbers.
bool StrongRightToLeft(char32_t cp) {
  if (cp >= 0x0660 && cp <= 0x0669) return false;  // Arabic-Indic digits are numbers
  if (cp >= 0x06F0 && cp <= 0x06F9) return false;
  return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF) ||
         (cp >= 0x10800 && cp <= 0x10FFF) || (cp >= 0x1E800 && cp <= 0x1EFFF);
}

// ASCII digits and both Arabic-Indic digit ranges. Inside a right-to-left run these gather into
// units that keep their own order.
bool Digit(char32_t cp) {
  return (cp >= u'0' && cp <= u'9') || (cp >= 0x0660 && cp <= 0x0669) || (cp >= 0x06F0 && cp <= 0x06F9);
}

// Characters that take the direction of the text around them: blanks, punctuation, digits.
bool Neutral(char32_t cp) {
  // In ASCII every non-letter is neutral. Above ASCII only the 0x2000–0x206F range, the no-break
  // space and digits are neutral; any other character there ends a run just as a Latin letter
  // does.
  return cp < 0x80 ? !((cp >= u'A' && cp <= u'Z') || (cp >= u'a' && cp <= u'z'))
                   : (cp >= 0x2000 && cp <= 0x206F) || cp == 0xA0 || Digit(cp);
}

// The right-to-left runs of a left-to-right line, in a simplified form of the bidirectional
// algorithm: a run starts at a right-to-left letter and takes in blanks, punctuation and
// numbers up to the last right-to-left letter before a left-to-right one.
template <class CodePointAt>
std::vector<TRightToLeftRun> RightToLeftRuns(std::size_t count, CodePointAt cpAt) {
  std::vector<TRightToLeftRun> runs;
  for (std::size_t k = 0; k < count;) {
    if (!StrongRightToLeft(cpAt(k))) {
      ++k;
      continue;
    }
    // last tracks the latest strong right-to-left letter, so neutrals after it stay outside the
    // run. Example: for R R blank 1 2 blank R a (R a right-to-left letter, a a Latin one), the
    // scan stops at a, last is 6, and the run is [0, 7).
    std::size_t last = k;
    std::size_t j = k + 1;
    for (; j < count && (StrongRightToLeft(cpAt(j)) || Neutral(cpAt(j))); ++j)
      if (StrongRightToLeft(cpAt(j))) last = j;
    TRightToLeftRun run;
    run.begin = k;
    run.end = last + 1;
    // Each glyph is its own unit, except that a digit starts a group. The group takes further
    // digits, and any "." or "," that has a digit right after it. In the example the units are
    // [0,1) [1,2) [2,3) [3,5) [5,6) [6,7); "1,5" would be one unit, but "1," followed by a blank
    // would be two.
    for (std::size_t u = run.begin; u < run.end;) {
      std::size_t v = u + 1;
      if (Digit(cpAt(u))) {
        while (v < run.end && (Digit(cpAt(v)) || ((cpAt(v) == u'.' || cpAt(v) == u',') && v + 1 < run.end &&
                                                  Digit(cpAt(v + 1)))))
          ++v;
      }
      run.units.emplace_back(u, v);
      u = v;
    }
    runs.push_back(std::move(run));
    // run.end is always past k, because a run holds at least its first letter, so scanning resumes
    // right after the run.
    k = run.end > k ? runs.back().end : k + 1;
  }
  return runs;
}

}  // namespace

// ---- Preferences, tables -----------------------------------------------------------------

void TgtPDFPreferences::Assign(const TgtPreferences& source) {
  // Only a TgtPDFPreferences source passes its embedding choice on; any other source changes only
  // the base part.
  TgtPlainSheetPreferences::Assign(source);
  if (const auto* pdf = dynamic_cast<const TgtPDFPreferences*>(&source))
    embedTrueTypeFonts_ = pdf->embedTrueTypeFonts_;
}

// Gives the /S value and options for the /Trans dictionary that BuildPageDictionary writes;
// unlisted values fall back to /R.
std::string TransitionEffectText(TgtTransitionEffect effect) {
  switch (effect) {
    case teNone:
      return "/R";
    case teSplitHorizontalInward:
      return "/Split/Dm/H/M/I";
    case teSplitHorizontalOutward:
      return "/Split/Dm/H/M/O";
    case teSplitVerticalInward:
      return "/Split/Dm/V/M/I";
    case teSplitVerticalOutward:
      return "/Split/Dm/V/M/O";
    case teBlindsHorizontal:
      return "/Blinds/Dm/H";
    case teBlindsVertical:
      return "/Blinds/Dm/V";
    case teBoxInward:
      return "/Box/M/I";
    case teBoxOutward:
      return "/Box/M/O";
    case teWipeLeftToRight:
      return "/Wipe/Di 0";
    case teWipeBottomToTop:
      return "/Wipe/Di 90";
    case teWipeRightToLeft:
      return "/Wipe/Di 180";
    case teWipeTopToBottom:
      return "/Wipe/Di 270";
    case teDissolve:
      return "/Dissolve";
    case teGlitterLeftToRight:
      return "/Glitter/Di 0";
    case teGlitterTopToBottom:
      return "/Glitter/Di 270";
    case teGlitterTopLeftToBottomRight:
      return "/Glitter/Di 315";
  }
  return "/R";
}

// Dash arrays with phase 0 for the content's d operator. Clear and inside-frame pens get no d
// operator, so the dash already in force applies.
const char* DashPattern(TPenStyle style) {
  switch (style) {
    case psSolid:
      return "[]0";
    case psDash:
      return "[16 8]0";
    case psDot:
      return "[3 4]0";
    case psDashDot:
      return "[8 4 2 4]0";
    case psDashDotDot:
      return "[8 4 2 4 2 8]0";
    case psClear:
    case psInsideFrame:
      return "";
  }
  return "";
}

// ---- Construction and shared operations ---------------------------------------------------

TgtCustomPDFEngine::TgtCustomPDFEngine() : pointsPerPixel_(72.0 / PixelsPerInch()) {
  // pointsPerPixel_ converts engine pixels to points, for example 0.75 at 96 pixels per inch;
  // every size written below uses it.
  SetCapabilities(0x0387);
  SetFileExtension("pdf");
  SetFileDescription("Adobe PDF Files");
}

TgtCustomPDFEngine::~TgtCustomPDFEngine() = default;

std::unique_ptr<TgtPreferences> TgtCustomPDFEngine::PreferencesClass() const {
  return std::make_unique<TgtPDFPreferences>();
}

TgtPDFPreferences& TgtCustomPDFEngine::PDFPreferences() {
  return static_cast<TgtPDFPreferences&>(Preferences());
}

// Refuses every format but BMP and JPEG, showing a message on each refusal.
bool TgtCustomPDFEngine::IsImageFormatSupported(TgtImageFormat format) {
  if (format == ifBMP || format == ifJPEG) return true;
  ShowMessage(kUnsupportedImage);
  return false;
}

// Object numbers and offsets come from the writer of the open document; calling these without a
// document dereferences a null doc_.
int TgtCustomPDFEngine::NextObjectNumber() { return doc_->writer->NextObjectNumber(); }

void TgtCustomPDFEngine::WriteObject(const std::string& body, int number, bool closeWithEndobj) {
  doc_->writer->WriteObject(body, number, closeWithEndobj);
}

void TgtCustomPDFEngine::RecordObjectOffset(std::uint64_t offset, int number) {
  doc_->writer->RecordObjectOffset(offset, number);
}

std::string TgtCustomPDFEngine::ColorToPDF(TColor color) const { return RGBToPDF(ColorToRGB(color)); }

// Maps the 1-based current page number to its slot. The result is null outside a document or for a
// page without a slot, and ToPointsY and BuildPageDictionary handle that case.
const TgtPageInfo* TgtCustomPDFEngine::CurrentPageInfo() const {
  const int n = CurrentPageNumber();
  if (!doc_ || n < 1 || static_cast<std::size_t>(n) > doc_->pageInfos.size()) return nullptr;
  return doc_->pageInfos[static_cast<std::size_t>(n - 1)].get();
}

// Flips y against the page height, scaled into input units because the page's cm prologue scales
// everything again. Example: at input resolution 96 and 96 pixels per inch, y = 100 on a 792-point
// page gives 717.
double TgtCustomPDFEngine::ToPointsY(double y) const {
  const TgtPageInfo* info = CurrentPageInfo();
  if (!info || info->Height == 0) return y * pointsPerPixel_;
  return info->Height * (static_cast<double>(InputYRes()) / PixelsPerInch()) - y * pointsPerPixel_;
}

void TgtCustomPDFEngine::AppendPoint(std::string& out, double x, double y) const {
  Num(out, ToPointsX(x));
  out += ' ';
  Num(out, ToPointsY(y));
}

// ---- Document and pages -------------------------------------------------------------------

void TgtCustomPDFEngine::BeginDocument() {
  // The state is built completely before it becomes doc_, so a throw while opening the output
  // leaves the engine without a document.
  auto doc = std::make_unique<DocumentState>();
  std::ostream* out = nullptr;
  if (Preferences().OutputToUserStream()) {
    out = UserStream();
    if (!out) throw EFileCreateError();
  } else {
    // The file is owned by the document and flushed in EndDocument; a caller-supplied stream is
    // only borrowed.
    doc->file = CreateOutputFile(FileName() + "." + FileExtension());
    out = doc->file.get();
  }
  doc->writer = std::make_unique<PdfObjectWriter>(*out);
  doc->creationDate = FormatCreationDate(Clock().Now());
  doc->pageContent.reserve(16384);
  doc_ = std::move(doc);
  unwrittenObjects_.clear();
  // The header is the first output of the document; every object comes after it.
  doc_->writer->WriteHeader();
}

void TgtCustomPDFEngine::BuildCatalog(std::string& text) {
  const TgtViewerPreferences& v = viewerPreferences_;
  // The page tree is referenced as object 2, which must remain kPageTreeObject; unknown page modes
  // and layouts fall back to /UseNone and /OneColumn.
  text = "/Type/Catalog/Pages 2 0 R";
  text += "/PageMode"sv;
  switch (v.PageMode) {
    case pmUseOutlines:
      text += "/UseOutlines"sv;
      break;
    case pmUseThumbs:
      text += "/UseThumbs"sv;
      break;
    case pmFullScreen:
      text += "/FullScreen"sv;
      break;
    default:
      text += "/UseNone"sv;
  }
  text += "/PageLayout"sv;
  switch (v.PageLayout) {
    case plSinglePage:
      text += "/SinglePage"sv;
      break;
    case plTwoColumnLeft:
      text += "/TwoColumnLeft"sv;
      break;
    case plTwoColumnRight:
      text += "/TwoColumnRight"sv;
      break;
    default:
      text += "/OneColumn"sv;
  }
  text += "/ViewerPreferences <<"sv;
  if (v.CenterWindow) text += "/CenterWindow true"sv;
  if (v.FitWindow) text += "/FitWindow true"sv;
  if (v.HideWindowUI) text += "/HideWindowUI true"sv;
  if (v.HideMenuBar) text += "/HideMenubar true"sv;
  if (v.HideToolBar) text += "/HideToolbar true"sv;
  // The non-full-screen mode is only written when the document opens full screen.
  if (v.PageMode == pmFullScreen) {
    text += "/NonFullScreenPageMode"sv;
    text += v.NonFullScreenPageMode == nfspmUseOutlines ? "/UseOutlines"
            : v.NonFullScreenPageMode == nfspmUseThumbs ? "/UseThumbs"
                                                        : "/UseNone";
  }
  text += " >>"sv;
}

// Sets catalogWritten so that EndDocument writes the catalog only when no page did.
void TgtCustomPDFEngine::WriteCatalog() {
  std::string catalog;
  BuildCatalog(catalog);
  catalog += "\r\n"sv;
  WriteObject(catalog, kCatalogObject, true);
  doc_->catalogWritten = true;
}

void TgtCustomPDFEngine::BeginPage() {
  DocumentState& d = *doc_;
  // The catalog goes out when the first page begins.
  if (d.pageInfos.empty()) WriteCatalog();
  d.deferredOffsets.clear();
  d.deferredObjects.clear();
  d.pageContent.clear();

  // Prologue: user space scaled so that one input pixel is 72 / InputRes points.
  std::string& c = d.pageContent;
  // Scales user space so input pixels map to points; the Q that closes it is added in EndPage, so
  // the whole page shares this scaling.
  c += "q "sv;
  Num(c, static_cast<double>(PixelsPerInch()) / InputXRes());
  c += " 0 0 "sv;
  Num(c, static_cast<double>(PixelsPerInch()) / InputYRes());
  c += " 0 0 cm\r\n"sv;

  auto info = std::make_unique<TgtPageInfo>();
  // Reserves the page, content and length numbers in that order, each needed by EndPage.
  info->ObjNum = NextObjectNumber();
  const TgtPageSettings& page = CurrentPageSettings();
  info->Width = page.WidthPx() * pointsPerPixel_;
  info->Height = page.HeightPx() * pointsPerPixel_;
  // Pages are stored by number; skipped pages leave null slots that the page tree leaves out.
  const std::size_t slot = static_cast<std::size_t>(std::max(CurrentPageNumber(), 1) - 1);
  if (d.pageInfos.size() <= slot) d.pageInfos.resize(slot + 1);
  d.pageInfos[slot] = std::move(info);
  const TgtPageInfo& pi = *d.pageInfos[slot];

  d.contentObjectNumber = NextObjectNumber();
  d.pageAnnotations.clear();
  d.lengthObjectNumber = NextObjectNumber();

  // Background, painted on every page even when white.
  c += "\r\nq\r\n"sv;
  // Fills the page-sized rectangle with the background colour before any item is drawn.
  AppendRGBToPDF(c, ColorToRGB(BackgroundColor()));
  c += " rg n 0.0000 0.0000 "sv;
  Num(c, pi.Width);
  c += ' ';
  Num(c, pi.Height);
  c += " re f \r\n\r\nQ"sv;
}

// MediaBox from the stored page size, or from the page settings when the page has no slot.
// Resources are always object 5, shared by all pages.
void TgtCustomPDFEngine::BuildPageDictionary(std::string& text) {
  const TgtPageInfo* info = CurrentPageInfo();
  const TgtPageSettings& page = CurrentPageSettings();
  const double w = page.WidthPx() * pointsPerPixel_;
  const double h = page.HeightPx() * pointsPerPixel_;
  text = "/Type/Page/Parent 2 0 R/MediaBox [0 0 ";
  Num(text, info ? info->Width : w);
  text += ' ';
  Num(text, info ? info->Height : h);
  text += "]/Resources 5 0 R/Contents " + ObjectReference(doc_->contentObjectNumber);
  // WriteLinkAnnotation puts a blank before each reference; the outer blanks are trimmed here.
  if (PlainSheetPreferences().ActiveHyperLinks() && !doc_->pageAnnotations.empty()) {
    const std::size_t b = doc_->pageAnnotations.find_first_not_of(' ');
    const std::size_t e = doc_->pageAnnotations.find_last_not_of(' ');
    text += "/Annots [" + doc_->pageAnnotations.substr(b, e - b + 1) + "]";
  }
  const TgtPresentationMode& pm = viewerPreferences_.PresentationMode;
  // /Dur and /Trans are always written, even without a transition, using the same duration.
  text += "/Dur " + IntToStr(pm.Duration) + "/Trans <</Type/Trans/D " + IntToStr(pm.Duration) + "/S" +
          TransitionEffectText(pm.TransitionEffect) + " >>";
}

void TgtCustomPDFEngine::EndPage() {
  DocumentState& d = *doc_;
  PdfObjectWriter& w = *d.writer;

  std::string dict;
  BuildPageDictionary(dict);
  dict += "\r\n"sv;
  int pageObject = 0;
  // Takes the object number of the last non-null page slot, which is the current page when pages
  // come in order.
  for (auto it = d.pageInfos.rbegin(); it != d.pageInfos.rend(); ++it)
    if (*it) {
      pageObject = (*it)->ObjNum;
      break;
    }
  WriteObject(dict, pageObject, true);

  // The length is referenced indirectly and written after the stream, once the compressed size is
  // known.
  std::string body = "/Length " + ObjectReference(d.lengthObjectNumber);
  if (compression_.Enabled) body += "/Filter /FlateDecode"sv;
  body += "\r\n"sv;
  WriteObject(body, d.contentObjectNumber, false);

  // Ends the page's outer q from BeginPage.
  d.pageContent += "\r\nQ\r\n"sv;
  w.Write("stream\r\n");
  d.scratch.clear();
  const std::size_t count =
      CompressStream(d.pageContent, d.scratch, compression_.Level, compression_.Enabled);
  // The compressed bytes are encrypted with the content object's number, generation 0.
  EncryptStreamData(d.scratch, 0, d.contentObjectNumber);
  w.Write(d.scratch);
  w.Write("\r\nendstream\r\nendobj\r\n");
  WriteObject(IntToStr(static_cast<long long>(count)), d.lengthObjectNumber, true);

  if (!d.deferredObjects.empty()) {
    // Objects deferred during the page are written after the length object. Their offsets are
    // shifted by the file size at that point.
    const std::uint64_t base = w.Size();
    for (const auto& [offset, number] : d.deferredOffsets) RecordObjectOffset(base + offset, number);
    w.Write(d.deferredObjects);
  }
  d.deferredObjects.clear();
  d.deferredOffsets.clear();
}

// Objects 1 and 3 are fixed here and must match kCatalogObject and kInfoObject; /Size is the
// writer's counter plus one.
void TgtCustomPDFEngine::BuildTrailer(std::string& text) {
  text = "/Root 1 0 R/Info 3 0 R/Size " + IntToStr(doc_->writer->ObjectCounter() + 1);
}

void TgtCustomPDFEngine::EndDocument() {
  // Nothing to finish without an open document.
  if (!doc_) return;
  DocumentState& d = *doc_;

  // A page filter can leave every page out; the file still needs its catalog.
  if (!d.catalogWritten) WriteCatalog();

  // Page tree.
  std::string kids;
  int count = 0;
  // Only pages with a slot become kids, in page-number order.
  for (const auto& info : d.pageInfos) {
    if (!info) continue;
    if (count) kids += ' ';
    kids += ObjectReference(info->ObjNum);
    ++count;
  }
  WriteObject("/Type/Pages/Count " + IntToStr(count) + "/Kids [" + kids + "]\r\n", kPageTreeObject, true);

  // Shared resources.
  std::string res;
  // The names here must match the font names page content uses: /F plus the simple font's index,
  // or the composite font's ResourceName().
  if (!d.fonts.empty() || !d.compositeFonts.empty()) {
    res += "/Font <<"sv;
    for (std::size_t i = 0; i < d.fonts.size(); ++i)
      res +=
          "/F" + IntToStr(static_cast<long long>(i)) + " " + ObjectReference(d.fonts[i]->Info.ObjNum) + " ";
    for (const auto& composite : d.compositeFonts)
      res += "/" + composite->ResourceName() + " " + ObjectReference(composite->ObjNum()) + " ";
    res += ">>\r\n"sv;
  }
  res += "/ProcSet 4 0 R"sv;
  if (!d.imageObjects.empty()) {
    res += "/XObject <<"sv;
    // Image slot i is named /Img(i + 1), matching DrawImageObject.
    for (std::size_t i = 0; i < d.imageObjects.size(); ++i)
      res += " /Img" + IntToStr(static_cast<long long>(i + 1)) + " " + ObjectReference(d.imageObjects[i]);
    res += " >>"sv;
  }
  res += "\r\n"sv;
  WriteObject(res, kResourcesObject, true);

  // Procedure set.
  std::string procSet = "[/PDF";
  // The procedure set lists text and colour images only when such items are rendered.
  if (ItemsToRender().Contains(irText)) procSet += " /Text"sv;
  if (ItemsToRender().Contains(irImage)) procSet += " /ImageC"sv;
  procSet += "]"sv;
  WriteObject(procSet, kProcSetObject, true);

  // Fonts, in the order of first use.
  FontWriteOptions options;
  // The same options apply to every simple font; composite fonts use only the compression flag.
  options.encoding = fontEncoding_;
  options.embed = PDFPreferences().EmbedTrueTypeFonts();
  options.excludeList = &fontEmbedExcludeList_;
  options.compress = compression_.Enabled;
  for (std::size_t i = 0; i < d.fonts.size(); ++i)
    WriteFontObjects(*d.writer, *d.fonts[i], static_cast<int>(i), options);
  for (const auto& composite : d.compositeFonts) composite->Write(*d.writer, compression_.Enabled);

  WriteEncryptionDictionary();

  // Information dictionary.
  auto present = [](const std::u16string& s) { return !Trimmed(s).empty(); };
  const TgtDocInfo& info = DocInfo();
  std::string encDate, encProducer;
  // Creation date and producer are encrypted under the information object's number and written in
  // hexadecimal. The same date serves as ModDate.
  EncryptStringData(d.creationDate, kInfoObject, 0, encDate);
  EncryptStringData(kProducer, kInfoObject, 0, encProducer);
  std::string body;
  if (present(info.Author)) body += "/Author <" + UnicodeHexString(info.Author) + ">";
  body += "/CreationDate <" + HexEncode(encDate) + ">";
  body += "/ModDate <" + HexEncode(encDate) + ">";
  if (present(info.Keywords)) body += "/Keywords <" + UnicodeHexString(info.Keywords) + ">";
  if (present(info.Creator)) body += "/Creator <" + UnicodeHexString(info.Creator) + ">";
  body += "/Producer <" + HexEncode(encProducer) + ">";
  if (present(info.Title)) body += "/Title <" + UnicodeHexString(info.Title) + ">";
  if (present(info.Subject)) body += "/Subject <" + UnicodeHexString(info.Subject) + ">";
  body += "\r\n"sv;
  WriteObject(body, kInfoObject, true);

  std::string trailer;
  BuildTrailer(trailer);
  // Objects that the writer reports as unwritten are kept in unwrittenObjects_ after the document
  // is released.
  unwrittenObjects_ = d.writer->WriteXrefAndTrailer(trailer);

  // Release the document; closing the file flushes it.
  std::unique_ptr<DocumentState> done = std::move(doc_);
  // doc_ is cleared first, so a throw from the flush below still leaves no open document.
  done->writer.reset();
  if (done->file) {
    done->file->flush();
    // Only an owned file is checked after flushing; a write failure becomes an exception.
    if (!*done->file) throw std::ios_base::failure("PDF output could not be written");
  }
}

// ---- Fonts --------------------------------------------------------------------------------

const FaceMetrics& TgtCustomPDFEngine::Face(const TFont& font) {
  // One measurement per name, charset, bold and italic, kept by the engine across documents; size
  // is not part of the key.
  FaceKey key{font.Name, font.Charset, font.Style.Bold, font.Style.Italic};
  auto it = faces_.find(key);
  if (it == faces_.end()) it = faces_.emplace(key, MeasureFace(font, PixelsPerInch())).first;
  return it->second;
}

int TgtCustomPDFEngine::FindOrAddFont(const TFont& font) {
  auto& fonts = doc_->fonts;
  // The newest fonts are searched first. Size and colour do not make a new font, so every size of
  // a face shares one /F name.
  for (std::size_t i = fonts.size(); i-- > 0;) {
    const TFont& f = fonts[i]->Font;
    if (f.Name == font.Name && f.Charset == font.Charset && f.Style.Bold == font.Style.Bold &&
        f.Style.Italic == font.Style.Italic)
      return static_cast<int>(i);
  }
  // Whether to subset, and the object number, are fixed at first use.
  const bool subset = PDFPreferences().EmbedTrueTypeFonts() == etfSubset;
  fonts.push_back(
      std::make_unique<TgtPDFFont>(font, subset, NextObjectNumber(), Face(font), PixelsPerInch()));
  return static_cast<int>(fonts.size() - 1);
}

// ---- Text ---------------------------------------------------------------------------------

void TgtCustomPDFEngine::RenderTextItem(TgtTextItem& item) {
  // An item without lines gets one empty line, so front() below always exists. Only the first line
  // is drawn.
  if (item.Lines.empty()) item.Lines.emplace_back();
  // Variables are filled in for the drawing only; the item keeps its text. A line without
  // any (nearly every line) is drawn from where it stands, without a copy.
  const std::u16string& line = item.Lines.front();
  std::u16string substituted;
  // Substitution runs only when "<%" occurs. unchanged tells the link code below whether the drawn
  // text is still the text the paragraph scanned.
  const bool hasVariables = line.find(u"<%") != std::u16string::npos;
  if (hasVariables) substituted = SubstituteVariables(line, true);
  const bool unchanged = !hasVariables || substituted == line;

  std::u16string_view text = hasVariables ? std::u16string_view(substituted) : std::u16string_view(line);
  // A trailing CR LF is not drawn.
  if (text.ends_with(u"\r\n")) text.remove_suffix(2);
  // Tabs and other control characters are drawn as the blanks they were measured as, so a
  // viewer cannot give them a width of its own.
  std::u16string blanked;
  if (HasBlankedControls(text)) {
    blanked = BlankControls(text);
    text = blanked;
  }

  // The simple font is looked up even for mixed text, because its bytes and widths serve the
  // Windows-1252 part.
  const int fontIndex = FindOrAddFont(item.Font);
  const TgtPDFFont& pdfFont = DocumentFont(fontIndex);
  bool mixed = false;  // characters outside Windows-1252: composite fonts show them
  // mixed is set when a character has no Windows-1252 byte. Such a line is drawn by
  // AppendMixedText, and ansi then only feeds the spacing here.
  const std::string ansi = codec::encodeCp1252(text, &mixed);
  const TSize measured = MeasureText(text, item.Font);
  const double P = PixelsPerInch();
  const double w = measured.cx * pointsPerPixel_;
  const double h = measured.cy * pointsPerPixel_;
  const int fontSize = item.Font.Size;

  // Character spacing that makes the text span the width the engine measured.
  long long sum = 0;
  // Character spacing example: a measured 200 pixels at 96 per inch is 150 points. Font widths
  // summing to 14500 at size 10 give 145 points, so the 5-point gap spread over 10 bytes gives tc
  // = 0.5.
  for (unsigned char c : ansi) sum += pdfFont.Info.Width(c);
  const double pdfWidth = static_cast<double>(sum) * fontSize / 1000.0;
  const double diff = measured.cx / P * 72.0 - pdfWidth;
  // An empty byte string, or an exact width match, gets no extra spacing.
  const double tc = (diff != 0 && !ansi.empty()) ? diff / static_cast<double>(ansi.size()) : 0.0;

  // Geometry: the item's point is the top-left corner of the text cell.
  const double x0 = ToPointsX(item.X);
  const double top = ToPointsY(item.Y);
  // d is how far the baseline lies below the top of the cell: the font size less the underscore
  // size.
  const double d = fontSize - pdfFont.Info.UnderscoreSize;
  const int angle = item.Rotation;
  const double a = angle * std::numbers::pi / 180.0;
  // Nearly every line is upright: its sine and cosine are exactly 0 and 1 without asking libm.
  const double sinA = angle == 0 ? 0.0 : std::sin(a), cosA = angle == 0 ? 1.0 : std::cos(a);
  // The start point moves d along the text's down direction, which is (sin a, −cos a) in PDF
  // space. At 90 degrees it moves d to the right.
  const double tx = x0 + d * sinA, ty = top - d * cosA;

  std::string& c = doc_->pageContent;
  c += "\r\n"sv;
  // The cell's w by h background is filled in its own q/Q before the text. Its corners are turned
  // with the same angle as the baseline.
  if (item.Brush.Style == bsSolid) {
    // Path: bottom-left, bottom-right, top-right, top-left.
    const double pts[4][2] = {{x0 + h * sinA, top - h * cosA},
                              {x0 + w * cosA + h * sinA, top + w * sinA - h * cosA},
                              {x0 + w * cosA, top + w * sinA},
                              {x0, top}};
    c += "\r\nq\r\n"sv;
    AppendRGBToPDF(c, ColorToRGB(item.Brush.Color));
    c += " rg "sv;
    for (int i = 0; i < 4; ++i) {
      Num(c, pts[i][0]);
      c += ' ';
      Num(c, pts[i][1]);
      c += i == 0 ? " m " : " l ";
    }
    c += " f\r\nQ"sv;
  }
  c += "\r\n"sv;

  // This q keeps the clip to this item; the matching Q follows the text.
  c += "\r\n q "sv;
  if (item.Clipped) {
    // The clip is the rectangle from its bottom-left point with width and height in points. W n
    // sets the clip without painting anything.
    const TgtRect& r = item.ClipRect;
    AppendPoint(c, r.Left, r.Bottom);
    c += ' ';
    Num(c, (r.Right - r.Left) * pointsPerPixel_);
    c += ' ';
    Num(c, (r.Bottom - r.Top) * pointsPerPixel_);
    c += " re W n\r\n"sv;
  }
  // Only 0 and 360 count as upright; any other angle, 720 included, is written with a Tm matrix.
  const bool rotated = !(angle == 0 || angle == 360);
  if (mixed) {
    AppendMixedText(c, item, text, fontIndex, tx, ty, cosA, sinA, rotated);
  } else {
    AppendTextObject(c, item, ColorToRGB(item.Font.Color), 'F', fontIndex, tc, tx, ty, cosA, sinA, rotated,
                     ansi, false);
  }
  c += " Q "sv;

  // Mixed lines register their Windows-1252 bytes per segment inside AppendMixedText instead.
  if (!mixed) RegisterSubsetChars(fontIndex, item.Font, ansi);

  // Underline and strike-out, with the metrics of the item's own size.
  if (item.Font.Style.Underline || item.Font.Style.StrikeOut) {
    // A throwaway font at this item's size, with object number 0 and no subsetting, used only for
    // its underline and strike-out metrics. It is never added to the document.
    const TgtPDFFont own(item.Font, false, 0, Face(item.Font), PixelsPerInch());
    auto decoration = [&](int thickness, int position) {
      const double u = d - position;  // below the top: top - (baseline + position)
      // Each decoration starts u below the top, along the same down direction as the baseline, and
      // runs w points along the text.
      const double lx = x0 + u * sinA, ly = top - u * cosA;
      c += "\r\nq\r\n"sv;
      AppendRGBToPDF(c, ColorToRGB(item.Font.Color));
      c += " RG "sv;
      Num(c, thickness);
      c += " w "sv;
      Num(c, lx);
      c += ' ';
      Num(c, ly);
      c += " m "sv;
      Num(c, lx + w * cosA);
      c += ' ';
      Num(c, ly + w * sinA);
      c += " l S\r\nQ"sv;
    };
    if (item.Font.Style.Underline) decoration(own.Info.UnderscoreSize, own.Info.UnderscorePosition);
    if (item.Font.Style.StrikeOut) decoration(own.Info.StrikeoutSize, own.Info.StrikeoutPosition);
  }
  c += "\r\n"sv;

  // Annotation rectangles are axis-aligned, so only angles that are multiples of 360 get links.
  // Wrapped-address pieces from RenderParagraphItem apply only while the text is unchanged. Lines
  // of a paragraph known to hold no link skip the scan.
  if (PlainSheetPreferences().ActiveHyperLinks() && angle % 360 == 0) {
    // Pieces of a wrapped address hold for the text as the paragraph gave it; a text that
    // changed on the way (a page variable) is scanned on its own.
    if (lineLinks_ && unchanged)
      WriteLinkPieces(text, *lineLinks_, item.Font, x0, top, h);
    else if (!(linkFreeParagraph_ && unchanged))
      WriteLinkAnnotations(text, item.Font, x0, top, h);
  }
}

void TgtCustomPDFEngine::RegisterSubsetChars(int fontIndex, const TFont& font, std::string_view ansi) {
  TgtPDFFont& pdfFont = *doc_->fonts[static_cast<std::size_t>(fontIndex)];
  // Bytes are recorded for subsetting only under subset embedding, for fonts whose Info.Kind is 0,
  // and for names not on the exclusion list.
  if (PDFPreferences().EmbedTrueTypeFonts() == etfSubset && pdfFont.Info.Kind == 0 &&
      !IsExcludedFromEmbedding(font.Name, fontEmbedExcludeList_))
    pdfFont.RegisterUsedChars(ansi);
}

// Picks the fallback face for this font and character, else the item's own face. With neither, the
// result is null and the character is not drawn. There is one composite font per file path and
// face index, numbered C0, C1… in order of first use, with its object number reserved at that
// point.
TgtPDFCompositeFont* TgtCustomPDFEngine::CompositeFontFor(const TFont& font, char32_t cp) {
  const TFontFileMatch* file = fallback_.FallbackFor(font, cp);
  if (!file) {
    // The own face draws it (or stands in with its missing-glyph box).
    const FaceMetrics& own = Face(font);
    if (!own.found) return nullptr;
    file = &own.file;
  }
  auto& fonts = doc_->compositeFonts;
  for (const auto& f : fonts)
    if (f->File().Path == file->Path && f->File().FaceIndex == file->FaceIndex) return f.get();
  fonts.push_back(
      std::make_unique<TgtPDFCompositeFont>(*file, NextObjectNumber(), static_cast<int>(fonts.size())));
  return fonts.back().get();
}

void TgtCustomPDFEngine::AppendMixedText(std::string& c, const TgtTextItem& item, std::u16string_view text,
                                         int fontIndex, double tx, double ty, double cosA, double sinA,
                                         bool rotated) {
  const TgtPDFFont& simple = DocumentFont(fontIndex);
  const std::uint32_t rgb = ColorToRGB(item.Font.Color);
  const double fontSize = item.Font.Size;

  // The characters with their advances as the engine measures them, in logical order.
  struct Glyph {
    char32_t cp;
    double advance;                  // points
    TgtPDFCompositeFont* composite;  // nullptr: the simple font (or nothing to draw with)
    bool inCodePage;
    double x = 0;  // left edge on the line, points
  };
  std::vector<Glyph> glyphs;
  // Decodes UTF-16 into code points. Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600. A lone surrogate stays a code of its own.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    char32_t cp = text[i++];
    if (cp >= 0xD800 && cp < 0xDC00 && i < text.size() && text[i] >= 0xDC00 && text[i] < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i++] - 0xDC00);
    // AlwaysOwnFace decides which characters stay with the simple font; every other character asks
    // for a composite font, which may be null.
    const bool inCodePage = AlwaysOwnFace(cp);
    // Each character is measured alone, in points, and that advance alone sets its place on the
    // line.
    const double advance =
        MeasureText(std::u16string_view(text).substr(at, i - at), item.Font).cx * pointsPerPixel_;
    glyphs.push_back({cp, advance, inCodePage ? nullptr : CompositeFontFor(item.Font, cp), inCodePage});
  }
  // Left edges in logical order, starting from 0 at the beginning of the text.
  double x = 0;
  for (Glyph& g : glyphs) {
    g.x = x;
    x += g.advance;
  }
  // Right-to-left runs are placed from right to left (digit groups inside them keep their
  // order); the content keeps the logical order, so extraction gives back the typed text.
  const std::vector<TRightToLeftRun> runs =
      RightToLeftRuns(glyphs.size(), [&](std::size_t k) { return glyphs[k].cp; });
  // Each run is refilled from its right edge leftward, unit by unit in logical order. Example:
  // units of widths 5 and 7 starting at x = 10 have right = 22, so the first unit sits at 17–22
  // and the second at 10–17.
  for (const TRightToLeftRun& run : runs) {
    double right = glyphs[run.begin].x;
    for (std::size_t k = run.begin; k < run.end; ++k) right += glyphs[k].advance;
    for (const auto& [first, last] : run.units) {
      double width = 0;
      for (std::size_t k = first; k < last; ++k) width += glyphs[k].advance;
      right -= width;
      double left = right;
      for (std::size_t k = first; k < last; ++k) {
        glyphs[k].x = left;
        left += glyphs[k].advance;
      }
    }
  }
  // Marks the edges of every right-to-left unit, so that no segment spans two units whose order
  // was reversed.
  std::vector<bool> unitStart(glyphs.size() + 1, false);
  for (const TRightToLeftRun& run : runs) {
    for (const auto& unit : run.units) {
      unitStart[unit.first] = true;
      unitStart[unit.second] = true;
    }
  }

  // Segments: consecutive glyphs of one font, placed one after the other.
  bool first = true;
  for (std::size_t i = 0; i < glyphs.size();) {
    const Glyph& head = glyphs[i];
    std::size_t end = i + 1;
    // A segment grows while the next glyph is not a unit edge, uses the same font, and starts
    // exactly where the previous glyph ends.
    while (end < glyphs.size() && !unitStart[end] && glyphs[end].inCodePage == head.inCodePage &&
           glyphs[end].composite == head.composite &&
           std::abs(glyphs[end].x - (glyphs[end - 1].x + glyphs[end - 1].advance)) < 1e-9)
      ++end;
    std::string shown;
    long long widthSum = 0;
    double measured = 0;
    for (std::size_t k = i; k < end; ++k) {
      measured += glyphs[k].advance;
      if (head.inCodePage) {
        // Code-page glyphs are written as their Windows-1252 byte and use the simple font's width
        // for that byte.
        const auto byte = *codec::unicodeToCp1252(glyphs[k].cp);
        shown += static_cast<char>(byte);
        widthSum += simple.Info.Width(byte);
      } else if (head.composite) {
        // AppendCode appends the hexadecimal code and returns the glyph's width in thousandths of
        // the font size.
        widthSum += head.composite->AppendCode(shown, glyphs[k].cp);
      }
    }
    const int codes = static_cast<int>(end - i);
    const double offset = head.x;
    i = end;
    if (head.inCodePage) RegisterSubsetChars(fontIndex, item.Font, shown);
    // Glyphs without any face are not drawn, but their advance was already counted, so the glyphs
    // after them keep their places.
    if (!head.inCodePage && !head.composite) continue;  // no installed face at all

    // Spaced so that the segment spans the width the engine measured for it.
    const double pdfWidth = static_cast<double>(widthSum) * fontSize / 1000.0;
    // Example: a segment measured at 20 points whose widths sum to 3000 at size 6 is 18 points
    // wide. Over 3 codes that gives a spacing of about 0.667.
    const double tc = codes > 0 ? (measured - pdfWidth) / codes : 0.0;
    if (!first) c += "\r\n"sv;
    first = false;
    // The segment starts offset points along the baseline direction from the line's start; the
    // text object uses 'F' for the simple font and 'C' for composite ones.
    AppendTextObject(c, item, rgb, head.inCodePage ? 'F' : 'C',
                     head.inCodePage ? fontIndex : head.composite->Index(), tc, tx + offset * cosA,
                     ty + offset * sinA, cosA, sinA, rotated, shown, !head.inCodePage);
  }
}

void TgtCustomPDFEngine::WriteLinkAnnotations(std::u16string_view text, const TFont& font, double x0,
                                              double top, double h) {
  if (!MayHoldLink(text)) return;  // nearly every line: no copy, no search
  std::u16string rest(text);
  double left = x0;
  for (;;) {
    int p = 0;
    const std::u16string link = FindNextLink(rest, p);
    if (link.empty() || p < 1) break;
    const int n = NextObjectNumber();
    // left is measured from the end of the previous link, because rest has already been cut there.
    left += MeasureText(std::u16string_view(rest).substr(0, static_cast<std::size_t>(p - 1)), font).cx *
            pointsPerPixel_;
    // The rectangle spans the trimmed link's width, so surrounding blanks are not clickable.
    const double right = left + MeasureText(Trimmed(link), font).cx * pointsPerPixel_;
    WriteLinkAnnotation(link, left, right, top, h, n);

    left = right;
    // Cuts rest just past the link; a link that reaches the end of rest ends the scan.
    const std::size_t next = static_cast<std::size_t>(p - 1) + link.size();
    if (next >= rest.size()) break;
    rest.erase(0, next);
  }
}

// A line that holds pieces of addresses wrapped over several lines: each piece gets its own
// annotation going to the whole address; links wholly inside the rest of the line are found
// as on any other line.
void TgtCustomPDFEngine::WriteLinkPieces(std::u16string_view text, const std::vector<LinkPiece>& pieces,
                                         const TFont& font, double x0, double top, double h) {
  std::vector<LinkPiece> all = pieces;
  std::size_t from = 0, to = text.size();
  for (const LinkPiece& piece : pieces) {
    // A piece at the start of the line pushes from past it, and a piece reaching the end pulls to
    // back to its start. Only the middle between them is searched for links of the line's own.
    if (piece.Start == 0) from = std::max(from, piece.Length);
    if (piece.Start + piece.Length >= text.size()) to = std::min(to, piece.Start);
  }
  if (from < to) {
    const std::u16string middle(text.substr(from, to - from));
    int p = 0;
    for (;;) {
      const std::u16string link = FindNextLink(middle, p);
      if (link.empty() || p < 1) break;
      // Links found in the middle are stored with offsets in the full line and lead to their own
      // text.
      all.push_back({from + static_cast<std::size_t>(p - 1), link.size(), link});
      p += static_cast<int>(link.size());
    }
  }
  // Annotations are written in order along the line.
  std::sort(all.begin(), all.end(), [](const LinkPiece& a, const LinkPiece& b) { return a.Start < b.Start; });
  for (const LinkPiece& piece : all) {
    const int n = NextObjectNumber();
    const std::u16string_view shown = std::u16string_view(text).substr(piece.Start, piece.Length);
    // A piece's left edge is the width of the line text before it; its right edge adds the trimmed
    // width of the piece.
    const double left =
        x0 + MeasureText(std::u16string_view(text).substr(0, piece.Start), font).cx * pointsPerPixel_;
    const double right = left + MeasureText(Trimmed(shown), font).cx * pointsPerPixel_;
    WriteLinkAnnotation(piece.Target, left, right, top, h, n);
  }
}

void TgtCustomPDFEngine::WriteLinkAnnotation(const std::u16string& link, double left, double right,
                                             double top, double h, int n) {
  // Each reference is added with a leading blank; BuildPageDictionary trims the outer blanks.
  doc_->pageAnnotations += " " + ObjectReference(n);
  std::string action;
  const std::string target = codec::encodeCp1252(Trimmed(link));
  // A link with "@" becomes a mailto URI, encrypted under the annotation's object number.
  if (link.find(u'@') != std::u16string::npos) {
    std::string enc;
    EncryptStringData("mailto:" + target, n, 0, enc);
    action = "/S/URI /URI<" + HexEncode(enc) + ">\r\n";
  } else if (link.find(u":\\") != std::u16string::npos) {
    // A Windows path becomes a launch action. Example: "C:\dir\f.txt" becomes "C/dir/f.txt", then
    // "/C/dir/f.txt"; a path holding ".." gets no leading slash.
    std::string path = codec::encodeCp1252(link);
    const std::size_t colon = path.find(":\\");
    path.replace(colon, 2, "/");
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.find('/') != std::string::npos && path.find("..") == std::string::npos) path.insert(0, "/");
    // Escaped, so that a path holding "(", ")" or "\" cannot break the string.
    action = "/Type /Action/S /Launch/F (" + EscapePDFString(path) + ") /NewWindow true";
  } else {
    std::string enc;
    EncryptStringData(target, n, 0, enc);
    action = "/S/URI /URI<" + HexEncode(enc) + ">\r\n";
  }
  // The rectangle runs from top down to top − h, over the measured left and right.
  std::string body = "/Type/Annot/Border []/H/I/Subtype/Link/F 0/C [11 00 01]/Rect [";
  Num(body, left);
  body += ' ';
  Num(body, top);
  body += ' ';
  Num(body, right);
  body += ' ';
  Num(body, top - h);
  body += "]\r\n/A\r\n<<\r\n" + action + ">>";
  WriteObject(body, n, true);
}

// Paragraphs: an address too long for its line is cut over several lines. Each line piece of
// it is linked to the whole address; a paragraph without such an address is drawn line by line
// as the engine places it.
void TgtCustomPDFEngine::RenderParagraphItem(TgtParagraphItem& item) {
  // Without active links, or with a single line, the paragraph is drawn by the base engine
  // unchanged.
  if (!PlainSheetPreferences().ActiveHyperLinks() || item.Lines.size() < 2) {
    TgtCustomPlainsheetEngine::RenderParagraphItem(item);
    return;
  }
  if (!LinesMayHoldLink(item.Lines)) {
    // linkFreeParagraph_ tells RenderTextItem to skip link scans for these lines. The guard clears
    // it again even when rendering throws.
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{linkFreeParagraph_};
    linkFreeParagraph_ = true;
    TgtCustomPlainsheetEngine::RenderParagraphItem(item);
    return;
  }
  // The lines as the writer draws them (controls as blanks), joined as they were written.
  std::u16string joined;
  std::vector<std::size_t> lineStart, textStart, textEnd;
  // Lines are blanked as RenderTextItem draws them. textStart and textEnd mark each line's trimmed
  // text inside joined.
  for (const std::u16string& raw : item.Lines) {
    const std::u16string line = BlankControls(raw);
    const std::u16string trimmed = Trimmed(line);
    std::size_t lead = 0;
    while (lead < line.size() && line[lead] <= u' ') ++lead;
    lineStart.push_back(joined.size());
    textStart.push_back(joined.size() + lead);
    textEnd.push_back(joined.size() + lead + trimmed.size());
    joined += line;
  }
  // Finds the line that holds a position in joined: the last line starting at or before it.
  auto lineOf = [&](std::size_t at) {
    return static_cast<std::size_t>(std::upper_bound(lineStart.begin(), lineStart.end(), at) -
                                    lineStart.begin()) -
           1;
  };
  std::vector<std::vector<LinkPiece>> pieces(item.Lines.size());
  bool wrapped = false;
  int p = 0;
  for (;;) {
    const std::u16string link = FindNextLink(joined, p);
    if (link.empty() || p < 1) break;
    const std::size_t start = static_cast<std::size_t>(p - 1), end = start + link.size();
    const std::size_t first = lineOf(start), last = lineOf(end - 1);
    if (first != last) {
      wrapped = true;
      for (std::size_t i = first; i <= last; ++i) {
        const std::size_t a = std::max(start, textStart[i]), b = std::min(end, textEnd[i]);
        if (a < b) pieces[i].push_back({a - textStart[i], b - a, link});
      }
    }
    p += static_cast<int>(link.size());
  }
  std::vector<TgtPlacedLine> placed;
  // Line positions are needed only when some address wraps; if their count differs from the lines,
  // the base engine draws the paragraph.
  if (wrapped) placed = PlaceParagraphLines(item);
  if (!wrapped || placed.size() != item.Lines.size()) {
    // Justified lines are placed word by word; their pieces keep the links of the line alone.
    TgtCustomPlainsheetEngine::RenderParagraphItem(item);
    return;
  }
  // Each placed line is drawn as a one-line text item with the paragraph's font, brush and
  // effects, unrotated and unclipped.
  TgtTextItem scratch;
  scratch.Font = item.Font;
  scratch.Brush = item.Brush;
  scratch.TextEffects = item.TextEffects;
  // The guard clears lineLinks_ on every exit, so no later text item sees these pieces.
  struct Clear {
    const std::vector<LinkPiece>*& pieces;
    ~Clear() { pieces = nullptr; }
  } clear{lineLinks_};
  for (std::size_t i = 0; i < placed.size(); ++i) {
    scratch.X = placed[i].X;
    scratch.Y = placed[i].Y;
    scratch.Lines.assign(1, std::move(placed[i].Text));
    lineLinks_ = pieces[i].empty() ? nullptr : &pieces[i];
    RenderTextItem(scratch);
  }
}

// ---- Images ---------------------------------------------------------------------------------

// An image object is written at its first use, straight into the file like a link annotation;
// every later use of the same list image draws the same object.
int TgtCustomPDFEngine::WriteImageObject(const TPdfImage& image) {
  // The image object is written straight to the file. Its /Length is the unencrypted data size,
  // and it returns the 0-based slot.
  const int n = NextObjectNumber();
  WriteObject(image.Dictionary + "/Length " + IntToStr(static_cast<long long>(image.Data.size())) + "\r\n", n,
              false);
  std::string data = image.Data;
  EncryptStreamData(data, 0, n);
  PdfObjectWriter& w = *doc_->writer;
  w.Write("stream\r\n");
  w.Write(data);
  w.Write("\r\nendstream\r\nendobj\r\n");
  doc_->imageObjects.push_back(n);
  return static_cast<int>(doc_->imageObjects.size() - 1);
}

// Maps the image's unit square onto the rectangle: width and height in points, then the move to
// its bottom-left point.
void TgtCustomPDFEngine::DrawImageObject(int slot, const TgtRect& rect) {
  std::string& c = doc_->pageContent;
  c += "\r\nq\r\n"sv;
  Num(c, (rect.Right - rect.Left) * pointsPerPixel_);
  c += " 0 0 "sv;
  Num(c, (rect.Bottom - rect.Top) * pointsPerPixel_);
  c += ' ';
  AppendPoint(c, rect.Left, rect.Bottom);
  c += " cm /Img" + IntToStr(slot + 1) + " Do\r\nQ";
}

void TgtCustomPDFEngine::RenderImageItem(TgtImageItem& item) {
  const TGraphic* graphic = Image(item.ImageIndex);
  if (!graphic) return;
  // A list image is converted once. -1 marks one that failed, which is then skipped without a
  // second message, and empty graphics are skipped silently.
  auto [it, first] = doc_->listImageSlots.try_emplace(item.ImageIndex, -1);
  if (first) {
    const auto image = PdfImageOf(*graphic);
    if (image) {
      it->second = WriteImageObject(*image);
    } else if (!graphic->Empty()) {
      ShowMessage(kUnsupportedImage);  // icons and metafiles: said once, not dropped silently
    }
  }
  if (it->second >= 0) DrawImageObject(it->second, item.Rect);
}

void TgtCustomPDFEngine::RenderImageStreamItem(TgtImageStream& item) {
  // Stream images are written anew on each use.
  const auto image = PdfImageOfFile(item.Data, item.Format);
  if (!image) {
    ShowMessage(kUnsupportedImage);
    return;
  }
  DrawImageObject(WriteImageObject(*image), item.Rect);
}

// ---- Lines and shapes ---------------------------------------------------------------------

void TgtCustomPDFEngine::RenderLine(const TPen& pen, double x1, double y1, double x2, double y2) {
  // A clear pen draws nothing. Other pens set their dash, width and colour inside their own q/Q.
  if (pen.Style == psClear) return;
  std::string& c = doc_->pageContent;
  c += "\r\nq\r\n"sv;
  const char* dash = DashPattern(pen.Style);
  if (*dash) {
    c += dash;
    c += " d "sv;
  }
  Num(c, pen.Width * pointsPerPixel_);
  c += " w "sv;
  AppendRGBToPDF(c, ColorToRGB(pen.Color));
  c += " RG "sv;
  AppendPoint(c, x1, y1);
  c += " m "sv;
  AppendPoint(c, x2, y2);
  c += " l S\r\nQ"sv;
}

// One frame for every shape: a fill part for a solid brush, a stroke part for a visible pen.
// Hatched brushes need tiling patterns, which are not written; their fill is left out.
void TgtCustomPDFEngine::AppendShape(const std::string& path, bool closed, const TPen* pen,
                                     const TBrush* brush) {
  // The fill and the stroke each repeat the path. Without a solid brush only the stroke is drawn;
  // without a visible pen only the fill, inside one q/Q.
  std::string& c = doc_->pageContent;
  c += "\r\nq\r\n"sv;
  if (SolidBrush(brush)) {
    AppendRGBToPDF(c, ColorToRGB(brush->Color));
    c += " rg "sv;
    c += path;
    c += " f "sv;
  }
  if (VisiblePen(pen)) {
    const char* dash = DashPattern(pen->Style);
    if (*dash) {
      c += dash;
      c += " d "sv;
    }
    Num(c, pen->Width * pointsPerPixel_);
    c += " w "sv;
    AppendRGBToPDF(c, ColorToRGB(pen->Color));
    c += " RG "sv;
    c += path;
    // s closes the path back to its start before stroking; S leaves it open.
    c += closed ? " s" : " S";
  }
  c += "\r\nQ"sv;
}

namespace {

// Cubic Bézier control points of an elliptical arc, in pixel coordinates (y down), from visual
// angle t1 to t2 (counter-clockwise on the page), in pieces of at most 90 degrees.
struct EllipseGeometry {
  double cx, cy, rx, ry;
  // y subtracts the sine because pixel y grows downward, so t turns counter-clockwise on the page.
  double X(double t) const { return cx + rx * std::cos(t); }
  double Y(double t) const { return cy - ry * std::sin(t); }
};

}  // namespace

std::string TgtCustomPDFEngine::EllipsePath(double x1, double y1, double x2, double y2) const {
  // The ellipse comes from two bounding-box corners in any order; the radii are half the absolute
  // sides.
  const EllipseGeometry e{(x1 + x2) / 2, (y1 + y2) / 2, std::abs(x2 - x1) / 2, std::abs(y2 - y1) / 2};
  std::string s;
  AppendPoint(s, e.X(0), e.Y(0));
  s += " m"sv;
  // k (about 0.5523) sets the control points of the standard four-curve approximation of a quarter
  // ellipse.
  const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8);
  for (int q = 0; q < 4; ++q) {
    const double t1 = q * std::numbers::pi / 2, t2 = (q + 1) * std::numbers::pi / 2;
    const double c1x = e.X(t1) - k * e.rx * std::sin(t1), c1y = e.Y(t1) - k * e.ry * std::cos(t1);
    const double c2x = e.X(t2) + k * e.rx * std::sin(t2), c2y = e.Y(t2) + k * e.ry * std::cos(t2);
    s += ' ';
    AppendPoint(s, c1x, c1y);
    s += ' ';
    AppendPoint(s, c2x, c2y);
    s += ' ';
    AppendPoint(s, e.X(t2), e.Y(t2));
    s += " c"sv;
  }
  return s;
}

std::string TgtCustomPDFEngine::ArcPath(double x1, double y1, double x2, double y2, double x3, double y3,
                                        double x4, double y4, bool moveTo, double* startX,
                                        double* startY) const {
  const EllipseGeometry e{(x1 + x2) / 2, (y1 + y2) / 2, std::abs(x2 - x1) / 2, std::abs(y2 - y1) / 2};
  // Angles of the radial points, measured on the page (y up), in the ellipse's own scale.
  auto angleOf = [&](double x, double y) {
    // Points are scaled by the radii, so angles follow the ellipse; a zero radius gives 0 on that
    // axis.
    const double dx = e.rx > 0 ? (x - e.cx) / e.rx : 0, dy = e.ry > 0 ? (e.cy - y) / e.ry : 0;
    return std::atan2(dy, dx);
  };
  const double t1 = angleOf(x3, y3);
  double sweep = angleOf(x4, y4) - t1;
  while (sweep <= 0) sweep += 2 * std::numbers::pi;  // counter-clockwise, a full turn when equal
  // Pieces of at most 90 degrees. Example: a sweep of pi gives 2; exactly pi/2 gives 1, thanks to
  // the small tolerance. Equal start and end angles draw a full turn in 4 pieces.
  const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / pieces;
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  std::string s;
  // Callers may receive the arc's start point in pixels; both pointers may be null.
  if (startX) *startX = e.X(t1);
  if (startY) *startY = e.Y(t1);
  AppendPoint(s, e.X(t1), e.Y(t1));
  // With moveTo false the arc is joined by a line, as RenderPie does after moving to the centre.
  s += moveTo ? " m" : " l";
  for (int i = 0; i < pieces; ++i) {
    const double a = t1 + i * step, b = a + step;
    s += ' ';
    AppendPoint(s, e.X(a) - k * e.rx * std::sin(a), e.Y(a) - k * e.ry * std::cos(a));
    s += ' ';
    AppendPoint(s, e.X(b) + k * e.rx * std::sin(b), e.Y(b) + k * e.ry * std::cos(b));
    s += ' ';
    AppendPoint(s, e.X(b), e.Y(b));
    s += " c"sv;
  }
  return s;
}

void TgtCustomPDFEngine::RenderRectangle(const TPen& pen, const TBrush& brush, double x1, double y1,
                                         double x2, double y2) {
  std::string path;
  // The rectangle is given by its bottom-left corner (the smaller x, the larger pixel y) and its
  // size in points.
  AppendPoint(path, std::min(x1, x2), std::max(y1, y2));
  path += ' ';
  Num(path, std::abs(x2 - x1) * pointsPerPixel_);
  path += ' ';
  Num(path, std::abs(y2 - y1) * pointsPerPixel_);
  path += " re"sv;
  AppendShape(path, true, &pen, &brush);
}

void TgtCustomPDFEngine::RenderRoundRect(const TPen& pen, const TBrush& brush, double x1, double y1,
                                         double x2, double y2, double x3, double y3) {
  const double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  // The corner radii are half of x3 and y3, capped at half the rectangle's sides.
  const double rx = std::min(std::abs(x3) / 2, (r - l) / 2), ry = std::min(std::abs(y3) / 2, (b - t) / 2);
  const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8);
  std::string s;
  auto pt = [&](double x, double y) {
    s += ' ';
    AppendPoint(s, x, y);
  };
  // The path starts on the top edge and turns through the corners clockwise on the screen, each
  // corner a single curve using k.
  AppendPoint(s, l + rx, t);
  s += " m"sv;
  pt(r - rx, t);
  s += " l"sv;
  pt(r - rx + k * rx, t), pt(r, t + ry - k * ry), pt(r, t + ry);
  s += " c"sv;
  pt(r, b - ry);
  s += " l"sv;
  pt(r, b - ry + k * ry), pt(r - rx + k * rx, b), pt(r - rx, b);
  s += " c"sv;
  pt(l + rx, b);
  s += " l"sv;
  pt(l + rx - k * rx, b), pt(l, b - ry + k * ry), pt(l, b - ry);
  s += " c"sv;
  pt(l, t + ry);
  s += " l"sv;
  pt(l, t + ry - k * ry), pt(l + rx - k * rx, t), pt(l + rx, t);
  s += " c"sv;
  AppendShape(s, true, &pen, &brush);
}

void TgtCustomPDFEngine::RenderEllipse(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                                       double y2) {
  AppendShape(EllipsePath(x1, y1, x2, y2), true, &pen, &brush);
}

void TgtCustomPDFEngine::RenderPolygon(const std::vector<TgtPoint>& points, int count, bool filled,
                                       const TPen& pen, const TBrush& brush) {
  // Uses at most count points and never more than the vector holds; fewer than two draw nothing.
  const std::size_t n = std::min(points.size(), static_cast<std::size_t>(std::max(count, 0)));
  if (n < 2) return;
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    AppendPoint(s, points[i].X, points[i].Y);
    s += i == 0 ? " m" : " l";
  }
  // An unfilled polygon is stroked as an open line without a brush.
  AppendShape(s, filled, &pen, filled ? &brush : nullptr);
}

void TgtCustomPDFEngine::RenderPolyShape(TgtPolyShapeItem& item, bool filled) {
  // Null shapes are skipped; each shape uses its own pen, brush and point count.
  for (const auto& shape : item.Shapes)
    if (shape) RenderPolygon(shape->Points, shape->PointCount, filled, shape->Pen, shape->Brush);
}

void TgtCustomPDFEngine::RenderArc(const TPen& pen, double x1, double y1, double x2, double y2, double x3,
                                   double y3, double x4, double y4) {
  // An arc is stroked open, without a fill.
  AppendShape(ArcPath(x1, y1, x2, y2, x3, y3, x4, y4, true, nullptr, nullptr), false, &pen, nullptr);
}

void TgtCustomPDFEngine::RenderPie(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                                   double y2, double x3, double y3, double x4, double y4) {
  // A pie starts at the centre, runs a line to the arc's start, and closes back to the centre.
  std::string s;
  AppendPoint(s, (x1 + x2) / 2, (y1 + y2) / 2);
  s += " m "sv;
  s += ArcPath(x1, y1, x2, y2, x3, y3, x4, y4, false, nullptr, nullptr);
  AppendShape(s, true, &pen, &brush);
}

void TgtCustomPDFEngine::RenderChord(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                                     double y2, double x3, double y3, double x4, double y4) {
  // A chord closes the arc with a straight line between its ends.
  AppendShape(ArcPath(x1, y1, x2, y2, x3, y3, x4, y4, true, nullptr, nullptr), true, &pen, &brush);
}

void TgtCustomPDFEngine::RenderPolyBezier(const std::vector<TgtPoint>& points, int count, const TPen& pen) {
  const std::size_t n = std::min(points.size(), static_cast<std::size_t>(std::max(count, 0)));
  if (n < 4) return;
  std::string s;
  AppendPoint(s, points[0].X, points[0].Y);
  s += " m"sv;
  // Each curve takes three points after the first point; trailing points that do not make a full
  // triple are ignored, and fewer than four points draw nothing.
  for (std::size_t i = 1; i + 2 < n; i += 3) {
    for (std::size_t j = 0; j < 3; ++j) {
      s += ' ';
      AppendPoint(s, points[i + j].X, points[i + j].Y);
    }
    s += " c"sv;
  }
  AppendShape(s, false, &pen, nullptr);
}

}  // namespace duetto::pdf
