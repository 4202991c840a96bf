// The RTF writer's hooks: document and section frame, paragraphs, positioned text, rows of
// fixed-position text, drawing objects and pictures.
#include "engine/rtf/rtf_engine.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/errors.h"
#include "engine/rtf/rtf_format.h"
#include "engine/rtf/rtf_links.h"
#include "engine/rtf/rtf_picture.h"
#include "engine/rtf/rtf_text.h"

namespace duetto::rtf {

using namespace duetto::engine;

// Writes RTF by collecting text in a per-document WriterState and writing it out at the end.
// BeginDocument creates the state, opens the output and puts the info group and document page
// settings into the body string. BeginPage opens a section and a group. Each render hook builds
// RTF text, and WriteCurrent files it under the header, footer or body string according to the
// band being rendered. EndPage moves the page's header and footer into the body and closes the
// section. EndDocument writes the header with the font and colour tables, which the context has
// filled while the body was built, then the body and the closing brace.
struct TgtRTFEngine::WriterState {
  std::string body;
  std::string header;
  std::string footer;
  std::unique_ptr<std::ostream> ownedOutput;
  std::ostream* output = nullptr;
  TRtfContext context;
  double referenceHeight = 0;
  bool haveLastText = false;
  std::u16string lastText;
  double lastX = 0;
  double lastY = 0;
  double bodyBottom = 0;  // lowest paragraph bottom of the page body, engine pixels
};

// The base preferences are always copied, but the two RTF flags are copied only when the source is
// itself an RTF preferences object; otherwise they keep their current values.
void TgtRTFPreferences::Assign(const TgtPreferences& source) {
  TgtPlainSheetPreferences::Assign(source);
  if (const auto* rtf = dynamic_cast<const TgtRTFPreferences*>(&source)) {
    graphicDataInBinary_ = rtf->graphicDataInBinary_;
    metafileAsImage_ = rtf->metafileAsImage_;
  }
}

TgtRTFEngine::TgtRTFEngine() {
  SetFileExtension("rtf");
  SetFileDescription("Rich Text Format");
  ImageSettings().OutputImageFormat = ifJPEG;
  SetCapabilities(0x00BF);
}

TgtRTFEngine::~TgtRTFEngine() = default;

std::unique_ptr<TgtPreferences> TgtRTFEngine::PreferencesClass() const {
  return std::make_unique<TgtRTFPreferences>();
}

// This relies on the preferences object being the one PreferencesClass creates, since the cast is
// unchecked.
TgtRTFPreferences& TgtRTFEngine::RTFPreferences() { return static_cast<TgtRTFPreferences&>(Preferences()); }

// A tiled background only produces a message, and the current display type stays as it was.
void TgtRTFEngine::SetBackgroundImageDisplayType(TgtImageDisplayType value) {
  if (value == dtTile) {
    ShowMessage(kTileNotSupported);
    return;
  }
  TgtCustomPlainsheetEngine::SetBackgroundImageDisplayType(value);
}

// GIF is the only format refused; every other format is reported as supported.
bool TgtRTFEngine::IsImageFormatSupported(TgtImageFormat format) {
  if (format == ifGIF) {
    ShowMessage(kGifNotSupported);
    return false;
  }
  return true;
}

TgtRTFEngine::WriterState& TgtRTFEngine::State() {
  if (!state_) state_ = std::make_unique<WriterState>();  // hooks called outside a document still have a sink
  return *state_;
}

// Underlay text goes into the header together with the header band. Every band other than header,
// underlay and footer lands in the body.
void TgtRTFEngine::WriteCurrent(const std::string& text) {
  WriterState& s = State();
  switch (BandBeingRendered()) {
    case bandHeader:
    case bandUnderlay:
      s.header += text;
      break;
    case bandFooter:
      s.footer += text;
      break;
    default:
      s.body += text;
      break;
  }
}

// With active hyperlinks turned off, the encoded text is returned unchanged; otherwise LinkifyRtf
// works against the document's colour table.
std::string TgtRTFEngine::Linkify(const std::string& encoded) {
  if (!PlainSheetPreferences().ActiveHyperLinks()) return encoded;
  return LinkifyRtf(encoded, State().context.colors);
}

// ---- Document and pages -------------------------------------------------------------------

void TgtRTFEngine::BeginDocument() {
  TgtCustomPlainsheetEngine::BeginDocument();
  // A fresh state for each document discards anything left by a lazy State() call or by an earlier
  // document.
  state_ = std::make_unique<WriterState>();
  WriterState& s = *state_;
  TRtfContext& ctx = s.context;
  // At 96 pixels per inch this gives 15 twips per pixel.
  ctx.twipsPerPixel = 1440.0 / PixelsPerInch();
  // The engine font's line height is the row unit for RenderTextItems and the initial row height.
  s.referenceHeight = LineHeight(Font());
  // A user stream is only borrowed. A file created here is owned by the state and released
  // together with it in EndDocument.
  if (Preferences().OutputToUserStream()) {
    s.output = UserStream();
  } else {
    s.ownedOutput = CreateOutputFile(FileName() + "." + FileExtension());
    s.output = s.ownedOutput.get();
  }

  // The info group opens the body string; the \rtf1 header is put in front of it only in
  // EndDocument. Title and subject appear only when non-empty, but author and keywords are always
  // written, even when empty.
  std::string& b = s.body;
  b += "{\\info";
  const TgtDocInfo& info = DocInfo();
  if (!info.Title.empty()) b += "{\\title " + EncodeRtfUnicode(info.Title) + "}";
  if (!info.Subject.empty()) b += "{\\subject " + EncodeRtfUnicode(info.Subject) + "}";
  b += "{\\author " + EncodeRtfUnicode(info.Author) + "}{\\keywords " + EncodeRtfUnicode(info.Keywords) + "}";
  b += "{\\doccomm ";
  AppendEscapedRtfText(b, std::string(kEngineIdentification) + " (" + kEngineWebAddress + ")");
  const TLocalDateTime now = Clock().Now();
  b += "}{\\creatim\\yr";
  AppendInt(b, now.Year);
  b += "\\mo";
  AppendInt(b, now.Month);
  b += "\\dy";
  AppendInt(b, now.Day);
  b += "\\hr";
  AppendInt(b, now.Hour);
  b += "\\min";
  AppendInt(b, now.Minute);
  b += "}}\\viewkind1";

  const TgtPageSettings& page = CurrentPageSettings();
  // Each size is converted to twips by the context; at 15 twips per pixel, a page 816 px wide
  // gives \paperw12240.
  const std::pair<const char*, double> settings[] = {
      {"\\paperw", page.WidthPx()},         {"\\paperh", page.HeightPx()},
      {"\\margl", page.LeftMarginPx()},     {"\\margr", page.RightMarginPx()},
      {"\\margt", page.TopMarginPx()},      {"\\margb", page.BottomMarginPx()},
      {"\\headery", page.HeaderHeightPx()}, {"\\footery", page.FooterHeightPx()},
  };
  for (const auto& [word, pixels] : settings) {
    b += word;
    AppendInt(b, ctx.Twips(pixels));
  }

  // This has to follow the creation of the state, because it writes into the header string, which
  // the first EndPage puts into the first section.
  WriteBackgroundImage();
  SetRowHeight(s.referenceHeight);
  if (encodingType_ == etEaseOfEditing) SetSeparateText(true);
}

void TgtRTFEngine::BeginPage() {
  TgtCustomPlainsheetEngine::BeginPage();
  WriterState& s = State();
  TRtfContext& ctx = s.context;
  const TgtPageSettings& page = CurrentPageSettings();
  std::string& b = s.body;
  const std::pair<const char*, double> settings[] = {
      {" \\sectd\\pgwsxn", page.WidthPx()}, {"\\pghsxn", page.HeightPx()},
      {"\\marglsxn", page.LeftMarginPx()},  {"\\margrsxn", page.RightMarginPx()},
      {"\\margtsxn", page.TopMarginPx()},   {"\\margbsxn", page.BottomMarginPx()},
  };
  for (const auto& [word, pixels] : settings) {
    b += word;
    AppendInt(b, ctx.Twips(pixels));
  }
  // The bin is written only when it is nonzero, and the same number is used for the first page and
  // for the other pages.
  if (const int bin = Page().BinNumber(); bin != 0) {
    b += "\\binfsxn";
    AppendInt(b, bin);
    b += "\\binsxn";
    AppendInt(b, bin);
  }
  // At section level, the header and footer distances are the top and bottom margins, not the
  // header and footer heights used at document level.
  b += "\\headery";
  AppendInt(b, ctx.Twips(page.TopMarginPx()));
  b += "\\footery";
  AppendInt(b, ctx.Twips(page.BottomMarginPx()));
  b += "\\sectdefaultcl\\pgbrdrhead\\pgbrdrfoot";
  const TgtBorder& border = PageBorder();
  const std::pair<bool, const char*> sides[] = {
      {border.DrawLeft, "\\pgbrdrl"},
      {border.DrawRight, "\\pgbrdrr"},
      {border.DrawTop, "\\pgbrdrt"},
      {border.DrawBottom, "\\pgbrdrb"},
  };
  for (const auto& [drawn, word] : sides) {
    if (!drawn) continue;
    b += word;
    b += BorderSpec(ctx, border.Style, border.Width, border.Color);
  }
  // This group stays open until EndPage closes it before \sect. bodyBottom is reset so that each
  // page is measured on its own.
  b += "\r\n{";
  s.bodyBottom = 0;
}

void TgtRTFEngine::EndPage() {
  WriterState& s = State();
  // The header and footer gathered during the page go inside the page group and are then cleared,
  // so the next page starts with none.
  if (!s.header.empty()) {
    s.body += "{\\header " + s.header + "}";
    s.header.clear();
  }
  if (!s.footer.empty()) {
    s.body += "{\\footer " + s.footer + "}";
    s.footer.clear();
  }
  // The page group closes with an empty paragraph in the reader's default font. On a page the
  // engine has filled to less than an inch from the body's bottom, that paragraph would not fit
  // in the reader and would open a page of its own: there it is left out.
  const TgtPageSettings& page = CurrentPageSettings();
  // For example, with a height of 1056 px, a footer of 48 px and a bottom margin of 96 px, bodyEnd
  // is 912. At 96 px per inch, a bodyBottom of 850 leaves 62 px, which is less than 96, so \par is
  // left out.
  const double bodyEnd = page.HeightPx() - page.FooterHeightPx() - page.BottomMarginPx();
  s.body += bodyEnd - s.bodyBottom < PixelsPerInch() ? "}\\sect" : "\\par}\\sect";
  // The base EndPage runs only after this page's text has been closed off.
  TgtCustomPlainsheetEngine::EndPage();
}

void TgtRTFEngine::EndDocument() {
  // Moving the state out means a second EndDocument returns at once and later hooks get a new
  // state. The owned file is released when s goes out of scope, after the flush.
  TgtCustomPlainsheetEngine::EndDocument();
  std::unique_ptr<WriterState> s = std::move(state_);
  if (!s) return;
  // The header is built last because the font and colour tables hold only what the body's specs
  // registered. Its opening brace is closed by the '}' written after the body.
  std::string head = "{\\rtf1\\ansi\\ansicpg";
  AppendInt(head, kAnsiCodePage);
  head += "\\deff0\\deftab0{\\fonttbl";
  head += s->context.fonts.TableEntries(kAnsiCodePage);
  head += "}{\\colortbl;";
  head += s->context.colors.TableEntries();
  head += "}";
  if (s->output) {
    std::ostream& out = *s->output;
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    out.write(s->body.data(), static_cast<std::streamsize>(s->body.size()));
    out.put('}');
    out.flush();
    // A file that could not be written completely must not pass for a finished document.
    if (!out) throw EFileCreateError();
  }
}

// ---- Text ---------------------------------------------------------------------------------

void TgtRTFEngine::RenderParagraphItem(TgtParagraphItem& item) {
  WriterState& s = State();
  TRtfContext& ctx = s.context;

  std::string text;
  // Single-line paragraphs keep their encoded text as it is. In multi-line ones, a trailing CRLF
  // is dropped and each inner CRLF becomes "\par ", so "A\r\nB\r\n" ends up as "A\par B".
  for (const std::u16string& line : item.Lines) text += EncodeRtfText(line, item.Font.Charset);
  if (item.Lines.size() > 1) {
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    std::string joined;
    joined.reserve(text.size() + 16);
    std::size_t at = 0;
    for (std::size_t hit; (hit = text.find("\r\n", at)) != std::string::npos; at = hit + 2) {
      joined.append(text, at, hit - at);
      joined += "\\par ";
    }
    joined.append(text, at);
    text = std::move(joined);
  }

  const TgtTextFormatting& f = item.TextFormatting;
  std::string out = "{\\pard";
  out += AlignmentSpec(f.Alignment);
  const std::pair<const char*, double> lengths[] = {
      {"\\fi", f.FirstLineIndentPx()},
      {"\\li", f.LeftIndentPx()},
      {"\\ri", f.RightIndentPx()},
      {"\\sb", f.BeforeSpacePx()},
  };
  // Indents and space before are given in twips; space after is not written.
  for (const auto& [word, pixels] : lengths) {
    out += word;
    AppendInt(out, ctx.Twips(pixels));
  }
  // An empty paragraph of the page body takes no line in the engine's layout, only its space
  // before; an exact line of one twip keeps it that small in the reader.
  const bool emptyBodyParagraph = item.Lines.empty() && BandBeingRendered() == bandBody;
  out += "\\sl";
  // A non-empty paragraph gets the line height times the spacing factor, for example 16 px × 1.5 =
  // 24 px, which is 360 twips at 15 twips per pixel.
  AppendInt(out, emptyBodyParagraph ? -1 : ctx.Twips(LineHeight(item.Font) * f.LineSpacing()));
  out += "\\slmult0";
  // Only body paragraphs move bodyBottom, which EndPage uses to decide whether to write the
  // closing \par.
  if (BandBeingRendered() == bandBody) s.bodyBottom = std::max(s.bodyBottom, item.Y + item.Height);

  // The border words are built whether or not a side is drawn, so the border colour takes its
  // place in the colour table before the shading and font colours of the paragraph.
  const TgtParaBorder& border = f.ParaBorder;
  std::string borderWords = BorderSpec(ctx, border.Style, border.Width, border.Color);
  borderWords += "\\brsp";
  AppendInt(borderWords, ctx.Twips(border.Spacing));
  if (border.DrawLeft) out += "\\brdrl" + borderWords;
  if (border.DrawRight) out += "\\brdrr" + borderWords;
  if (border.DrawTop) out += "\\brdrt" + borderWords;
  if (border.DrawBottom) out += "\\brdrb" + borderWords;
  // \brdrbtw is added whenever the top or bottom side is drawn, with the same border words.
  if (border.DrawTop || border.DrawBottom) out += "\\brdrbtw" + borderWords;
  out += ShadingSpec(ctx, item.Brush);
  out += FontSpec(ctx, item.Font);
  out += ' ';
  out += Linkify(text);
  out += "\\par}";
  WriteCurrent(out);
}

void TgtRTFEngine::RenderTextItem(TgtTextItem& item) {
  TgtCustomPlainsheetEngine::RenderTextItem(item);
  WriterState& s = State();
  // Only the text written last is compared, and the comparison needs an exact match of text, X and
  // Y. A repeat of an older item is written again.
  if (s.haveLastText && item.Text() == s.lastText && item.X == s.lastX && item.Y == s.lastY) return;

  // Variables are substituted only in the first line.
  if (!item.Lines.empty()) item.Lines.front() = SubstituteVariables(item.Lines.front(), true);
  TRtfContext& ctx = s.context;

  // Rotated text would need a picture of the text; it is written upright at its place.
  std::string text;
  for (std::size_t i = 0; i < item.Lines.size(); ++i) {
    if (i > 0) text += "\\line ";
    text += EncodeRtfText(item.Lines[i], item.Font.Charset);
  }
  // The text is positioned against the page with \pvpg and \phpg, Y before X, as an overlay. Lines
  // are separated by \line inside one paragraph.
  std::string out = "{\\pard\\pvpg\\phpg\\posy";
  AppendInt(out, ctx.Twips(item.Y));
  out += "\\posx";
  AppendInt(out, ctx.Twips(item.X));
  out += "\\overlay";
  out += FontSpec(ctx, item.Font);
  out += ShadingSpec(ctx, item.Brush);
  out += ' ';
  out += Linkify(text);
  out += "\\par}";
  WriteCurrent(out);

  s.haveLastText = true;
  s.lastText = item.Text();
  s.lastX = item.X;
  s.lastY = item.Y;
}

void TgtRTFEngine::RenderTextItems(TgtTextItemList& list) {
  // Only the body band is laid out as rows here; the other bands use the base handling.
  if (BandBeingRendered() != bandBody) {
    TgtCustomPlainsheetEngine::RenderTextItems(list);
    return;
  }
  WriterState& s = State();
  TRtfContext& ctx = s.context;
  // A reference height of zero or less falls back to 1 px, so the division in the row limit never
  // uses zero.
  const double h = s.referenceHeight > 0 ? s.referenceHeight : 1.0;
  // Tab stops count from the left margin, where the paragraph starts.
  const double margin = CurrentPageSettings().LeftMarginPx();

  double limit = h, rowTop = h, lastX = 0, lastWidth = 0;
  std::string tabs, row, out;
  // The output is built up over the loop. Rows flushed inside the loop get their own group, while
  // the last row is written without one.
  auto flush = [&](bool enclose) {
    out += enclose ? "{\\pard\\keep\\keepn\\pvpg\\posy" : "\\pard\\keep\\keepn\\pvpg\\posy";
    AppendInt(out, ctx.Twips(rowTop));
    out += tabs;
    out += row;
    out += enclose ? "\\par}" : "\\par";
  };
  for (const auto& itemPtr : list) {
    const TgtTextItem& item = *itemPtr;
    double x = item.X;
    const double y = item.Y;
    // A row covers items up to a limit that is a multiple of h. For example, with h = 20, items at
    // y = 5 and 15 share the first row, whose top drops to 5. An item at y = 30 flushes that row,
    // and the limit becomes ceil(30/20) × 20 = 40; then its own y lowers rowTop to 30.
    if (y > limit) {
      // A row holding items above the first row limit is flushed as well, not dropped.
      if (!row.empty()) flush(true);
      tabs.clear();
      row.clear();
      lastX = 0;
      limit = std::ceil(y / h) * h;
      rowTop = limit;
      lastWidth = 0;
    }
    if (y < rowTop) rowTop = y;
    // An item that would start inside the previous one is pushed one pixel past its end. For
    // example, lastX 100 with width 50 moves an x of 140 to 151.
    if (lastWidth + lastX >= x) x = lastWidth + lastX + 1;
    tabs += "\\tx";
    AppendInt(tabs, ctx.Twips(x - margin));
    const std::u16string& line = item.Text();
    row += "{\\tab";
    row += ShadingSpec(ctx, item.Brush);
    row += FontSpec(ctx, item.Font);
    row += ' ';
    // Row text is encoded with EncodeRtfAnsi, not with the font's charset as the other text hooks
    // do.
    row += Linkify(EncodeRtfAnsi(line));
    row += '}';
    lastX = x;
    lastWidth = MeasureText(line, item.Font).cx;
  }
  // All rows reach WriteCurrent in one call, and in this branch that call goes to the body.
  if (!tabs.empty() && !row.empty()) flush(false);
  if (!out.empty()) WriteCurrent(out);
}

// ---- Shapes -------------------------------------------------------------------------------

std::string TgtRTFEngine::ShapeHead(const char* head, double x1, double y1, double x2, double y2) {
  const TRtfContext& ctx = State().context;
  // Both corners are converted to twips first, and the sizes are taken as differences of the
  // converted values, so the box ends exactly on the converted far corner. head must end with the
  // control word that takes x.
  const std::int64_t tx1 = ctx.Twips(x1), ty1 = ctx.Twips(y1), tx2 = ctx.Twips(x2), ty2 = ctx.Twips(y2);
  std::string out = head;
  AppendInt(out, tx1);
  out += "\\dpy";
  AppendInt(out, ty1);
  out += "\\dpxsize";
  AppendInt(out, tx2 - tx1);
  out += "\\dpysize";
  AppendInt(out, ty2 - ty1);
  return out;
}

// The first '}' closes the object group opened in the head, and the second closes the \lang1024
// group opened here. Without a brush, no fill is written.
void TgtRTFEngine::WriteShape(std::string object, const TPen& pen, const TBrush* brush) {
  object += DrawingPenSpec(State().context, pen);
  if (brush) object += DrawingFillSpec(*brush);
  WriteCurrent("{\\lang1024 " + object + "}}");
}

void TgtRTFEngine::RenderLine(const TPen& pen, double x1, double y1, double x2, double y2) {
  WriterState& s = State();
  // A line goes straight into the body whatever the band, has no \lang1024 group and gets no fill,
  // so it closes only its own group.
  s.body += ShapeHead("{\\*\\do\\dobxpage\\dobypage\\dpline\\dpx", x1, y1, x2, y2);
  s.body += DrawingPenSpec(s.context, pen);
  s.body += '}';
}

void TgtRTFEngine::RenderRectangle(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                                   double y2) {
  WriteShape(ShapeHead("{\\*\\do\\dobxpage\\dobypage\\dprect\\dpx", x1, y1, x2, y2), pen, &brush);
}

void TgtRTFEngine::RenderRoundRect(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                                   double y2, double, double) {
  // The corner radii are ignored; \dproundr alone asks for rounded corners.
  WriteShape(ShapeHead("{\\*\\do\\dobxpage\\dobypage\\dprect\\dproundr\\dpx", x1, y1, x2, y2), pen, &brush);
}

void TgtRTFEngine::RenderEllipse(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                                 double y2) {
  WriteShape(ShapeHead("{\\*\\do\\dobxpage\\dobypage\\dpellipse\\dpx", x1, y1, x2, y2), pen, &brush);
}

void TgtRTFEngine::RenderPolygon(const std::vector<TgtPoint>& points, int count, bool filled, const TPen& pen,
                                 const TBrush& brush) {
  const TRtfContext& ctx = State().context;
  // n is the smaller of the given count and the number of points, with a negative count counting
  // as zero. When n is zero, nothing is drawn.
  const std::size_t n = std::min(points.size(), static_cast<std::size_t>(std::max(count, 0)));
  if (n == 0) return;
  double left = points[0].X, top = points[0].Y, right = left, bottom = top;
  for (std::size_t i = 1; i < n; ++i) {
    left = std::min(left, points[i].X);
    right = std::max(right, points[i].X);
    top = std::min(top, points[i].Y);
    bottom = std::max(bottom, points[i].Y);
  }
  const std::int64_t tl = ctx.Twips(left), tt = ctx.Twips(top);
  // The count stands in front of the points, where the format puts it. LibreOffice's reader
  // restarts the count at 2 on the first "\dpptx" and so draws only the first two points; a
  // count moved behind that first "\dpptx" would suit it but not the format.
  std::string object = "{\\*\\do\\dobxpage\\dobypage";
  object += filled ? "\\dppolygon" : "\\dppolyline";
  object += "\\dppolycount";
  AppendInt(object, static_cast<std::int64_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    object += "\\dpptx";
    // Points are written relative to the top-left of their bounding box. For example, (10,10),
    // (30,10) and (20,40) at 15 twips per pixel become 0,0, 300,0 and 150,450. ShapeHead then adds
    // \dpx150\dpy150 with a size of 300 by 450.
    AppendInt(object, ctx.Twips(points[i].X) - tl);
    object += "\\dppty";
    AppendInt(object, ctx.Twips(points[i].Y) - tt);
  }
  object += ShapeHead("\\dpx", left, top, right, bottom);
  // Only a filled polygon gets the brush; a polyline is drawn with the pen alone.
  WriteShape(std::move(object), pen, filled ? &brush : nullptr);
}

// ---- Pictures -----------------------------------------------------------------------------

void TgtRTFEngine::WritePicture(const std::string& position, const TGraphic& graphic,
                                const TgtImageSettings& settings, double width, double height) {
  TRtfPictureOptions options;
  options.format = settings.OutputImageFormat;
  options.jpegQuality = settings.JPEGQuality;
  // Binary picture data needs both the RTF preference and the image settings to allow it.
  options.binary = RTFPreferences().GraphicDataInBinary() && settings.AllowBinaryData;
  options.twipsPerPixel = State().context.twipsPerPixel;
  options.widthPixels = width;
  options.heightPixels = height;
  const std::string data = PictureData(graphic, options);
  // When the picture gives no data, nothing is written, including the position group.
  if (data.empty()) return;
  // The picture group closes, then \par ends the paragraph and the final brace closes the group
  // that the position opened.
  WriteCurrent(position + "{\\pict" + data + "}\\par}");
}

void TgtRTFEngine::RenderShapeBitmap(const TBitmap& bitmap, double left, double top) {
  const TRtfContext& ctx = State().context;
  std::string position = "{\\pard\\pvpg\\phpg\\posx";
  AppendInt(position, ctx.Twips(left));
  position += "\\posy";
  AppendInt(position, ctx.Twips(top));
  position += "\\overlay";
  // A width and height of zero are passed, and the position carries no \absw or \absh.
  WritePicture(position, bitmap, ImageSettings(), 0, 0);
}

void TgtRTFEngine::RenderImageItem(TgtImageItem& item) {
  const TGraphic* graphic = Image(item.ImageIndex);
  // An image index without a graphic writes nothing.
  if (!graphic) return;
  const TRtfContext& ctx = State().context;
  std::string position = "{\\pard\\pvpg\\phpg\\absw";
  AppendInt(position, ctx.Twips(item.Rect.Width()));
  position += "\\absh";
  AppendInt(position, ctx.Twips(item.Rect.Height()));
  position += "\\posx";
  AppendInt(position, ctx.Twips(item.Rect.Left));
  position += "\\posy";
  AppendInt(position, ctx.Twips(item.Rect.Top));
  position += "\\overlay";
  WritePicture(position, *graphic, item.ImageSettings, item.Rect.Width(), item.Rect.Height());
}

void TgtRTFEngine::WriteBackgroundImage() {
  const TPicture& picture = BackgroundImage();
  if (picture.Empty()) return;
  const TGraphic& graphic = *picture.Graphic();
  const TgtPageSettings& page = CurrentPageSettings();
  double left = 0, top = 0, width = page.WidthPx(), height = page.HeightPx();
  // Anything other than stretch keeps the image's own size and centres it. For example, a 200×100
  // image on an 816×1056 page is placed at 308, 478.
  if (BackgroundImageDisplayType() != dtStretch) {
    width = graphic.Width();
    height = graphic.Height();
    left = (page.WidthPx() - width) / 2;
    top = (page.HeightPx() - height) / 2;
  }
  const TRtfContext& ctx = State().context;
  std::string position = "{\\pard\\pvpg\\phpg\\absw";
  AppendInt(position, ctx.Twips(width));
  position += "\\absh";
  AppendInt(position, ctx.Twips(height));
  position += "\\posx";
  AppendInt(position, ctx.Twips(left));
  position += "\\posy";
  AppendInt(position, ctx.Twips(top));
  position += "\\overlay";
  TRtfPictureOptions options;
  options.format = ImageSettings().OutputImageFormat;
  options.jpegQuality = ImageSettings().JPEGQuality;
  options.binary = RTFPreferences().GraphicDataInBinary() && ImageSettings().AllowBinaryData;
  options.twipsPerPixel = ctx.twipsPerPixel;
  options.widthPixels = width;
  options.heightPixels = height;
  const std::string data = PictureData(graphic, options);
  // The header of the first section carries it; readers repeat it on every page.
  if (!data.empty()) State().header += position + "{\\pict" + data + "}\\par}";
}

void TgtRTFEngine::PlayMetafileItems(const TMetafile& metafile, double x, double y) {
  // With the option off, the base engine plays the metafile's items instead.
  if (!RTFPreferences().MetafileAsImage()) {
    TgtCustomPlainsheetEngine::PlayMetafileItems(metafile, x, y);
    return;
  }
  TgtPageItem* page = CurrentPage();
  // With no current page, empty metafile data or a failed add (a negative index), nothing is
  // placed.
  if (!page || metafile.Data().empty()) return;
  const int index = AddImageToList(metafile);
  if (index < 0) return;
  auto item = std::make_unique<TgtImageItem>();
  // The image item takes the metafile's own size at x, y and the engine's image settings, except
  // that its output format is forced to EMF.
  item->Rect = {x, y, x + metafile.Width(), y + metafile.Height()};
  item->ImageIndex = index;
  item->ImageSettings = ImageSettings();
  item->ImageSettings.OutputImageFormat = ifEMF;
  page->Items.push_back(std::move(item));
}

}  // namespace duetto::rtf
