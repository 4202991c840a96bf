// The agenda export: page setup, footer band, title block and the questions with their
// answer lines, written through the engine interface with a page-break estimate per paragraph.
// What the agenda says comes from its content model (agenda_content.h); this is its page layout.

#include "app/core/agenda_builder.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/core/about_info.h"
#include "app/core/history_store.h"
#include "codec/cp1252.h"
#include "config/build_config.h"
#include "fileio/file_error.h"

#if DUETTO_AGENDA_HAVE_PDF
#include "engine/pdf/pdf_engine.h"
#endif
#if DUETTO_AGENDA_HAVE_RTF
#include "engine/rtf/rtf_engine.h"
#endif

namespace duetto::workbook {
namespace fs = std::filesystem;
using namespace duetto::engine;

namespace {

constexpr const char* kProposedName = "Duetto Document";
constexpr const char* kAgendaFont = "Arial";
constexpr const char16_t* kAsterisks =
    u"****************************************************************";  // 64
constexpr double kRuleLength = 170;  // mm: ends 2 mm short of the right margin

// One run of the builder over one engine.
class AgendaWriter {
 public:
  explicit AgendaWriter(TgtCustomDocumentEngine& engine) : engine_(engine), doc_(engine) {}

  // Steps 5 to 7: A4 in millimetres with its bands and margins, the font, the usable width.
  void SetUpPage() {
    TgtPageSettings& page = doc_.Page();
    page.SetPaperSize(TgtPaperSize::A4);
    engine_.SetMeasurementUnit(muMM);
    page.SetHeaderHeight(10);
    page.SetFooterHeight(10);
    page.SetLeftMargin(20);
    page.SetRightMargin(20);
    page.SetBottomMargin(10);
    page.SetTopMargin(10);
    doc_.Font().Name = kAgendaFont;
    doc_.TextFormatting().SetLeftIndent(0);
    doc_.TextFormatting().SetRightIndent(0);
    paraWidth_ = page.Width() - page.LeftMargin() - page.RightMargin() - doc_.TextFormatting().LeftIndent() -
                 doc_.TextFormatting().RightIndent();
  }

  void StartBody() { remainingHeight_ = doc_.Page().Height(); }

  // The band repeated on every page: the maker's line with its web address (the writers
  // turn the address into a link), the legal notice and a rule.
  void WriteFooter(const AgendaContent& content) {
    doc_.BeginFooter();
    UseFont(6, false);
    doc_.TextFormatting().SetBeforeSpace(1);
    doc_.TextFormatting().Alignment = alignCenter;
    WriteParagraph(codec::utf8ToUtf16(content.makerLine));
    WriteParagraph(codec::utf8ToUtf16(content.legalNotice));
    doc_.TextFormatting().Alignment = alignLeft;
    doc_.BeginPara();
    doc_.Pen().Color = clBlack;
    doc_.Line(0, 0, kRuleLength, 0);
    doc_.EndPara();
    doc_.EndFooter();
  }

  void WriteTitleBlock(const AgendaContent& content) {
    doc_.TextFormatting().Alignment = alignLeft;
    doc_.TextFormatting().SetBeforeSpace(1);
    UseFont(14, false);
    WriteAnswerBlock(kAsterisks);
    UseFont(14, true);
    WriteAnswerBlock(codec::utf8ToUtf16(kAgendaTitle));
    UseFont(12, false);
    WriteAnswerBlock(codec::utf8ToUtf16(content.preparedBy));
    WriteAnswerBlock(codec::utf8ToUtf16(content.jobAndCompany));
    WriteAnswerBlock(codec::utf8ToUtf16(content.lineManager));
    WriteAnswerBlock(codec::utf8ToUtf16(content.date));
    UseFont(14, false);
    WriteAnswerBlock(kAsterisks);
  }

  void WriteQuestion(const AgendaQuestion& question) {
    UseFont(12, false);
    doc_.TextFormatting().SetBeforeSpace(5);
    WriteAnswerBlock(codec::utf8ToUtf16(question.text));
    UseFont(10, false);
    doc_.TextFormatting().SetBeforeSpace(1);
    for (const std::string& line : question.answerLines) WriteAnswerBlock(codec::utf8ToUtf16(line));
  }

 private:
  void UseFont(int size, bool bold) {
    TFont& font = doc_.Font();
    font.Size = size;
    font.Style = TFontStyles{};
    font.Style.Bold = bold;
    font.Color = clBlack;
  }

  void WriteParagraph(std::u16string_view text) {
    doc_.BeginPara();
    doc_.WriteParaText(text);
    doc_.EndPara();
  }

  // A paragraph that starts on a fresh page when the estimate says it does not fit; one
  // that still overflows is continued by the engine.
  void WriteAnswerBlock(std::u16string_view text) {
    const double lines = engine_.TextWidth(text) / paraWidth_;
    // A line's height is the font's, whatever the text: one letter tells it.
    const double needed = engine_.TextHeight(u"W") * lines;
    if (doc_.TextFormatting().BeforeSpace() + needed > remainingHeight_) doc_.NewPage();
    doc_.BeginPara();
    remainingHeight_ = doc_.WriteParaText(text) - doc_.Page().BottomMargin();
    doc_.EndPara();
  }

  TgtCustomDocumentEngine& engine_;  // for the unit, the measuring, the status and the clock
  IgtDocumentEngine& doc_;           // every document operation goes through the interface
  double paraWidth_ = 0;
  double remainingHeight_ = 0;
};

AgendaResult Failure(std::string detail) {
  AgendaResult result;
  result.outcome = AgendaOutcome::kFailed;
  result.errorDetail = std::move(detail);
  return result;
}

AgendaResult Quietly(AgendaOutcome outcome) {
  AgendaResult result;
  result.outcome = outcome;
  return result;
}

}  // namespace

std::string AgendaFileFilter(std::string_view extension) {
  if (extension == "pdf") return "Portable Document Format (*.pdf)";
  if (extension == "rtf") return "Rich Text Format (*.rtf)";
  throw std::invalid_argument("No agenda format for the extension \"" + std::string(extension) + "\"");
}

AgendaResult BuildAgenda(TgtCustomDocumentEngine& reportEngine, std::string_view extension,
                         const AgendaSources& sources, const ChooseSaveFile& chooseFile) {
  try {
    sources.settingsFile.LoadUserSettings(sources.userSettings);
  } catch (const std::exception& error) {
    return Failure(fileio::errorTextWithDetails(error));
  }
  return BuildAgendaOf(reportEngine, extension, CurrentMeetingContent(sources), chooseFile);
}

AgendaResult BuildAgendaOf(TgtCustomDocumentEngine& reportEngine, std::string_view extension,
                           const AgendaContentSource& content, const ChooseSaveFile& chooseFile) {
  try {
    IgtDocumentEngine& doc = reportEngine;
    doc.Preferences().SetOpenAfterCreate(true);
    doc.Preferences().SetShowSetupDialog(false);

    const std::optional<std::string> chosen =
        chooseFile(SaveFileRequest{kProposedName, std::string(extension), AgendaFileFilter(extension)});
    if (!chosen) return Quietly(AgendaOutcome::kCancelled);
    doc.SetFileName(*chosen);

    AgendaWriter writer(reportEngine);
    writer.SetUpPage();
    doc.BeginDoc();
    if (reportEngine.EngineStatus() != esBegun) return Quietly(AgendaOutcome::kNotBegun);

    const AgendaContent agenda = content(reportEngine.Clock().Now(), reportEngine.FormatSettings());
    writer.StartBody();
    writer.WriteFooter(agenda);
    writer.WriteTitleBlock(agenda);
    for (const AgendaQuestion& question : agenda.questions) writer.WriteQuestion(question);
    doc.EndDoc();

    AgendaResult result;
    result.outcome = AgendaOutcome::kWritten;
    result.path = reportEngine.OutputFiles().empty() ? doc.FileName() + "." + doc.FileExtension()
                                                     : reportEngine.OutputFiles().front();
    return result;
  } catch (const std::exception& error) {
    return Failure(fileio::errorTextWithDetails(error));
  } catch (...) {
    return Failure("Unknown error");
  }
}

AgendaContentSource CurrentMeetingContent(const AgendaSources& sources) {
  return [&store = sources.store, &settings = sources.userSettings](const TLocalDateTime& now,
                                                                    const TFormatSettings& formats) {
    std::vector<fs::path> answerFiles;
    for (int n = 1; n <= static_cast<int>(store.questionList().size()); ++n) {
      answerFiles.push_back(store.thisAnswerPath(n));
    }
    return agendaContent(store.questionList(), answerFiles, settings.details,
                         codec::utf16ToUtf8(FormatDateTime(formats.ShortDateFormat, now, formats)), now.Year);
  };
}

AgendaContentSource PastMeetingContent(const HistoryStore& history, std::string folderName) {
  return [&history, folderName](const TLocalDateTime& now, const TFormatSettings& formats) {
    const PastMeeting meeting = history.Load(folderName);
    std::vector<fs::path> answerFiles;
    for (std::size_t n = 1; n <= meeting.questions.size(); ++n) {
      answerFiles.push_back(history.entryPath(folderName) / ("answer" + std::to_string(n) + "_this.txt"));
    }
    TLocalDateTime day;
    day.Year = meeting.date.year;
    day.Month = meeting.date.month;
    day.Day = meeting.date.day;
    return agendaContent(meeting.questions, answerFiles, meeting.details,
                         codec::utf16ToUtf8(FormatDateTime(formats.ShortDateFormat, day, formats)), now.Year);
  };
}

std::unique_ptr<TgtCustomDocumentEngine> CreateReportEngine(std::string_view extension) {
#if DUETTO_AGENDA_HAVE_PDF
  if (extension == "pdf") {
    auto engine = std::make_unique<pdf::TgtPDFEngine>();
    // The fastest real deflate: about a fifth of the time of the default level for a file
    // a few per cent larger, and an agenda is written again whenever it is wanted.
    engine->Compression().Level = pdf::clNormal;
    return engine;
  }
#endif
#if DUETTO_AGENDA_HAVE_RTF
  if (extension == "rtf") return std::make_unique<rtf::TgtRTFEngine>();
#endif
  throw std::invalid_argument("No document engine for the extension \"" + std::string(extension) + "\"");
}

namespace {

// Creates the engine for `extension` and lets `prepare` set it up; nothing on failure.
std::unique_ptr<TgtCustomDocumentEngine> PreparedEngine(std::string_view extension,
                                                        const PrepareEngine& prepare, AgendaResult& failure) {
  try {
    std::unique_ptr<TgtCustomDocumentEngine> reportEngine = CreateReportEngine(extension);
    if (prepare) prepare(*reportEngine);
    return reportEngine;
  } catch (const std::exception& error) {
    failure = Failure(error.what());
    return nullptr;
  }
}

}  // namespace

AgendaResult ExportAgenda(std::string_view extension, const AgendaSources& sources,
                          const ChooseSaveFile& chooseFile, const PrepareEngine& prepare) {
  AgendaResult failure;
  const std::unique_ptr<TgtCustomDocumentEngine> reportEngine = PreparedEngine(extension, prepare, failure);
  if (!reportEngine) return failure;
  return BuildAgenda(*reportEngine, extension, sources, chooseFile);
}

AgendaResult ExportAgendaOf(std::string_view extension, const AgendaContentSource& content,
                            const ChooseSaveFile& chooseFile, const PrepareEngine& prepare) {
  AgendaResult failure;
  const std::unique_ptr<TgtCustomDocumentEngine> reportEngine = PreparedEngine(extension, prepare, failure);
  if (!reportEngine) return failure;
  return BuildAgendaOf(*reportEngine, extension, content, chooseFile);
}

}  // namespace duetto::workbook
