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

class TNoLauncher : public engine::ILauncher {
public:
    void Open(const std::string&) override {}
};

class AgendaReadersTest : public ::testing::Test {
protected:
    // Exports the stored meeting at the fixed moment into the output folder as `name`.
    fs::path Export(std::string_view extension, const std::string& name) {
        store.LoadQuestions();
        const TAgendaResult result = ExportAgenda(
            extension, TAgendaSources{store, settingsFile, userSettings},
            [&](const TSaveFileRequest&) { return std::optional<std::string>((output / name).string()); },
            [&](engine::TgtCustomDocumentEngine& e) {
                e.SetClock(std::make_shared<engine::TFixedClock>(FixedMoment()));
                e.SetLauncher(std::make_shared<TNoLauncher>());
            });
        EXPECT_EQ(result.outcome, TAgendaOutcome::Written) << result.errorDetail;
        return result.path;
    }

    TempFolder data;
    TempFolder output;
    TAnswerStore store{data.path()};
    TSettingsFile settingsFile{data.path()};
    TUserSettings userSettings;
};

struct TWord {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// The words of one page as pdftotext places them (points, origin top-left).
std::vector<TWord> PageWords(const fs::path& pdf, int page) {
    const std::string html = RunCommand("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                        " " + Quoted(pdf) + " - 2>&1");
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<TWord> words;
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
    TMeeting meeting = SmallMeeting();
    std::string tabbed;
    for (int i = 0; i < 9; ++i) tabbed += "Budget\t\t1200 EUR\tTom\t\tdue Friday\t";
    std::string packed;  // no blank at all: the line breaks inside the run
    for (int i = 0; i < 40; ++i) packed += "ab\tcd\t";
    meeting.thisAnswers[1] = tabbed + "\r\n" + packed + "\r\n\tIndented\tcolumns\t\tend\r\n" +
                             "odd\x01" "bytes\x0B" "in\x0C" "this\x1B" "line\r\n";
    StoreMeeting(data.path(), meeting);

    const fs::path pdf = Export("pdf", "Tabs.pdf");
    const std::vector<TWord> words = PageWords(pdf, 1);
    ASSERT_GT(words.size(), 40u);
    int tabLines = 0;
    for (const TWord& w : words) {
        EXPECT_LE(w.xMax, kRightEdge + 0.5) << w.text << " at " << w.xMin;
        EXPECT_GE(w.xMin, kLeftEdge - 0.5) << w.text;
        if (w.text == "cd") ++tabLines;
    }
    EXPECT_EQ(tabLines, 40);
    const std::string expanded = RunCommand("qpdf --qdf --object-streams=disable " + Quoted(pdf) + " -");
    EXPECT_EQ(expanded.find("\\t"), std::string::npos);
    for (char c : {'\x01', '\x09', '\x0B', '\x0C', '\x1B'}) EXPECT_EQ(expanded.find(c), std::string::npos) << int(c);
    const std::string text = RunCommand("pdftotext -layout " + Quoted(pdf) + " -");
    EXPECT_NE(text.find("odd bytes in this line"), std::string::npos) << text;

    const std::string rtf = ReadBytes(Export("rtf", "Tabs.rtf"));
    for (char c : {'\x01', '\x09', '\x0B', '\x0C', '\x1B'}) EXPECT_EQ(rtf.find(c), std::string::npos) << int(c);
    EXPECT_NE(rtf.find("Budget\\~\\~\\~\\~\\~\\~\\~\\~1200 EUR"), std::string::npos);
    EXPECT_NE(rtf.find("odd\\~bytes\\~in\\~this\\~line"), std::string::npos);
}

struct TLinkAnnotation {
    double left, bottom, right, top;
    std::string uri;
};

// The link annotations of a PDF, as qpdf reads them back.
std::vector<TLinkAnnotation> LinkAnnotations(const fs::path& pdf) {
    const std::string expanded = RunCommand("qpdf --qdf --object-streams=disable " + Quoted(pdf) + " -");
    static const std::regex rect(R"(/Rect \[\s*([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s*\])");
    static const std::regex uri(R"(/URI \(([^)]*)\))");
    std::vector<TLinkAnnotation> links;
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
    TMeeting meeting = SmallMeeting();
    meeting.thisAnswers[1] = "Read " + address + " first, then www.short.example and write to " + mail + "\r\n";
    StoreMeeting(data.path(), meeting);

    const fs::path pdf = Export("pdf", "Wrapped.pdf");
    std::vector<TLinkAnnotation> pieces;
    int shortLinks = 0;
    for (const TLinkAnnotation& link : LinkAnnotations(pdf)) {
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
    const std::vector<TWord> words = PageWords(pdf, 1);
    const double pageHeight = 850.0104;
    for (const TLinkAnnotation& piece : pieces) {
        bool covered = false;
        for (const TWord& w : words) {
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

}  // namespace
}  // namespace duetto::workbook::test
