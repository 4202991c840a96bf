// The PDF writer's links: an annotation for each address found in a line of text, and the
// pieces of an address that a paragraph wrapped over several lines, each linked to the whole.
#include <algorithm>
#include <string_view>

#include "codec/cp1252.h"
#include "engine/link_finder.h"
#include "engine/pdf/pdf_engine.h"
#include "engine/pdf/pdf_text.h"

namespace duetto::pdf {

using namespace duetto::engine;
// Literals appended with their length known, not measured again on every append.
using namespace std::string_view_literals;

namespace {

// Blanks and control characters removed from both ends.
std::u16string trimBlanks(std::u16string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return std::u16string(s.substr(b, e - b));
}

// Whether the lines, joined as written, may hold a link: a line may, or the seam where two
// meet may ("ww" at the end of one and "w." at the start of the next).
bool linesMayHoldLink(const TgtTextLines& lines) {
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

}  // namespace

void TgtCustomPDFEngine::writeLinkAnnotations(std::u16string_view text, const TFont& font, double x0,
                                              double top, double h) {
  if (!MayHoldLink(text)) return;  // nearly every line: no copy, no search
  std::u16string rest(text);
  double left = x0;
  for (;;) {
    int p = 0;
    const std::u16string link = FindNextLink(rest, p);
    if (link.empty() || p < 1) break;
    const int n = NextObjectNumber();
    left += MeasureText(std::u16string_view(rest).substr(0, static_cast<std::size_t>(p - 1)), font).cx *
            pointsPerPixel_;
    const double right = left + MeasureText(trimBlanks(link), font).cx * pointsPerPixel_;
    writeLinkAnnotation(link, left, right, top, h, n);

    left = right;
    const std::size_t next = static_cast<std::size_t>(p - 1) + link.size();
    if (next >= rest.size()) break;
    rest.erase(0, next);
  }
}

// A line that holds pieces of addresses wrapped over several lines: each piece gets its own
// annotation going to the whole address; links wholly inside the rest of the line are found
// as on any other line.
void TgtCustomPDFEngine::writeLinkPieces(std::u16string_view text, const std::vector<LinkPiece>& pieces,
                                         const TFont& font, double x0, double top, double h) {
  std::vector<LinkPiece> all = pieces;
  std::size_t from = 0, to = text.size();
  for (const LinkPiece& piece : pieces) {
    if (piece.Start == 0) from = std::max(from, piece.Length);
    if (piece.Start + piece.Length >= text.size()) to = std::min(to, piece.Start);
  }
  if (from < to) {
    const std::u16string middle(text.substr(from, to - from));
    int p = 0;
    for (;;) {
      const std::u16string link = FindNextLink(middle, p);
      if (link.empty() || p < 1) break;
      all.push_back({from + static_cast<std::size_t>(p - 1), link.size(), link});
      p += static_cast<int>(link.size());
    }
  }
  std::sort(all.begin(), all.end(), [](const LinkPiece& a, const LinkPiece& b) { return a.Start < b.Start; });
  for (const LinkPiece& piece : all) {
    const int n = NextObjectNumber();
    const std::u16string_view shown = std::u16string_view(text).substr(piece.Start, piece.Length);
    const double left =
        x0 + MeasureText(std::u16string_view(text).substr(0, piece.Start), font).cx * pointsPerPixel_;
    const double right = left + MeasureText(trimBlanks(shown), font).cx * pointsPerPixel_;
    writeLinkAnnotation(piece.Target, left, right, top, h, n);
  }
}

void TgtCustomPDFEngine::writeLinkAnnotation(const std::u16string& link, double left, double right,
                                             double top, double h, int n) {
  doc_->pageAnnotations += " " + ObjectReference(n);
  std::string action;
  const std::string target = codec::encodeCp1252(trimBlanks(link));
  if (link.find(u'@') != std::u16string::npos) {
    std::string enc;
    EncryptStringData("mailto:" + target, n, 0, enc);
    action = "/S/URI /URI<" + HexEncode(enc) + ">\r\n";
  } else if (link.find(u":\\") != std::u16string::npos) {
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
  std::string body = "/Type/Annot/Border []/H/I/Subtype/Link/F 0/C [11 00 01]/Rect [";
  AppendPDFNumber(body, left);
  body += ' ';
  AppendPDFNumber(body, top);
  body += ' ';
  AppendPDFNumber(body, right);
  body += ' ';
  AppendPDFNumber(body, top - h);
  body += "]\r\n/A\r\n<<\r\n" + action + ">>";
  WriteObject(body, n, true);
}

std::vector<std::vector<TgtCustomPDFEngine::LinkPiece>> TgtCustomPDFEngine::wrappedLinkPieces(
    const TgtTextLines& lines) {
  // The lines as the writer draws them (controls as blanks), joined as they were written.
  std::u16string joined;
  std::vector<std::size_t> lineStart, textStart, textEnd;
  for (const std::u16string& raw : lines) {
    const std::u16string line = BlankControls(raw);
    const std::u16string trimmed = trimBlanks(line);
    std::size_t lead = 0;
    while (lead < line.size() && line[lead] <= u' ') ++lead;
    lineStart.push_back(joined.size());
    textStart.push_back(joined.size() + lead);
    textEnd.push_back(joined.size() + lead + trimmed.size());
    joined += line;
  }
  auto lineOf = [&](std::size_t at) {
    return static_cast<std::size_t>(std::upper_bound(lineStart.begin(), lineStart.end(), at) -
                                    lineStart.begin()) -
           1;
  };
  std::vector<std::vector<LinkPiece>> pieces(lines.size());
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
  if (!wrapped) pieces.clear();
  return pieces;
}

// Paragraphs: an address too long for its line is cut over several lines. Each line piece of
// it is linked to the whole address; the rest of a line is searched on its own, and the lines
// of a paragraph that cannot hold a link are not searched at all.
void TgtCustomPDFEngine::RenderParagraphItem(TgtParagraphItem& item) {
  if (!PlainSheetPreferences().ActiveHyperLinks() || item.Lines.size() < 2) {
    TgtCustomPlainsheetEngine::RenderParagraphItem(item);
    return;
  }
  LineLinks links;
  links.linkFree = !linesMayHoldLink(item.Lines);
  const std::vector<std::vector<LinkPiece>> pieces =
      links.linkFree ? std::vector<std::vector<LinkPiece>>() : wrappedLinkPieces(item.Lines);
  std::vector<PlacedLine> placed = PlaceParagraphLines(item);
  // Justified lines are placed word by word; their pieces keep the links of the line alone.
  const bool lineByLine = !pieces.empty() && placed.size() == item.Lines.size();
  TgtTextItem scratch;
  scratch.Font = item.Font;
  scratch.Brush = item.Brush;
  scratch.TextEffects = item.TextEffects;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    scratch.X = placed[i].X;
    scratch.Y = placed[i].Y;
    scratch.Lines.assign(1, std::move(placed[i].Text));
    links.pieces = lineByLine && !pieces[i].empty() ? &pieces[i] : nullptr;
    renderText(scratch, links);
  }
}

}  // namespace duetto::pdf
