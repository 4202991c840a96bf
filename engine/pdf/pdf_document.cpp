// The PDF writer's document structure: preferences, objects and their numbers, the catalog,
// pages and their content streams, the trailer, document fonts and image objects.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "codec/cp1252.h"
#include "engine/errors.h"
#include "engine/pdf/pdf_engine.h"
#include "engine/pdf/pdf_image.h"
#include "engine/pdf/pdf_text.h"

namespace duetto::pdf {

using namespace duetto::engine;
// Literals appended with their length known, not measured again on every append.
using namespace std::string_view_literals;

namespace {

// Written into the information dictionary as /Producer, encrypted like the creation date under the
// information object's number.
constexpr const char* kProducer = "Tarnwick Plexwright V2.0";
// Shown by IsImageFormatSupported and by both image renderers when an image cannot be turned into
// a PDF image object.
constexpr const char* kUnsupportedImage = "The PDF Engine does not support image format";

}  // namespace

// ---- Preferences, tables -----------------------------------------------------------------

void TgtPDFPreferences::Assign(const TgtPreferences& source) {
  // The base part is copied from any source. The embedding choice is copied only when the source
  // is itself a set of PDF preferences, so assigning plain sheet preferences leaves it unchanged.
  TgtPlainSheetPreferences::Assign(source);
  if (const auto* pdf = dynamic_cast<const TgtPDFPreferences*>(&source))
    embedTrueTypeFonts_ = pdf->embedTrueTypeFonts_;
}

// Maps a transition selector to the /S entry and its options inside the page's /Trans dictionary.
// teNone, and any value outside the switch, gives /R: the page is replaced without an effect.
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

// ---- Construction and shared operations ---------------------------------------------------

TgtCustomPDFEngine::TgtCustomPDFEngine() : pointsPerPixel_(72.0 / PixelsPerInch()) {
  // pointsPerPixel_, set above, turns engine pixels into points: at 96 pixels per inch it is 72 /
  // 96 = 0.75.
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

// Only BMP and JPEG pass. Any other format is refused after a message to the user, so each refused
// query shows its own message.
bool TgtCustomPDFEngine::IsImageFormatSupported(TgtImageFormat format) {
  if (format == ifBMP || format == ifJPEG) return true;
  ShowMessage(kUnsupportedImage);
  return false;
}

// These helpers reach the writer through doc_, so they may only be called between BeginDocument
// and EndDocument, while a document is open.
int TgtCustomPDFEngine::NextObjectNumber() { return doc_->writer->NextObjectNumber(); }

void TgtCustomPDFEngine::WriteObject(const std::string& body, int number, bool closeWithEndobj) {
  doc_->writer->WriteObject(body, number, closeWithEndobj);
}

void TgtCustomPDFEngine::RecordObjectOffset(std::uint64_t offset, int number) {
  doc_->writer->RecordObjectOffset(offset, number);
}

std::string TgtCustomPDFEngine::ColorToPDF(TColor color) const { return RGBToPDF(ColorToRGB(color)); }

// Page numbers start at 1 and index pageInfos from 0. Outside a document, before the first page,
// or past the filled slots, the result is null.
const TgtPageInfo* TgtCustomPDFEngine::currentPageInfo() const {
  const int n = CurrentPageNumber();
  if (!doc_ || n < 1 || static_cast<std::size_t>(n) > doc_->pageInfos.size()) return nullptr;
  return doc_->pageInfos[static_cast<std::size_t>(n - 1)].get();
}

// PDF counts y upward from the bottom, the engine downward from the top. The page height is scaled
// back into input units because the page's cm prologue scales every coordinate afterwards.
// Example: with 96 pixels per inch and an input resolution of 96, a 792-point page maps y = 100 to
// 792 − 75 = 717. Without a page the value is only scaled.
double TgtCustomPDFEngine::ToPointsY(double y) const {
  const TgtPageInfo* info = currentPageInfo();
  if (!info || info->Height == 0) return y * pointsPerPixel_;
  return info->Height * (static_cast<double>(InputYRes()) / PixelsPerInch()) - y * pointsPerPixel_;
}

// Appends "x y" in points for a pixel position; path points and image corners are written this
// way.
void TgtCustomPDFEngine::appendPoint(std::string& out, double x, double y) const {
  AppendPDFNumber(out, ToPointsX(x));
  out += ' ';
  AppendPDFNumber(out, ToPointsY(y));
}

// ---- Document and pages -------------------------------------------------------------------

void TgtCustomPDFEngine::BeginDocument() {
  // All per-document state lives in DocumentState and becomes doc_ only once the output is open. A
  // failure to open therefore leaves no half-made document in the engine.
  auto doc = std::make_unique<DocumentState>();
  std::ostream* out = nullptr;
  // The output is either a stream the caller supplies, which must not be null, or a file named
  // after FileName() with the "pdf" extension. The document owns that file and flushes it in
  // EndDocument.
  if (Preferences().OutputToUserStream()) {
    out = UserStream();
    if (!out) throw EFileCreateError();
  } else {
    doc->file = CreateOutputFile(FileName() + "." + FileExtension());
    out = doc->file.get();
  }
  doc->writer = std::make_unique<PdfObjectWriter>(*out);
  // Taken once per document; the information dictionary uses it for both CreationDate and ModDate.
  doc->creationDate = FormatCreationDate(Clock().Now());
  doc->pageContent.reserve(16384);
  doc_ = std::move(doc);
  unwrittenObjects_.clear();
  doc_->writer->WriteHeader();
}

// The catalog always points at the page tree as object 2, so kPageTreeObject must keep that
// number. Page mode and layout values outside the listed cases fall back to /UseNone and
// /OneColumn.
void TgtCustomPDFEngine::BuildCatalog(std::string& text) {
  const TgtViewerPreferences& v = viewerPreferences_;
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
  // /NonFullScreenPageMode only applies to a document opening in full-screen mode, so it is
  // written only then.
  if (v.PageMode == pmFullScreen) {
    text += "/NonFullScreenPageMode"sv;
    text += v.NonFullScreenPageMode == nfspmUseOutlines ? "/UseOutlines"
            : v.NonFullScreenPageMode == nfspmUseThumbs ? "/UseThumbs"
                                                        : "/UseNone";
  }
  text += " >>"sv;
}

void TgtCustomPDFEngine::writeCatalog() {
  std::string catalog;
  BuildCatalog(catalog);
  catalog += "\r\n"sv;
  // Written under the fixed number kCatalogObject. The flag lets EndDocument still write the
  // catalog for a document that has no pages.
  WriteObject(catalog, kCatalogObject, true);
  doc_->catalogWritten = true;
}

void TgtCustomPDFEngine::BeginPage() {
  DocumentState& d = *doc_;
  // The first page writes the catalog before any page object is written.
  if (d.pageInfos.empty()) writeCatalog();
  // Each page starts with empty content and deferred buffers; EndPage writes and then clears what
  // they gather.
  d.deferredOffsets.clear();
  d.deferredObjects.clear();
  d.pageContent.clear();

  // Prologue: user space scaled so that one input pixel is 72 / InputRes points.
  std::string& c = d.pageContent;
  // This q is closed by the Q that EndPage appends, so the scaling holds for every operator on the
  // page. Example: an input resolution of 300 at 96 pixels per inch gives the factor 0.32.
  c += "q "sv;
  AppendPDFNumber(c, static_cast<double>(PixelsPerInch()) / InputXRes());
  c += " 0 0 "sv;
  AppendPDFNumber(c, static_cast<double>(PixelsPerInch()) / InputYRes());
  c += " 0 0 cm\r\n"sv;

  // Three object numbers are reserved in a fixed order: the page, then its content stream, then
  // the stream's length. EndPage uses all three.
  auto info = std::make_unique<TgtPageInfo>();
  info->ObjNum = NextObjectNumber();
  const TgtPageSettings& page = CurrentPageSettings();
  info->Width = page.WidthPx() * pointsPerPixel_;
  info->Height = page.HeightPx() * pointsPerPixel_;
  // A page number below 1 falls into the first slot. Slots of pages that were never begun stay
  // null, and the page tree skips them.
  const std::size_t slot = static_cast<std::size_t>(std::max(CurrentPageNumber(), 1) - 1);
  if (d.pageInfos.size() <= slot) d.pageInfos.resize(slot + 1);
  d.pageInfos[slot] = std::move(info);
  const TgtPageInfo& pi = *d.pageInfos[slot];

  d.contentObjectNumber = NextObjectNumber();
  d.pageAnnotations.clear();
  d.lengthObjectNumber = NextObjectNumber();

  // Background, painted on every page even when white.
  c += "\r\nq\r\n"sv;
  AppendRGBToPDF(c, ColorToRGB(BackgroundColor()));
  c += " rg n 0.0000 0.0000 "sv;
  AppendPDFNumber(c, pi.Width);
  c += ' ';
  AppendPDFNumber(c, pi.Height);
  c += " re f \r\n\r\nQ"sv;
}

// The MediaBox prefers the size stored by BeginPage and falls back to the current page settings
// only when the current page has no slot.
void TgtCustomPDFEngine::BuildPageDictionary(std::string& text) {
  const TgtPageInfo* info = currentPageInfo();
  const TgtPageSettings& page = CurrentPageSettings();
  const double w = page.WidthPx() * pointsPerPixel_;
  const double h = page.HeightPx() * pointsPerPixel_;
  text = "/Type/Page/Parent 2 0 R/MediaBox [0 0 ";
  AppendPDFNumber(text, info ? info->Width : w);
  text += ' ';
  AppendPDFNumber(text, info ? info->Height : h);
  text += "]/Resources 5 0 R/Contents " + ObjectReference(doc_->contentObjectNumber);
  // Annotation references are collected with blanks around them; the outer blanks are cut before
  // the list goes into /Annots.
  if (PlainSheetPreferences().ActiveHyperLinks() && !doc_->pageAnnotations.empty()) {
    const std::size_t b = doc_->pageAnnotations.find_first_not_of(' ');
    const std::size_t e = doc_->pageAnnotations.find_last_not_of(' ');
    text += "/Annots [" + doc_->pageAnnotations.substr(b, e - b + 1) + "]";
  }
  const TgtPresentationMode& pm = viewerPreferences_.PresentationMode;
  // The presentation duration is used twice: as the page's display time and as the transition's
  // duration.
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
  // The page dictionary takes the number of the last filled slot. That is the page BeginPage just
  // made, as long as pages are begun in increasing order.
  for (auto it = d.pageInfos.rbegin(); it != d.pageInfos.rend(); ++it)
    if (*it) {
      pageObject = (*it)->ObjNum;
      break;
    }
  WriteObject(dict, pageObject, true);

  // The length is an indirect object because the size is known only after the stream is written.
  // Its number was reserved in BeginPage.
  std::string body = "/Length " + ObjectReference(d.lengthObjectNumber);
  if (compression_.Enabled) body += "/Filter /FlateDecode"sv;
  body += "\r\n"sv;
  WriteObject(body, d.contentObjectNumber, false);

  // Closes the q of the scaling prologue.
  d.pageContent += "\r\nQ\r\n"sv;
  w.Write("stream\r\n");
  d.scratch.clear();
  const std::size_t count =
      CompressStream(d.pageContent, d.scratch, compression_.Level, compression_.Enabled);
  // Encryption runs on the compressed bytes, with the content object's number and generation 0.
  EncryptStreamData(d.scratch, 0, d.contentObjectNumber);
  w.Write(d.scratch);
  w.Write("\r\nendstream\r\nendobj\r\n");
  // The value is the byte count CompressStream reported, written once the stream is complete.
  WriteObject(IntToStr(static_cast<long long>(count)), d.lengthObjectNumber, true);

  if (!d.deferredObjects.empty()) {
    // Deferred offsets are relative to the start of deferredObjects. Adding the file position
    // where that buffer lands gives their cross-reference entries.
    const std::uint64_t base = w.Size();
    for (const auto& [offset, number] : d.deferredOffsets) RecordObjectOffset(base + offset, number);
    w.Write(d.deferredObjects);
  }
  d.deferredObjects.clear();
  d.deferredOffsets.clear();
}

// /Root and /Info name objects 1 and 3 directly, so kCatalogObject and kInfoObject must keep those
// numbers. /Size is one past the writer's object counter.
void TgtCustomPDFEngine::BuildTrailer(std::string& text) {
  text = "/Root 1 0 R/Info 3 0 R/Size " + IntToStr(doc_->writer->ObjectCounter() + 1);
}

void TgtCustomPDFEngine::EndDocument() {
  // A call without a document, including a second call after EndDocument, returns at once.
  if (!doc_) return;
  DocumentState& d = *doc_;

  // A page filter can leave every page out; the file still needs its catalog.
  if (!d.catalogWritten) writeCatalog();

  // Page tree.
  std::string kids;
  int count = 0;
  // Null slots are skipped, so /Count counts only the pages actually begun.
  for (const auto& info : d.pageInfos) {
    if (!info) continue;
    if (count) kids += ' ';
    kids += ObjectReference(info->ObjNum);
    ++count;
  }
  WriteObject("/Type/Pages/Count " + IntToStr(count) + "/Kids [" + kids + "]\r\n", kPageTreeObject, true);

  // Shared resources.
  std::string res;
  // Simple fonts are named /F with their index from 0; composite fonts use ResourceName(). Page
  // content uses the same names, so entries in d.fonts must never be reordered.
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
    // Image names count from 1: slot 0 is /Img1, matching drawImageObject.
    for (std::size_t i = 0; i < d.imageObjects.size(); ++i)
      res += " /Img" + IntToStr(static_cast<long long>(i + 1)) + " " + ObjectReference(d.imageObjects[i]);
    res += " >>"sv;
  }
  res += "\r\n"sv;
  // One resource dictionary, shared by every page through its fixed number.
  WriteObject(res, kResourcesObject, true);

  // Procedure set.
  std::string procSet = "[/PDF";
  // /Text and /ImageC are listed only when those kinds of item are rendered at all.
  if (ItemsToRender().Contains(irText)) procSet += " /Text"sv;
  if (ItemsToRender().Contains(irImage)) procSet += " /ImageC"sv;
  procSet += "]"sv;
  WriteObject(procSet, kProcSetObject, true);

  // Fonts, in the order of first use.
  FontWriteOptions options;
  // These options apply to every simple font; composite fonts take only the compression flag.
  options.encoding = fontEncoding_;
  options.embed = PDFPreferences().EmbedTrueTypeFonts();
  options.excludeList = &fontEmbedExcludeList_;
  options.compress = compression_.Enabled;
  for (std::size_t i = 0; i < d.fonts.size(); ++i)
    WriteFontObjects(*d.writer, *d.fonts[i], static_cast<int>(i), options);
  for (const auto& composite : d.compositeFonts) composite->Write(*d.writer, compression_.Enabled);

  WriteEncryptionDictionary();

  // Information dictionary.
  // A field is written when it holds more than blanks and control characters.
  auto present = [](const std::u16string& s) {
    // A field made only of blanks and control characters counts as empty and is left out.
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c > u' '; });
  };
  const TgtDocInfo& info = DocInfo();
  std::string encDate, encProducer;
  // Both strings are encrypted with the information object's number and generation 0, then written
  // as hexadecimal so the bytes need no escaping.
  EncryptStringData(d.creationDate, kInfoObject, 0, encDate);
  EncryptStringData(kProducer, kInfoObject, 0, encProducer);
  std::string body;
  if (present(info.Author)) body += "/Author <" + UnicodeHexString(info.Author) + ">";
  body += "/CreationDate <" + HexEncode(encDate) + ">";
  // The modification date repeats the creation date.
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
  // The writer returns the objects it did not write; they are kept in unwrittenObjects_ after the
  // document is released.
  unwrittenObjects_ = d.writer->WriteXrefAndTrailer(trailer);

  // Release the document; closing the file flushes it.
  std::unique_ptr<DocumentState> done = std::move(doc_);
  // doc_ is emptied before the flush, so even if the throw below fires, the engine holds no
  // document. The writer is destroyed before the file is flushed.
  done->writer.reset();
  if (done->file) {
    done->file->flush();
    // A failed stream state after the flush becomes an exception. A caller-supplied stream is not
    // checked here.
    if (!*done->file) throw std::ios_base::failure("PDF output could not be written");
  }
}

// ---- Fonts --------------------------------------------------------------------------------

const FaceMetrics& TgtCustomPDFEngine::face(const TFont& font) {
  // Metrics are cached by name, charset, bold and italic only, so sizes and colours share one
  // entry. The cache is the engine's, not the document's, so it survives EndDocument.
  FaceKey key{font.Name, font.Charset, font.Style.Bold, font.Style.Italic};
  auto it = faces_.find(key);
  if (it == faces_.end()) it = faces_.emplace(key, MeasureFace(font, PixelsPerInch())).first;
  return it->second;
}

int TgtCustomPDFEngine::findOrAddFont(const TFont& font) {
  auto& fonts = doc_->fonts;
  // Searches from the newest font back, on the same four fields as the face cache, so two sizes of
  // one face share one font object.
  for (std::size_t i = fonts.size(); i-- > 0;) {
    const TFont& f = fonts[i]->Font;
    if (f.Name == font.Name && f.Charset == font.Charset && f.Style.Bold == font.Style.Bold &&
        f.Style.Italic == font.Style.Italic)
      return static_cast<int>(i);
  }
  // The subset choice and the object number are fixed when the font is first used.
  const bool subset = PDFPreferences().EmbedTrueTypeFonts() == etfSubset;
  fonts.push_back(
      std::make_unique<TgtPDFFont>(font, subset, NextObjectNumber(), face(font), PixelsPerInch()));
  return static_cast<int>(fonts.size() - 1);
}

// ---- Images ---------------------------------------------------------------------------------

// An image object is written at its first use, straight into the file like a link annotation;
// every later use of the same list image draws the same object.
int TgtCustomPDFEngine::writeImageObject(const TPdfImage& image) {
  // Written at once and straight to the output, not into the page's deferred buffer.
  const int n = NextObjectNumber();
  // /Length is the size of the image data before encryption.
  WriteObject(image.Dictionary + "/Length " + IntToStr(static_cast<long long>(image.Data.size())) + "\r\n", n,
              false);
  std::string data = image.Data;
  EncryptStreamData(data, 0, n);
  PdfObjectWriter& w = *doc_->writer;
  w.Write("stream\r\n");
  w.Write(data);
  w.Write("\r\nendstream\r\nendobj\r\n");
  // Returns the slot from 0; the resource name is /Img followed by slot + 1.
  doc_->imageObjects.push_back(n);
  return static_cast<int>(doc_->imageObjects.size() - 1);
}

void TgtCustomPDFEngine::drawImageObject(int slot, const TgtRect& rect) {
  std::string& c = doc_->pageContent;
  c += "\r\nq\r\n"sv;
  // The cm matrix scales the image's unit square to the rectangle's size in points and moves its
  // corner to the rectangle's bottom-left point.
  AppendPDFNumber(c, (rect.Right - rect.Left) * pointsPerPixel_);
  c += " 0 0 "sv;
  AppendPDFNumber(c, (rect.Bottom - rect.Top) * pointsPerPixel_);
  c += ' ';
  appendPoint(c, rect.Left, rect.Bottom);
  c += " cm /Img" + IntToStr(slot + 1) + " Do\r\nQ";
}

void TgtCustomPDFEngine::RenderImageItem(TgtImageItem& item) {
  const TGraphic* graphic = Image(item.ImageIndex);
  if (!graphic) return;
  // -1 marks a list image seen without an object. It stays -1 when conversion fails, so later uses
  // neither retry nor repeat the message. An empty graphic is skipped silently.
  auto [it, first] = doc_->listImageSlots.try_emplace(item.ImageIndex, -1);
  if (first) {
    const auto image = PdfImageOf(*graphic);
    if (image) {
      it->second = writeImageObject(*image);
    } else if (!graphic->Empty()) {
      ShowMessage(kUnsupportedImage);  // icons and metafiles: said once, not dropped silently
    }
  }
  if (it->second >= 0) drawImageObject(it->second, item.Rect);
}

void TgtCustomPDFEngine::RenderImageStreamItem(TgtImageStream& item) {
  // Each stream item writes its own object, even when the same data was drawn before.
  const auto image = PdfImageOfFile(item.Data, item.Format);
  if (!image) {
    ShowMessage(kUnsupportedImage);
    return;
  }
  drawImageObject(writeImageObject(*image), item.Rect);
}

}  // namespace duetto::pdf
