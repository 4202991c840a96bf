// Paragraph layout: word wrap, the overflow of a paragraph onto continuation paragraphs, and the
// placing of its lines. Every width comes from the FontMeasure; nothing here knows a page.
#include "engine/paragraph_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace duetto::engine {

namespace {

bool isBlankOrControl(char16_t c) { return c <= 0x20; }

std::u16string_view trim(std::u16string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && isBlankOrControl(s[b])) ++b;
  while (e > b && isBlankOrControl(s[e - 1])) --e;
  return s.substr(b, e - b);
}

constexpr std::size_t kNoStop = static_cast<std::size_t>(-1);

// wrapText from text[from] on. With `stopAtLine`, stops before starting the line of that index
// and returns where its text would begin (the lines before it are final); otherwise wraps
// everything and returns text.size(). `lineStarts`, when given, receives the start of each
// line begun here. `separators`, when given, is a stretch [first, second) of the text known to
// hold no word separator (second: the next one, or the end), kept up to date across calls.
std::size_t wrapFrom(std::u16string_view text, std::size_t from, TgtTextLines& lines, double firstLineWidth,
                     double lineWidth, FontMeasure& font, std::size_t stopAtLine,
                     std::vector<std::size_t>* lineStarts, std::pair<std::size_t, std::size_t>* separators) {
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
  double room = available() - font.width(lines.back());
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
      font.advances(text.substr(at, upTo - at), piece);
      textAdvances.insert(textAdvances.end(), piece.begin(), piece.end());
    }
  };
  auto measureTo = [&](std::size_t to) {  // text[base, to) measured afterwards
    if (base + textAdvances.size() < to) measureMore(to);
  };
  // Half of a surrogate pair on a line of its own, as the line would measure it.
  auto loneHalf = [&](char16_t half) -> long long {
    font.advances(std::u16string_view(&half, 1), single);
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

}  // namespace

void wrapText(std::u16string_view text, TgtTextLines& lines, double firstLineWidth, double lineWidth,
              FontMeasure& font) {
  wrapFrom(text, 0, lines, firstLineWidth, lineWidth, font, kNoStop, nullptr, nullptr);
}

std::size_t overflowingLines(double height, std::size_t lineCount, double lineHeight, double nextLineHeight,
                             double lineSpacing) {
  const double room = height - static_cast<double>(lineCount) * lineHeight * lineSpacing;
  const double step = lineHeight * lineSpacing;
  const double stepNext = nextLineHeight * lineSpacing;
  std::size_t move = stepNext > 0 ? static_cast<std::size_t>(std::ceil(-room / stepNext)) + 1 : lineCount;
  // At least as many lines as the overflow needs in the paragraph's own font.
  move = std::max(move, static_cast<std::size_t>(std::ceil(-room / step - 1e-9)));
  return std::min(move, lineCount);
}

double linesHeight(std::size_t lineCount, double lineSpacing, FontMeasure& font) {
  return static_cast<double>(lineCount) * font.lineHeight() * lineSpacing;
}

double roomLeft(const ParagraphBox& box, std::size_t lineCount, FontMeasure& font) {
  return box.height - linesHeight(lineCount, box.lineSpacing, font);
}

Overflow layOutOverflow(TgtTextLines& lines, const ParagraphBox& own, FontMeasure& ownFont, double room,
                        const ParagraphBox& next, FontMeasure& nextFont, std::size_t rounds) {
  // The joined text is built once. A continuation that certainly overflows keeps only its first
  // lines and the rest of the joined text is carried forward to the next one, instead of being
  // wrapped to its end, joined and wrapped again on every page: that keeps a long text linear.
  Overflow overflow;
  TgtTextLines* target = &lines;  // the paragraph that overflows: the given one, then the last continuation
  const ParagraphBox* targetBox = &own;
  FontMeasure* targetFont = &ownFont;
  std::u16string carried;  // the joined text of the lines moved out of the last full paragraph
  std::size_t from = 0;    // where the text still to place begins in it
  bool carrying = false;   // the target already gave its overflowing lines up to `carried`
  std::vector<std::size_t> starts;
  // A stretch of `carried` known to hold no word separator: a word longer than a page is then
  // not scanned to its end again on every page.
  std::pair<std::size_t, std::size_t> separators{1, 0};
  while (room < 0 && rounds-- > 0) {
    if (!carrying) {
      const double step = targetFont->lineHeight() * targetBox->lineSpacing;
      if (step <= 0 || next.height < step || target->empty()) break;
      const std::size_t move = overflowingLines(targetBox->height, target->size(), targetFont->lineHeight(),
                                                nextFont.lineHeight(), targetBox->lineSpacing);
      const std::size_t first = target->size() - move;
      std::size_t length = 0;
      for (std::size_t i = first; i < target->size(); ++i) length += (*target)[i].size() + 1;
      carried.clear();
      carried.reserve(length);
      for (std::size_t i = first; i < target->size(); ++i) {
        const std::u16string& line = (*target)[i];
        // A blank that ended or began a moved line is kept, so the words on either side stay
        // apart (a word that filled its line to the last pixel left its blank to the next line).
        const std::u16string_view trimmed = trim(line);
        if (i > first && !trimmed.empty() && line.front() == u' ' && !carried.empty() &&
            carried.back() != u' ') {
          carried += u' ';
        }
        carried.append(trimmed);
        if (i + 1 < target->size() && !line.empty() && isBlankOrControl(line.back()) && !carried.empty() &&
            carried.back() != u' ') {
          carried += u' ';
        }
      }
      target->resize(first);
      from = 0;
      separators = {1, 0};  // nothing known of the new text
    }

    TgtTextLines continuation;
    const double fli = next.firstLineIndent;
    const double step = nextFont.lineHeight() * next.lineSpacing;
    // Lines that certainly overflow the continuation: the first count whose height exceeds it.
    std::size_t overflowAt = 0;
    const bool nextRoundRuns = rounds > 0 && step > 0 && next.height >= step;
    if (nextRoundRuns) {
      overflowAt = static_cast<std::size_t>(std::max(0.0, std::floor(next.height / step)));
      while (roomLeft(next, overflowAt, nextFont) >= 0) ++overflowAt;
    }
    carrying = false;
    starts.clear();
    const std::size_t stop = nextRoundRuns ? overflowAt : kNoStop;
    const std::size_t stoppedAt = wrapFrom(carried, from, continuation, next.width - fli, next.width,
                                           nextFont, stop, &starts, &separators);
    if (stoppedAt < carried.size()) {
      // At least overflowAt + 1 lines: how many stay must not depend on how many more follow.
      const std::size_t least = overflowAt + 1;
      const std::size_t most = least + (carried.size() - stoppedAt);
      auto kept = [&](std::size_t count) {
        return count - overflowingLines(next.height, count, nextFont.lineHeight(), nextFont.lineHeight(),
                                        next.lineSpacing);
      };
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
        while (from < carried.size() && isBlankOrControl(carried[from])) ++from;
        while (carried.size() > from && isBlankOrControl(carried.back())) carried.pop_back();
        continuation.resize(keep);
        carrying = true;
        room = -1;  // it overflows: the next round continues from `from`
      } else {
        // Rare: the count kept varies with the total. Wrap it all, as without carrying.
        continuation.clear();
        wrapFrom(carried, from, continuation, next.width - fli, next.width, nextFont, kNoStop, nullptr,
                 &separators);
      }
    }
    if (!carrying) room = roomLeft(next, continuation.size(), nextFont);
    overflow.continuations.push_back(std::move(continuation));
    target = &overflow.continuations.back();
    targetBox = &next;
    targetFont = &nextFont;
  }
  overflow.room = room;
  return overflow;
}

std::vector<PlacedLine> placeParagraphLines(const TgtParagraphItem& item, FontMeasure& font) {
  std::vector<PlacedLine> placed;
  placed.reserve(item.Lines.size());
  const TgtTextFormatting& tf = item.TextFormatting;
  const double h = font.lineHeight();
  const double step = h * tf.LineSpacing();
  for (std::size_t i = 0; i < item.Lines.size(); ++i) {
    const std::u16string& raw = item.Lines[i];
    const std::u16string_view t = trim(raw);
    const double fli = i == 0 ? tf.FirstLineIndentPx() : 0.0;
    const double a = item.Width - fli;
    double x = item.X + tf.LeftIndentPx() + fli;
    const double y = item.Y + static_cast<double>(i) * step;
    // Only a line that is not left-aligned needs its width.
    const auto width = [&] { return font.width(t); };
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
              const double offset = font.width(t.substr(0, start));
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

}  // namespace duetto::engine
