// The agenda as readers show it, for answers with features beyond plain words: tabs and other
// control bytes, addresses that wrap over lines, and page breaks as LibreOffice and pandoc lay
// out the RTF.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "agenda_test_support.h"
#include "app/core/agenda_builder.h"

namespace duetto::workbook::test {
namespace {

class NoLauncher : public engine::ILauncher {
 public:
  void Open(const std::string&) override {}
};

class AgendaReadersTest : public ::testing::Test {
 protected:
  // Exports the meeting stored in `folder` (the data folder by default) at the fixed moment
  // into the output folder as `name`.
  fs::path Export(std::string_view extension, const std::string& name, const fs::path& folder = {}) {
    AnswerStore store(folder.empty() ? data.path() : folder);
    SettingsFile settingsFile(folder.empty() ? data.path() : folder);
    UserSettings userSettings;
    store.LoadQuestions();
    const AgendaResult result = ExportAgenda(
        extension, AgendaSources{store, settingsFile, userSettings},
        [&](const SaveFileRequest&) { return std::optional<std::string>((output / name).string()); },
        [&](engine::TgtCustomDocumentEngine& e) {
          e.SetClock(std::make_shared<engine::TFixedClock>(FixedMoment()));
          e.SetLauncher(std::make_shared<NoLauncher>());
        });
    EXPECT_EQ(result.outcome, AgendaOutcome::kWritten) << result.errorDetail;
    return result.path;
  }

  TempFolder data;
  TempFolder output;
};

struct Word {
  double xMin, yMin, xMax, yMax;
  std::string text;
};

// The words of one page as pdftotext places them (points, origin top-left).
std::vector<Word> PageWords(const fs::path& pdf, int page) {
  const std::string html = RunCommand("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                      std::to_string(page) + " " + Quoted(pdf) + " - 2>&1");
  static const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<Word> words;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    words.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return words;
}

// A4 at the engine's size, with the agenda's 20 mm side margins, in points.
constexpr double kPageWidth = 601.02;
constexpr double kRightEdge = kPageWidth - 20.0 / 25.4 * 72.0;
constexpr double kLeftEdge = 20.0 / 25.4 * 72.0;

// Tabs and other control bytes take the width they were measured with: no glyph of a tabbed
// line passes the right margin, and no raw control byte reaches either file.
TEST_F(AgendaReadersTest, TabsAndControlBytesStayInsideTheMargins) {
  Meeting meeting = SmallMeeting();
  std::string tabbed;
  for (int i = 0; i < 9; ++i) tabbed += "Budget\t\t1200 EUR\tTom\t\tdue Friday\t";
  std::string packed;  // no blank at all: the line breaks inside the run
  for (int i = 0; i < 40; ++i) packed += "ab\tcd\t";
  meeting.thisAnswers[1] = tabbed + "\r\n" + packed + "\r\n\tIndented\tcolumns\t\tend\r\n" +
                           "odd\x01"
                           "bytes\x0B"
                           "in\x0C"
                           "this\x1B"
                           "line\r\n";
  StoreMeeting(data.path(), meeting);

  const fs::path pdf = Export("pdf", "Tabs.pdf");
  const std::vector<Word> words = PageWords(pdf, 1);
  ASSERT_GT(words.size(), 40u);
  int tabLines = 0;
  for (const Word& w : words) {
    EXPECT_LE(w.xMax, kRightEdge + 0.5) << w.text << " at " << w.xMin;
    EXPECT_GE(w.xMin, kLeftEdge - 0.5) << w.text;
    if (w.text == "cd") ++tabLines;
  }
  EXPECT_EQ(tabLines, 40);
  const std::string expanded = RunCommand("qpdf --qdf --object-streams=disable " + Quoted(pdf) + " -");
  EXPECT_EQ(expanded.find("\\t"), std::string::npos);
  for (char c : {'\x01', '\x09', '\x0B', '\x0C', '\x1B'})
    EXPECT_EQ(expanded.find(c), std::string::npos) << int(c);
  const std::string text = RunCommand("pdftotext -layout " + Quoted(pdf) + " -");
  EXPECT_NE(text.find("odd bytes in this line"), std::string::npos) << text;

  const std::string rtf = ReadBytes(Export("rtf", "Tabs.rtf"));
  for (char c : {'\x01', '\x09', '\x0B', '\x0C', '\x1B'}) EXPECT_EQ(rtf.find(c), std::string::npos) << int(c);
  EXPECT_NE(rtf.find("Budget\\~\\~\\~\\~\\~\\~\\~\\~1200 EUR"), std::string::npos);
  EXPECT_NE(rtf.find("odd\\~bytes\\~in\\~this\\~line"), std::string::npos);
}

struct LinkAnnotation {
  double left, bottom, right, top;
  std::string uri;
};

// The link annotations of a PDF, as qpdf reads them back.
std::vector<LinkAnnotation> LinkAnnotations(const fs::path& pdf) {
  const std::string expanded = RunCommand("qpdf --qdf --object-streams=disable " + Quoted(pdf) + " -");
  static const std::regex rect(R"(/Rect \[\s*([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s*\])");
  static const std::regex uri(R"(/URI \(([^)]*)\))");
  std::vector<LinkAnnotation> links;
  std::size_t at = 0;
  for (std::size_t end; (end = expanded.find("endobj", at)) != std::string::npos; at = end + 6) {
    const std::string object = expanded.substr(at, end - at);
    if (object.find("/Subtype /Link") == std::string::npos) continue;
    std::smatch r, u;
    if (!std::regex_search(object, r, rect) || !std::regex_search(object, u, uri)) continue;
    const double x1 = std::stod(r[1]), y1 = std::stod(r[2]), x2 = std::stod(r[3]), y2 = std::stod(r[4]);
    links.push_back({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), u[1]});
  }
  return links;
}

// An address longer than a line is cut over several lines: every line piece is a link to the
// whole address, in the PDF one annotation per piece; the RTF keeps it as one field.
TEST_F(AgendaReadersTest, AddressWrappedOverLinesIsLinkedOnEveryPiece) {
  std::string address = "http://www.velmora.example/reports/2026/";
  for (int i = 0; i < 12; ++i) address += "quarterly-summary-" + std::to_string(i) + "/";
  address += "index.html?from=agenda";
  const std::string mail = "someone.with.a.long.name@velmora.example";
  Meeting meeting = SmallMeeting();
  meeting.thisAnswers[1] = "Read " + address + " first, then www.short.example and write to " + mail + "\r\n";
  StoreMeeting(data.path(), meeting);

  const fs::path pdf = Export("pdf", "Wrapped.pdf");
  std::vector<LinkAnnotation> pieces;
  int shortLinks = 0;
  for (const LinkAnnotation& link : LinkAnnotations(pdf)) {
    if (link.uri == address) pieces.push_back(link);
    if (link.uri == "www.short.example") ++shortLinks;
    EXPECT_TRUE(link.uri.find("quarterly") == std::string::npos || link.uri == address) << link.uri;
    EXPECT_LE(link.right, kRightEdge + 0.5) << link.uri;
  }
  // The address runs over three lines at least; each piece is a line lower than the one before.
  ASSERT_GE(pieces.size(), 3u);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    EXPECT_LT(pieces[i].top, pieces[i - 1].top);
    EXPECT_NEAR(pieces[i].left, kLeftEdge, 0.5);  // continuation pieces start their lines
  }
  EXPECT_EQ(shortLinks, 1);

  // The words pdftotext finds on the link's lines lie inside the annotations that cover them.
  const std::vector<Word> words = PageWords(pdf, 1);
  const double pageHeight = 850.0104;
  for (const LinkAnnotation& piece : pieces) {
    bool covered = false;
    for (const Word& w : words) {
      const double mid = pageHeight - (w.yMin + w.yMax) / 2;
      if (mid > piece.bottom && mid < piece.top && w.text.find("quarterly") != std::string::npos) {
        covered = covered || (w.xMin >= piece.left - 1 && w.xMin < piece.right);
      }
    }
    EXPECT_TRUE(covered) << piece.top;
  }

  const std::string rtf = ReadBytes(Export("rtf", "Wrapped.rtf"));
  EXPECT_NE(rtf.find("{HYPERLINK \"" + address + "\"}}"), std::string::npos);
  EXPECT_NE(rtf.find("{HYPERLINK \"mailto:" + mail + "\"}}"), std::string::npos);
}

bool HaveProgram(const std::string& name) {
  int status = 0;
  RunCommand("command -v " + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

int PageCount(const fs::path& pdf) {
  const std::string info = RunCommand("pdfinfo " + Quoted(pdf) + " 2>&1");
  std::smatch m;
  return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
}

// The first line of text on each page, cut to its first 20 characters: the two layouts may
// wrap a long line one word apart, but a page must start with the same paragraph.
std::vector<std::string> PageStarts(const fs::path& pdf) {
  std::vector<std::string> starts;
  for (int page = 1, pages = PageCount(pdf); page <= pages; ++page) {
    const std::string text = RunCommand("pdftotext -f " + std::to_string(page) + " -l " +
                                        std::to_string(page) + " " + Quoted(pdf) + " - 2>/dev/null");
    std::string first;
    for (std::size_t at = 0; at < text.size() && first.empty();) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      first = std::regex_replace(text.substr(at, end - at), std::regex("^\\s+|\\s+$"), "");
      at = end + 1;
    }
    starts.push_back(first.substr(0, 20));
  }
  return starts;
}

std::string Lines(int first, int count, int question) {
  std::string lines;
  for (int k = first; k < first + count; ++k)
    lines += "Line " + std::to_string(k) + " of answer " + std::to_string(question) + "\r\n";
  return lines;
}

std::string Sentences(int count) {
  std::string text;
  for (int k = 0; k < count; ++k)
    text += (k ? " " : "") + std::string("sentence") + std::to_string(k) + " part";
  return text;
}

// Agendas of several pages, and how the engine broke them into pages.
std::vector<std::pair<std::string, Meeting>> LongAgendas() {
  std::vector<std::pair<std::string, Meeting>> agendas;
  Meeting base = SmallMeeting();
  base.questions.clear();
  base.thisAnswers.clear();
  base.lastAnswers.clear();

  Meeting longAnswers = base;
  for (int i = 1; i <= 10; ++i) {
    longAnswers.questions.push_back(std::to_string(i) + ". Question number " + std::to_string(i) +
                                    " of the month?");
    longAnswers.thisAnswers[i] = i % 2 ? Sentences(120) + "\r\n" + Lines(1, 2, i) : "Short answer\r\n";
  }
  agendas.emplace_back("long answers", longAnswers);

  Meeting blankLines = longAnswers;
  for (int i = 1; i <= 10; ++i) {
    std::string answer;
    for (int k = 1; k < 25; ++k) answer += k % 3 ? Lines(k, 1, i) : "\r\n";
    blankLines.thisAnswers[i] = answer;
  }
  agendas.emplace_back("blank lines", blankLines);

  Meeting manyQuestions = base;
  for (int i = 1; i <= 60; ++i) {
    manyQuestions.questions.push_back(std::to_string(i) + ". Question " + std::to_string(i) + "?");
    manyQuestions.thisAnswers[i] = Lines(1, 2, i);
  }
  agendas.emplace_back("many questions", manyQuestions);

  // A first page the engine fills to its very bottom. Answer lines: 0 a short line, -1 an
  // empty one, n a paragraph of n phrases.
  const std::vector<std::pair<int, std::vector<int>>> filled = {{14, {0, 15}},
                                                                {9, {67, 0, 0, 0, 0, 0, 0, 0, 0}},
                                                                {14, {}},
                                                                {15, {0, 0, 76, 0, 0, 0, 0, 0, 0, 0, 20, 50}},
                                                                {13, {0, 0, 0, 61, 0, 0, 0, 0, 0, 0, 16, 0}},
                                                                {8, {0, 0, 0, 44, 0, 0, 0, 0, 27, 0, 0}}};
  Meeting fullPage = base;
  for (std::size_t q = 0; q < filled.size(); ++q) {
    const int i = static_cast<int>(q) + 1;
    std::string question = std::to_string(i) + ". Question " + std::to_string(i);
    for (int w = 0; w < filled[q].first; ++w) question += " word";
    fullPage.questions.push_back(question + "?");
    std::string answer;
    for (std::size_t k = 0; k < filled[q].second.size(); ++k) {
      const int kind = filled[q].second[k];
      answer += kind == 0 ? Lines(static_cast<int>(k), 1, i) : kind < 0 ? "\r\n" : Sentences(kind) + "\r\n";
    }
    fullPage.thisAnswers[i] = answer;
  }
  agendas.emplace_back("page filled to its bottom", fullPage);
  return agendas;
}

// LibreOffice lays the RTF out in as many pages as the PDF has, each starting with the same
// paragraph: no empty answer line grows to a full line, no page spills an empty paragraph onto
// a page of its own.
TEST_F(AgendaReadersTest, RtfInLibreOfficeHasThePdfsPages) {
  if (!HaveProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  std::vector<std::pair<std::string, std::string>> documents;  // name, file stem
  std::string files;
  for (const auto& [name, meeting] : LongAgendas()) {
    const std::string stem = std::regex_replace(name, std::regex(" "), "-");
    const fs::path folder = data / stem;
    fs::create_directory(folder);
    StoreMeeting(folder, meeting);
    Export("pdf", stem + ".pdf", folder);
    files += " " + Quoted(Export("rtf", stem + ".rtf", folder));
    documents.emplace_back(name, stem);
  }
  const fs::path converted = output / "lo";
  int status = 0;
  const std::string log =
      RunCommand("cd " + Quoted(output.path()) + " && soffice -env:UserInstallation=file://" +
                     (output / "lo-profile").string() + " --headless --convert-to pdf --outdir " +
                     Quoted(converted) + files + " 2>&1",
                 &status);
  ASSERT_EQ(status, 0) << log;
  for (const auto& [name, stem] : documents) {
    SCOPED_TRACE(name);
    const std::vector<std::string> ours = PageStarts(output / (stem + ".pdf"));
    EXPECT_GE(ours.size(), 2u);
    EXPECT_EQ(PageStarts(converted / (stem + ".pdf")), ours);
  }
}

// pandoc has no pages of its own; as a second reader it must find every question and answer
// line of the RTF in order, and no empty answer line may turn into text.
TEST_F(AgendaReadersTest, PandocReadsTheWholeRtf) {
  if (!HaveProgram("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  const auto agendas = LongAgendas();
  const Meeting& meeting = agendas[1].second;  // blank lines
  StoreMeeting(data.path(), meeting);
  const fs::path rtf = Export("rtf", "Agenda.rtf");
  int status = 0;
  const std::string text =
      RunCommand("pandoc -f rtf -t plain --wrap=none " + Quoted(rtf) + " 2>/dev/null", &status);
  ASSERT_EQ(status, 0);
  std::size_t at = 0;
  for (const auto& [n, answer] : meeting.thisAnswers) {
    const std::string& question = meeting.questions[static_cast<std::size_t>(n - 1)];
    at = text.find(question, at);
    ASSERT_NE(at, std::string::npos) << question;
    for (std::size_t b = 0, e; (e = answer.find("\r\n", b)) != std::string::npos; b = e + 2) {
      if (e == b) continue;
      const std::string line = answer.substr(b, e - b);
      at = text.find(line, at);
      ASSERT_NE(at, std::string::npos) << line;
    }
  }
  EXPECT_EQ(text.find("\n\n\n"), std::string::npos);  // an empty line adds no paragraph of its own
}

}  // namespace
}  // namespace duetto::workbook::test
