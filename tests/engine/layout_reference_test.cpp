// The paragraph layout against a straightforward reference kept here: the word wrap that
// measures every candidate part from its start, and the overflow that joins all moved lines
// and wraps them again on every page. The engine does the same in linear time; on random
// texts (long words, blanks, line breaks, controls, characters outside the code page,
// surrogate pairs) and tiny to wide paragraphs, both must give the same lines on the same pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/support/recording_engine.h"

namespace duetto::engine {
namespace {

// Widths that differ from character to character (controls 0), so that cuts fall unevenly.
class VariedWidthMeasurer : public ITextMeasurer {
 public:
  TSize TextExtent(std::u16string_view text, const TFont&, int) override {
    if (text.empty()) return {};
    int width = 0;
    for (char16_t c : text) width += c < 0x20 ? 0 : 2 + (c * 7) % 9;
    return {width, 16};
  }
};

bool IsBlankOrControl(char16_t c) { return c <= 0x20; }

std::u16string_view Trim(std::u16string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && IsBlankOrControl(s[b])) ++b;
  while (e > b && IsBlankOrControl(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The word wrap as first written: a binary search over prefixes measured from their start.
void ReferenceWrap(TgtCustomDocumentEngine& engine, std::u16string_view text, TgtTextLines& lines,
                   double firstLineWidth, double lineWidth, const TFont& font) {
  if (lineWidth <= 0) return;
  if (lines.empty()) lines.emplace_back();
  auto widthOf = [&](std::u16string_view s) -> double { return engine.MeasureText(s, font).cx; };
  auto available = [&]() { return lines.size() < 2 ? firstLineWidth : lineWidth; };
  double room = available() - widthOf(lines.back());
  auto isSeparator = [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n' || c == 0; };
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    std::size_t j = i;
    if (text[j] == u' ' || text[j] == 0) ++j;
    if (!(j < n && (text[j] == u'\r' || text[j] == u'\n') && j == i)) {
      while (j < n && !isSeparator(text[j])) ++j;
    }
    std::u16string word(text.substr(i, j - i));
    word.erase(std::remove(word.begin(), word.end(), u'\0'), word.end());
    bool lineBreak = false;
    std::size_t next = j;
    if (j < n) {
      if (text[j] == u' ') {
        word += u' ';
        next = j + 1;
      } else if (text[j] == u'\r' || text[j] == u'\n') {
        lineBreak = true;
        next = j + 1;
        if (text[j] == u'\r' && next < n && text[next] == u'\n') ++next;
      } else {
        next = j + 1;
      }
    }
    const double w = widthOf(word);
    if (w > 0) {
      if (w <= room) {
        lines.back() += word;
        room -= w;
      } else {
        std::u16string_view rest = word;
        double restWidth = w;
        bool reuse = w > lineWidth && lines.back().empty() && widthOf(rest.substr(0, 1)) <= available();
        for (;;) {
          if (!reuse) lines.emplace_back();
          reuse = false;
          const double limit = available();
          if (restWidth <= limit) {
            lines.back() += std::u16string(rest);
            room = limit - widthOf(lines.back());
            break;
          }
          std::size_t lo = 1;
          std::size_t hi = rest.size();
          while (lo < hi) {
            const std::size_t mid = (lo + hi + 1) / 2;
            if (widthOf(rest.substr(0, mid)) <= limit)
              lo = mid;
            else
              hi = mid - 1;
          }
          lines.back() += std::u16string(rest.substr(0, lo));
          rest = rest.substr(lo);
          if (rest.empty()) {
            room = limit - widthOf(lines.back());
            break;
          }
          restWidth = widthOf(rest);
        }
      }
    }
    if (lineBreak) {
      lines.back() += u"\r\n";
      lines.emplace_back();
      room = lineWidth;
    }
    i = next;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
}

// One paragraph laid out as first written: its lines on the first page, then one list of
// lines per continuation page.
struct ReferenceParagraph {
  std::vector<TgtTextLines> pages;
  double firstHeight = 0;
  double regionHeight = 0;
  double width = 0;
  double indent = 0;
  double spacing = 1;
  double lineHeight = 16;
  TFont font;
  // The one change the engine makes: a blank that began a moved line (the trailing blank of a
  // word that filled the line before it to the last pixel) is kept too, so the two words do not
  // run together on the later page.
  bool keepBlankThatBeganALine = false;

  void Write(TgtCustomDocumentEngine& engine, std::u16string_view text) {
    if (pages.empty()) pages.emplace_back();
    auto height = [&](std::size_t page) { return page == 0 ? firstHeight : regionHeight; };
    auto used = [&](const TgtTextLines& lines) {
      return static_cast<double>(lines.size()) * lineHeight * spacing;
    };
    std::size_t current = pages.size() - 1;
    ReferenceWrap(engine, text, pages[current], width - indent, width, font);
    double room = height(current) - used(pages[current]);
    std::size_t rounds = text.size() + pages[current].size() + 4;
    while (room < 0 && rounds-- > 0) {
      const double step = lineHeight * spacing;
      TgtTextLines& lines = pages[current];
      if (step <= 0 || regionHeight < step || lines.empty()) break;
      std::size_t move = static_cast<std::size_t>(std::ceil(-room / step)) + 1;
      move = std::max(move, static_cast<std::size_t>(std::ceil(-room / step - 1e-9)));
      move = std::min(move, lines.size());
      std::u16string joined;
      const std::size_t first = lines.size() - move;
      for (std::size_t i = first; i < lines.size(); ++i) {
        const std::u16string& line = lines[i];
        if (keepBlankThatBeganALine && i > first && !Trim(line).empty() && line.front() == u' ' &&
            !joined.empty() && joined.back() != u' ') {
          joined += u' ';
        }
        joined.append(Trim(line));
        if (i + 1 < lines.size() && !line.empty() && IsBlankOrControl(line.back()) && !joined.empty() &&
            joined.back() != u' ') {
          joined += u' ';
        }
      }
      lines.resize(first);
      pages.emplace_back();
      current = pages.size() - 1;
      ReferenceWrap(engine, joined, pages[current], width - indent, width, font);
      room = regionHeight - used(pages[current]);
    }
  }
};

// Records every paragraph's lines with the page it is rendered on.
class LineRecorder : public testing::TgtRecordingEngine {
 public:
  std::vector<std::pair<int, TgtTextLines>> Paragraphs;
  void RenderParagraphItem(TgtParagraphItem& item) override {
    Paragraphs.emplace_back(CurrentPageNumber(), item.Lines);
    TgtRecordingEngine::RenderParagraphItem(item);
  }
};

// Flavour 0: words and single blanks. 1: also long words, line breaks, NULs, characters
// outside the code page, surrogate pairs and lone halves. 2: also runs of blanks and controls.
std::u16string RandomText(std::mt19937& random, std::size_t length, int flavour) {
  static const std::u16string letters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,-";
  std::u16string text;
  auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  auto letter = [&] { return letters[static_cast<std::size_t>(pick(static_cast<int>(letters.size())))]; };
  while (text.size() < length) {
    const int kind = flavour == 0 ? 0 : pick(100);
    if (kind < 60) {
      const int wordLength = pick(10) == 0 ? 1 + pick(60) : 1 + pick(9);
      for (int k = 0; k < wordLength; ++k) text += letter();
      if (flavour < 2 || pick(4) != 0) {
        text += u' ';
      } else {
        text += std::u16string(static_cast<std::size_t>(1 + pick(3)), u' ');
      }
    } else if (kind < 70) {
      text += std::u16string(static_cast<std::size_t>(1 + pick(200)), u'm');  // a long word
    } else if (kind < 78) {
      static const char16_t* breaks[] = {u"\r\n", u"\r", u"\n", u"\r\n\r\n"};
      text += breaks[pick(4)];
    } else if (kind < 80) {
      text += u'\0';
    } else if (kind < 88) {
      static const char16_t others[] = {u'\u00e9', u'\u20ac', u'\u0416', u'\u4e2d', u'\ufffd'};
      text += others[pick(5)];
    } else if (kind < 92) {
      text += pick(2) ? u"\U0001F600" : u"\xD800";  // a pair, or a lone half
    } else if (flavour == 2) {
      text += pick(2) ? static_cast<char16_t>(1 + pick(0x1F)) : u' ';  // tab and the other controls
    } else {
      text += letter();
    }
  }
  return text;
}

std::u16string Visible(const std::vector<TgtTextLines>& pages) {
  std::u16string visible;
  for (const auto& lines : pages) {
    for (const auto& line : lines) {
      for (char16_t c : line) {
        if (c > 0x20) visible += c;
      }
    }
  }
  return visible;
}

TEST(LayoutReference, WordWrapGivesTheSameLines) {
  std::mt19937 random(12345);
  LineRecorder engine;
  engine.SetTextMeasurer(std::make_shared<VariedWidthMeasurer>());
  for (int round = 0; round < 3000; ++round) {
    const std::u16string text = RandomText(random, random() % 300, static_cast<int>(random() % 3));
    const double width = 1 + random() % 120;
    const double first = static_cast<double>(random() % 140) - 10;
    TgtTextLines start;
    if (random() % 3 == 0) start.push_back(RandomText(random, random() % 12, 1));
    TgtTextLines expected = start;
    TgtTextLines actual = start;
    ReferenceWrap(engine, text, expected, first, width, engine.Font());
    EngineFontMeasure font(engine, engine.Font());
    wrapText(text, actual, first, width, font);
    ASSERT_EQ(actual, expected) << "round " << round << " width " << width << " first " << first;
  }
}

TEST(LayoutReference, ParagraphsOverSeveralPagesGiveTheSameLines) {
  std::mt19937 random(777);
  int overflowing = 0;
  int glued = 0;
  for (int round = 0; round < 1500; ++round) {
    // Runs of blanks and controls at the edges of moved lines are trimmed anew on every page
    // by the reference but only once by the engine, so flavour 2 is left to the word wrap test.
    const int flavour = static_cast<int>(random() % 2);
    LineRecorder engine;
    engine.SetTextMeasurer(std::make_shared<VariedWidthMeasurer>());
    engine.SetMeasurementUnit(muPixels);
    engine.Page().SetPaperSize(TgtPaperSize::Custom);
    engine.Page().SetWidth(10 + random() % 300);
    // At least two lines a page: a region of one line moves every line on every page (both
    // ways fill pages with nothing until the rounds run out), which says nothing here.
    engine.Page().SetHeight(24 + 48 + random() % 200);
    engine.Page().SetTopMargin(random() % 24);
    engine.TextFormatting().SetFirstLineIndent(random() % 4 == 0 ? random() % 40 : 0);
    engine.TextFormatting().SetLineSpacing(random() % 3 == 0 ? 0.75 + (random() % 6) * 0.25 : 1.0);
    engine.BeginDoc();
    engine.BeginPara();
    if (!engine.InParagraph()) continue;
    ReferenceParagraph reference;
    const TgtRect region = engine.Region();
    reference.regionHeight = region.Bottom - region.Top;
    reference.firstHeight = region.Bottom - (region.Top + engine.CursorY());
    reference.width = region.Right - region.Left;
    reference.indent = engine.TextFormatting().FirstLineIndentPx();
    reference.spacing = engine.TextFormatting().LineSpacing();
    reference.font = engine.Font();
    ReferenceParagraph kept = reference;
    kept.keepBlankThatBeganALine = true;
    const int calls = 1 + static_cast<int>(random() % 3);
    for (int call = 0; call < calls; ++call) {
      const std::u16string text = RandomText(random, random() % 1500, flavour);
      reference.Write(engine, text);
      kept.Write(engine, text);
      engine.WriteParaText(text);
    }
    engine.EndPara();
    engine.EndDoc();
    overflowing += reference.pages.size() > 2;
    std::vector<TgtTextLines> pages;
    for (std::size_t p = 0; p < engine.Paragraphs.size(); ++p) {
      ASSERT_EQ(engine.Paragraphs[p].first, static_cast<int>(p) + 1) << "round " << round;
      pages.push_back(engine.Paragraphs[p].second);
    }
    // The engine keeps the blank that began a moved line (the reference dropped it and glued
    // the two words together): otherwise every line is the same. Where the reference glued
    // words the characters are still the same, only blanks differ.
    ASSERT_EQ(pages.size(), kept.pages.size()) << "round " << round;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      ASSERT_EQ(pages[p], kept.pages[p]) << "round " << round << " page " << p + 1;
    }
    if (pages != reference.pages) {
      ++glued;
      ASSERT_EQ(Visible(pages), Visible(reference.pages)) << "round " << round;
    }
  }
  EXPECT_GT(overflowing, 300);  // the cases carried over several pages were exercised
  std::cout << overflowing << " paragraphs over three pages or more, " << glued
            << " where the reference glued two words\n";
}

}  // namespace
}  // namespace duetto::engine
