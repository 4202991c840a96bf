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

}  // namespace
}  // namespace duetto::workbook::test
