// Typesets the user manual's source text (resources/manual/manual.txt) into "Duetto Meetings.pdf"
// with the program's own PDF engine. Run at build time: typeset_manual SOURCE OUTPUT.
// Source format: "# " chapter heading (the first one is the title), "## " section heading,
// "- " list item, any other non-empty line a paragraph; empty lines only separate blocks.
// The PDF's creation date is SOURCE_DATE_EPOCH (UTC) when that is set, so that a package
// built twice from the same sources holds the same bytes.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "codec/cp1252.h"
#include "engine/pdf/pdf_engine.h"
#include "engine/services.h"

namespace {

using namespace duetto::engine;

enum class BlockKind { kTitle, kChapter, kSection, kItem, kParagraph };

struct Block {
  BlockKind kind;
  std::string text;
};

std::vector<Block> ParseManual(std::istream& in) {
  std::vector<Block> blocks;
  std::string line;
  bool haveTitle = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.rfind("## ", 0) == 0) {
      blocks.push_back({BlockKind::kSection, line.substr(3)});
    } else if (line.rfind("# ", 0) == 0) {
      blocks.push_back({haveTitle ? BlockKind::kChapter : BlockKind::kTitle, line.substr(2)});
      haveTitle = true;
    } else if (line.rfind("- ", 0) == 0) {
      blocks.push_back({BlockKind::kItem, line.substr(2)});
    } else {
      blocks.push_back({BlockKind::kParagraph, line});
    }
  }
  return blocks;
}

class ManualWriter {
 public:
  explicit ManualWriter(TgtCustomDocumentEngine& engine) : engine_(engine) {}

  void Write(const std::vector<Block>& blocks) {
    engine_.Page().SetPaperSize(TgtPaperSize::A4);
    engine_.SetMeasurementUnit(muMM);
    engine_.Page().SetHeaderHeight(0);
    engine_.Page().SetFooterHeight(10);
    engine_.Page().SetLeftMargin(25);
    engine_.Page().SetRightMargin(25);
    engine_.Page().SetTopMargin(20);
    engine_.Page().SetBottomMargin(12);
    engine_.Font().Name = "Arial";
    engine_.BeginDoc();
    if (engine_.EngineStatus() != esBegun) throw std::runtime_error("the document could not be begun");
    WriteFooter();
    remaining_ = engine_.Page().Height();
    bool firstChapter = true;
    for (const Block& block : blocks) {
      switch (block.kind) {
        case BlockKind::kTitle:
          Style(20, true, alignCenter, 0, 0);
          Paragraph(block.text, 0);
          break;
        case BlockKind::kChapter:
          // Chapters after the first start on a page of their own.
          if (!firstChapter) {
            engine_.NewPage();
            remaining_ = engine_.Page().Height();
          }
          firstChapter = false;
          Style(16, true, alignLeft, 8, 0);
          Paragraph(block.text, kKeepWithNext);
          break;
        case BlockKind::kSection:
          Style(13, true, alignLeft, 6, 0);
          Paragraph(block.text, kKeepWithNext);
          break;
        case BlockKind::kItem:
          Style(11, false, alignLeft, 1.5, 6);
          Paragraph("\xE2\x80\xA2  " + block.text, 0);  // a bullet
          break;
        case BlockKind::kParagraph:
          Style(11, false, alignLeft, 3, 0);
          Paragraph(block.text, 0);
          break;
      }
    }
    engine_.EndDoc();
  }

 private:
  static constexpr double kKeepWithNext = 25;  // mm a heading wants below itself

  void WriteFooter() {
    engine_.BeginFooter();
    Style(8, false, alignCenter, 2, 0);
    engine_.BeginPara();
    engine_.WriteParaText(u"Duetto Meetings User Manual \u2013 page <%Pg#%> of <%PgCnt%>");
    engine_.EndPara();
    engine_.EndFooter();
  }

  void Style(int size, bool bold, TgtHAlignment alignment, double beforeSpace, double leftIndent) {
    engine_.Font().Size = size;
    engine_.Font().Style = TFontStyles{};
    engine_.Font().Style.Bold = bold;
    engine_.TextFormatting().Alignment = alignment;
    engine_.TextFormatting().SetBeforeSpace(beforeSpace);
    engine_.TextFormatting().SetLeftIndent(leftIndent);
  }

  // A paragraph that starts on a new page when it (and the room a heading keeps for the
  // text after it) does not fit below the last one.
  void Paragraph(const std::string& utf8, double keepBelow) {
    const std::u16string text = duetto::codec::utf8ToUtf16(utf8);
    const TgtPageSettings& page = engine_.Page();
    const double width =
        page.Width() - page.LeftMargin() - page.RightMargin() - engine_.TextFormatting().LeftIndent();
    const double lines = static_cast<int>(engine_.TextWidth(text) / width) + 1;
    const double needed = engine_.TextFormatting().BeforeSpace() + engine_.TextHeight(text) * lines;
    if (needed + keepBelow > remaining_ - page.BottomMargin() - page.FooterHeight()) {
      engine_.NewPage();
    }
    engine_.BeginPara();
    remaining_ = engine_.WriteParaText(text);
    engine_.EndPara();
  }

  TgtCustomDocumentEngine& engine_;
  double remaining_ = 0;
};

// The moment SOURCE_DATE_EPOCH names, in UTC; none when it is unset. A value that is not a
// number of seconds is an error rather than silently today.
std::shared_ptr<IClock> SourceDateClock() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr || *value == '\0') return nullptr;
  char* end = nullptr;
  const long long seconds = std::strtoll(value, &end, 10);
  std::tm utc{};
  const std::time_t when = static_cast<std::time_t>(seconds);
  if (*end != '\0' || seconds < 0 || ::gmtime_r(&when, &utc) == nullptr) {
    throw std::runtime_error(std::string("SOURCE_DATE_EPOCH is not a number of seconds: ") + value);
  }
  return std::make_shared<TFixedClock>(LocalDateTimeOf(utc));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: typeset_manual SOURCE OUTPUT.pdf\n";
    return 2;
  }
  std::ifstream source(argv[1], std::ios::binary);
  if (!source) {
    std::cerr << "typeset_manual: cannot read " << argv[1] << "\n";
    return 1;
  }
  try {
    duetto::pdf::TgtPDFEngine engine;
    if (std::shared_ptr<IClock> clock = SourceDateClock()) engine.SetClock(std::move(clock));
    engine.Preferences().SetOpenAfterCreate(false);
    engine.Preferences().SetShowSetupDialog(false);
    engine.DocInfo().Title = u"Duetto Meetings User Manual";
    engine.DocInfo().Creator = u"Duetto Meetings";
    engine.SetFileName(argv[2]);
    ManualWriter(engine).Write(ParseManual(source));
  } catch (const std::exception& error) {
    std::cerr << "typeset_manual: " << error.what() << "\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
