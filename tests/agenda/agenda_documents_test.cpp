// The agenda as real files: PDF through TgtPDFEngine and RTF through TgtRTFEngine, checked by
// outside readers (qpdf, poppler's pdftotext and pdffonts, LibreOffice) and by golden text.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>

#include "agenda_test_support.h"
#include "app/core/about_info.h"
#include "app/core/agenda_builder.h"
#include "config/build_config.h"
#include "engine/pdf/pdf_engine.h"
#include "tests/support/text_samples.h"

namespace duetto::workbook::test {
namespace {

class RecordingLauncher : public engine::ILauncher {
 public:
  void Open(const std::string& path) override { opened.push_back(path); }
  std::vector<std::string> opened;
};

class AgendaDocumentsTest : public ::testing::Test {
 protected:
  // Exports the stored meeting at the fixed moment; the dialog answers with `name` in the
  // output folder.
  AgendaResult Export(std::string_view extension, const std::string& name) {
    store.LoadQuestions();
    return ExportAgenda(
        extension, AgendaSources{store, settingsFile, userSettings},
        [&](const SaveFileRequest&) { return std::optional<std::string>((output / name).string()); },
        [&](engine::TgtCustomDocumentEngine& e) {
          e.SetClock(std::make_shared<engine::TFixedClock>(FixedMoment()));
          e.SetLauncher(launcher);
        });
  }

  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  static std::string PdfText(const fs::path& pdf) {
    int status = 0;
    std::string text = RunCommand("pdftotext -enc UTF-8 " + Quoted(pdf) + " - 2>&1", &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }

  // The document as LibreOffice reads it, converted with a profile of its own: "txt" gives
  // the body text, "html" the footer too.
  std::string ConvertRtf(const fs::path& rtf, const std::string& format) {
    const std::string profile = "file://" + (output / "lo-profile").string();
    const fs::path folder = output / format;
    int status = 0;
    const std::string filter = format == "txt" ? "txt:Text" : format;
    const std::string log =
        RunCommand("cd " + Quoted(output.path()) + " && soffice -env:UserInstallation=" + profile +
                       " --headless --convert-to " + filter + " --outdir " + Quoted(folder) + " " +
                       Quoted(rtf) + " 2>&1",
                   &status);
    EXPECT_EQ(status, 0) << log;
    fs::path converted = folder / rtf.filename();
    converted.replace_extension("." + format);
    EXPECT_TRUE(fs::exists(converted)) << log;
    return ReadBytes(converted);
  }

  TempFolder data;
  TempFolder output;
  AnswerStore store{data.path()};
  SettingsFile settingsFile{data.path()};
  UserSettings userSettings;
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
};

TEST_F(AgendaDocumentsTest, PdfOfTheSmallMeeting) {
  StoreMeeting(data.path(), SmallMeeting());
  const AgendaResult result = Export("pdf", "Agenda.pdf");
  ASSERT_EQ(result.outcome, AgendaOutcome::kWritten) << result.errorDetail;
  const fs::path pdf = output / "Agenda.pdf";
  ASSERT_EQ(fs::path(result.path), pdf);
  EXPECT_EQ(launcher->opened, std::vector<std::string>{pdf.string()});

  int status = 0;
  const std::string check = RunCommand("qpdf --check " + Quoted(pdf) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << check;

  const std::string text = PdfText(pdf);
  ExpectMatchesGolden("small_meeting_pdf.txt", text);
  // The footer's address is a link.
  const std::string expanded = RunCommand("qpdf --qdf --object-streams=disable " + Quoted(pdf) + " -");
  EXPECT_EQ(Count(expanded, "/URI (" + std::string(config::kWebAddress)), 1);

  const std::string fonts = RunCommand("pdffonts " + Quoted(pdf));
  EXPECT_TRUE(std::regex_search(fonts, std::regex("\\nArial +TrueType"))) << fonts;
  EXPECT_TRUE(std::regex_search(fonts, std::regex("\\nArial,Bold +TrueType"))) << fonts;
}

TEST_F(AgendaDocumentsTest, RtfOfTheSmallMeetingReadsTheSameInLibreOffice) {
  StoreMeeting(data.path(), SmallMeeting());
  // A name typed without extension gets the format's extension.
  const AgendaResult result = Export("rtf", "Agenda");
  ASSERT_EQ(result.outcome, AgendaOutcome::kWritten) << result.errorDetail;
  const fs::path rtf = output / "Agenda.rtf";
  ASSERT_EQ(fs::path(result.path), rtf);
  EXPECT_EQ(ReadBytes(rtf).rfind("{\\rtf1", 0), 0u);

  ExpectMatchesGolden("small_meeting_rtf.txt", ConvertRtf(rtf, "txt"));
  // The footer band with the maker's line, its link and the legal notice.
  const std::string html = ConvertRtf(rtf, "html");
  const std::size_t footer = html.find("<div title=\"footer\">");
  ASSERT_NE(footer, std::string::npos) << html;
  const std::string footerHtml = html.substr(footer);
  std::string flat = std::regex_replace(footerHtml, std::regex("\\s+"), " ");
  EXPECT_NE(flat.find("Produced by Duetto Meetings software from Velmora. More tools available at"),
            std::string::npos)
      << flat;
  EXPECT_NE(flat.find("<a href=\"" + std::string(config::kWebAddress)), std::string::npos) << flat;
  EXPECT_NE(flat.find("2007-2026 Velmora. All rights reserved."), std::string::npos) << flat;
}

// Several pages: the footer with its link is on every page of the PDF, and the RTF carries
// every answer line.
TEST_F(AgendaDocumentsTest, FooterAndLinkOnEveryPageOfALongAgenda) {
  Meeting meeting = SmallMeeting();
  std::string longAnswer;
  for (int i = 1; i <= 150; ++i) longAnswer += "Point " + std::to_string(i) + " of a long answer\r\n";
  meeting.thisAnswers[1] = longAnswer;
  StoreMeeting(data.path(), meeting);

  ASSERT_EQ(Export("pdf", "Long.pdf").outcome, AgendaOutcome::kWritten);
  const fs::path pdf = output / "Long.pdf";
  const std::string info = RunCommand("pdfinfo " + Quoted(pdf));
  std::smatch pagesMatch;
  ASSERT_TRUE(std::regex_search(info, pagesMatch, std::regex("Pages: +([0-9]+)"))) << info;
  const int pages = std::stoi(pagesMatch[1]);
  EXPECT_GE(pages, 3);

  const std::string text = PdfText(pdf);
  EXPECT_EQ(Count(text, "More tools available at " + std::string(config::kWebAddress)), pages);
  EXPECT_EQ(Count(text, legalNotice(2026)), pages);
  const std::string expanded = RunCommand("qpdf --qdf --object-streams=disable " + Quoted(pdf) + " -");
  EXPECT_EQ(Count(expanded, "/URI (" + std::string(config::kWebAddress)), pages);
  // Answer lines in order, none lost at a page break.
  std::size_t at = 0;
  for (int i = 1; i <= 150; ++i) {
    const std::string line = "Point " + std::to_string(i) + " of a long answer";
    at = text.find(line, at);
    ASSERT_NE(at, std::string::npos) << line;
  }

  ASSERT_EQ(Export("rtf", "Long.rtf").outcome, AgendaOutcome::kWritten);
  const std::string rtfText = ConvertRtf(output / "Long.rtf", "txt");
  at = 0;
  for (int i = 1; i <= 150; ++i) {
    const std::string line = "Point " + std::to_string(i) + " of a long answer";
    at = rtfText.find(line, at);
    ASSERT_NE(at, std::string::npos) << line;
  }
}

// The agenda files byte for byte (PDF without compression, whose bytes depend on zlib): the
// agenda's content model feeds the page layout, and the files must stay as they were.
TEST_F(AgendaDocumentsTest, FilesOfTheSmallMeetingByteForByte) {
  StoreMeeting(data.path(), SmallMeeting());
  store.LoadQuestions();
  for (const char* extension : {"pdf", "rtf"}) {
    const std::string name = std::string("small_meeting.") + extension;
    const AgendaResult result = ExportAgenda(
        extension, AgendaSources{store, settingsFile, userSettings},
        [&](const SaveFileRequest&) { return std::optional<std::string>((output / name).string()); },
        [&](engine::TgtCustomDocumentEngine& e) {
          e.SetClock(std::make_shared<engine::TFixedClock>(FixedMoment()));
          if (auto* pdf = dynamic_cast<pdf::TgtPDFEngine*>(&e)) pdf->Compression().Enabled = false;
        });
    ASSERT_EQ(result.outcome, AgendaOutcome::kWritten) << result.errorDetail;
    ExpectMatchesGolden(name, ReadBytes(output / name));
  }
}

// Names, questions and answers in every script read back exactly from the PDF (poppler's text
// layer, with every composite font embedded) and from the RTF as LibreOffice reads it.
TEST_F(AgendaDocumentsTest, EveryScriptReadsBackExactlyFromPdfAndLibreOffice) {
  const auto& samples = duetto::test::textSamples();
  // The five bytes Windows-1252 leaves undefined stand for C1 control characters, which
  // readers show each in their own way; the documents are given the samples without them.
  const auto withoutUndefined = [](const std::string& utf8) {
    std::string kept;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto at = [&](std::size_t k) {
        return k < utf8.size() ? static_cast<unsigned char>(utf8[k]) : 0;
      };
      if (at(i) == 0xC2 && at(i + 1) >= 0x80 && at(i + 1) <= 0x9F) {
        i += 1;
      } else {
        kept += utf8[i];
      }
    }
    return kept;
  };
  std::string questions = "\xce\xa4\xce\xb9 \xcf\x80\xce\xad\xcf\x84\xcf\x85\xcf\x87\xce\xb1;\n";  // Greek
  for (const auto& sample : samples) questions += std::string(sample.name) + "\n";
  store.WriteQuestionsText(questions);
  store.WriteAnswer(1,
                    "\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e\xe7\x9a\x84\xe4\xbc\x9a\xe8\xae\xae");  // Chinese
  for (std::size_t i = 0; i < samples.size(); ++i) {
    store.WriteAnswer(static_cast<int>(i) + 2, withoutUndefined(samples[i].utf8));
  }
  // A long Chinese line, which has no blanks to wrap at, for the right margin below.
  std::string longChinese;
  const auto chinese =
      std::find_if(samples.begin(), samples.end(), [](const auto& t) { return t.name == "Chinese"; });
  ASSERT_NE(chinese, samples.end());
  for (int i = 0; i < 12; ++i) longChinese += chinese->utf8;
  questions += "Long\nLatin\n";
  store.WriteQuestionsText(questions);
  store.WriteAnswer(static_cast<int>(samples.size()) + 2, longChinese);
  store.WriteAnswer(static_cast<int>(samples.size()) + 3, std::string(200, 'W'));
  settingsFile.CreateDefaultSettings();
  const std::string name = "\xc5\x81ukasz \xc5\xbb\xc3\xb3\xc5\x82\xc4\x87";
  settingsFile.SaveUserDetails({name, "\xd0\x98\xd0\xbd\xd0\xb6\xd0\xb5\xd0\xbd\xd0\xb5\xd1\x80",
                                "Caf\xc3\xa9 Ltd", "\xea\xb9\x80\xeb\xaf\xbc\xec\xa4\x80"});
  std::vector<std::string> expected{
      "Prepared By: " + name, "\xd0\x98\xd0\xbd\xd0\xb6\xd0\xb5\xd0\xbd\xd0\xb5\xd1\x80, Caf\xc3\xa9 Ltd",
      "Line Manager: \xea\xb9\x80\xeb\xaf\xbc\xec\xa4\x80",
      "\xce\xa4\xce\xb9 \xcf\x80\xce\xad\xcf\x84\xcf\x85\xcf\x87\xce\xb1;",
      "\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e\xe7\x9a\x84\xe4\xbc\x9a\xe8\xae\xae"};
  for (const auto& sample : samples) expected.push_back(withoutUndefined(sample.utf8));

  ASSERT_EQ(Export("pdf", "Scripts.pdf").outcome, AgendaOutcome::kWritten);
  const fs::path pdf = output / "Scripts.pdf";
  int status = 0;
  const std::string check = RunCommand("qpdf --check " + Quoted(pdf) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << check;
  // Poppler marks right-to-left text with embedding controls (U+202B ... U+202C).
  const std::string text = std::regex_replace(PdfText(pdf), std::regex("\xe2\x80[\xaa-\xae]"), "");
  for (const std::string& line : expected)
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << "\n" << text;
  // Measured with the faces that draw it, the wrapped Chinese ends within one character (10
  // points) of where the wrapped Latin word ends: measured as anything narrower, its lines
  // would run far into the margin.
  const std::string boxes = RunCommand("pdftotext -bbox " + Quoted(pdf) + " -");
  const std::regex wordBox(
      "<word xMin=\"[0-9.]+\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)<");
  double latinRight = 0;
  double chineseRight = 0;
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), wordBox); it != std::sregex_iterator();
       ++it) {
    const double right = std::stod((*it)[1]);
    const std::string word = (*it)[2];
    if (word.rfind("WWWW", 0) == 0) latinRight = std::max(latinRight, right);
    if (word.rfind(chinese->utf8, 0) == 0) chineseRight = std::max(chineseRight, right);
  }
  EXPECT_GT(latinRight, 500.0) << boxes;
  EXPECT_GT(chineseRight, 400.0) << boxes;
  EXPECT_LE(chineseRight, latinRight + 10) << boxes;
  std::string joined;  // the long line, wherever it was wrapped
  const std::size_t longAt = text.find("Long\n");
  ASSERT_NE(longAt, std::string::npos) << text;
  std::istringstream after(text.substr(longAt + 5));
  for (std::string line; std::getline(after, line) && !line.empty();) joined += line;
  EXPECT_EQ(joined, longChinese);
  const std::string fonts = RunCommand("pdffonts " + Quoted(pdf));
  EXPECT_GE(Count(fonts, " CID "), 2) << fonts;  // Liberation Sans and a CJK face at least
  std::istringstream rows(fonts);
  for (std::string row; std::getline(rows, row);) {
    if (row.find(" CID ") == std::string::npos) continue;
    EXPECT_TRUE(std::regex_search(row, std::regex("Identity-H +yes +yes +yes"))) << row;
  }

  ASSERT_EQ(Export("rtf", "Scripts.rtf").outcome, AgendaOutcome::kWritten);
  const std::string rtfText = ConvertRtf(output / "Scripts.rtf", "txt");
  for (const std::string& line : expected)
    EXPECT_NE(rtfText.find(line + "\n"), std::string::npos) << line << "\n" << rtfText;
}

TEST_F(AgendaDocumentsTest, OutputThatCannotBeCreatedFails) {
  StoreMeeting(data.path(), SmallMeeting());
  for (const char* extension : {"pdf", "rtf"}) {
    const AgendaResult result = Export(extension, "no-such-folder/Agenda");
    EXPECT_EQ(result.outcome, AgendaOutcome::kFailed) << extension;
    EXPECT_FALSE(fs::exists(output / "no-such-folder")) << extension;
  }
}

// An answer file that cannot be read stops the export after the document has begun; the
// agenda saved earlier under the chosen name stays as it was, with nothing beside it.
TEST_F(AgendaDocumentsTest, EarlierAgendaSurvivesAnExportThatFailsMidway) {
  StoreMeeting(data.path(), SmallMeeting());
  fs::remove(data / "answer2_this.txt");
  fs::create_directory(data / "answer2_this.txt");
  for (const char* extension : {"pdf", "rtf"}) {
    const fs::path earlier = output / (std::string("Agenda.") + extension);
    const std::string bytes = std::string("earlier agenda\0\r\n", 17) + extension;
    WriteBytes(earlier, bytes);
    const AgendaResult result = Export(extension, "Agenda");
    EXPECT_EQ(result.outcome, AgendaOutcome::kFailed) << extension;
    EXPECT_EQ(ReadBytes(earlier), bytes) << extension;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(output.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = extension == std::string("pdf")
                                                  ? std::vector<std::string>{"Agenda.pdf"}
                                                  : std::vector<std::string>{"Agenda.pdf", "Agenda.rtf"};
    EXPECT_EQ(names, expected) << extension;
  }
  EXPECT_TRUE(launcher->opened.empty());
}

}  // namespace
}  // namespace duetto::workbook::test
