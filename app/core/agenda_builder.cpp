// The agenda export: page setup, footer band, title block and the questions with their
// answer lines, written through the engine interface with a page-break estimate per paragraph.

#include "app/core/agenda_builder.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/core/about_info.h"
#include "codec/cp1252.h"
#include "codec/stored_text.h"
#include "config/build_config.h"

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
constexpr const char16_t* kAsterisks = u"****************************************************************";  // 64
constexpr double kRuleLength = 170;  // mm: ends 2 mm short of the right margin

// The lines of an answer file: CR LF, CR and LF each end a line, a break after the last line
// adds none, an empty file has none. A file that does not exist reads as no lines (a
// question added in the question editor has no answer file yet); any other failure throws.
std::vector<std::u16string> ReadAnswerLines(const fs::path& file) {
    std::error_code ec;
    if (fs::status(file, ec).type() == fs::file_type::not_found) return {};
    const std::u16string text = codec::decodeStoredTextToUtf16(readWholeFile(file));
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// One run of the builder over one engine.
class TAgendaWriter {
public:
    explicit TAgendaWriter(TgtCustomDocumentEngine& engine) : engine_(engine), doc_(engine) {}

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
        paraWidth_ = page.Width() - page.LeftMargin() - page.RightMargin() -
                     doc_.TextFormatting().LeftIndent() - doc_.TextFormatting().RightIndent();
    }

    void StartBody() { remainingHeight_ = doc_.Page().Height(); }

    // The band repeated on every page: the maker's line with its web address (the writers
    // turn the address into a link), the legal notice and a rule.
    void WriteFooter() {
        doc_.BeginFooter();
        UseFont(6, false);
        doc_.TextFormatting().SetBeforeSpace(1);
        doc_.TextFormatting().Alignment = alignCenter;
        WriteParagraph(codec::utf8ToUtf16(std::string("Produced by Duetto Meetings software from ") +
                                          config::kMakerName + ". More tools available at " +
                                          config::kWebAddress));
        WriteParagraph(codec::utf8ToUtf16(legalNotice(engine_.Clock().Now().Year)));
        doc_.TextFormatting().Alignment = alignLeft;
        doc_.BeginPara();
        doc_.Pen().Color = clBlack;
        doc_.Line(0, 0, kRuleLength, 0);
        doc_.EndPara();
        doc_.EndFooter();
    }

    void WriteTitleBlock(const TUserDetails& details) {
        doc_.TextFormatting().Alignment = alignLeft;
        doc_.TextFormatting().SetBeforeSpace(1);
        UseFont(14, false);
        WriteAnswerBlock(kAsterisks);
        UseFont(14, true);
        WriteAnswerBlock(u"Duetto Meeting Agenda");
        UseFont(12, false);
        WriteAnswerBlock(u"Prepared By: " + codec::utf8ToUtf16(details.userName));
        WriteAnswerBlock(codec::utf8ToUtf16(details.jobTitle + ", " + details.companyName));
        WriteAnswerBlock(u"Line Manager: " + codec::utf8ToUtf16(details.lineManager));
        const TFormatSettings& formats = engine_.FormatSettings();
        WriteAnswerBlock(u"Date: " + FormatDateTime(formats.ShortDateFormat, engine_.Clock().Now(), formats));
        UseFont(14, false);
        WriteAnswerBlock(kAsterisks);
    }

    void WriteQuestion(std::string_view question, const std::vector<std::u16string>& answerLines) {
        UseFont(12, false);
        doc_.TextFormatting().SetBeforeSpace(5);
        WriteAnswerBlock(codec::utf8ToUtf16(question));
        UseFont(10, false);
        doc_.TextFormatting().SetBeforeSpace(1);
        for (const std::u16string& line : answerLines) WriteAnswerBlock(line);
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

TAgendaResult Failure(std::string detail) {
    TAgendaResult result;
    result.outcome = TAgendaOutcome::Failed;
    result.errorDetail = std::move(detail);
    return result;
}

TAgendaResult Quietly(TAgendaOutcome outcome) {
    TAgendaResult result;
    result.outcome = outcome;
    return result;
}

}  // namespace

std::string AgendaFileFilter(std::string_view extension) {
    if (extension == "pdf") return "Portable Document Format (*.pdf)";
    if (extension == "rtf") return "Rich Text Format (*.rtf)";
    throw std::invalid_argument("No agenda format for the extension \"" + std::string(extension) + "\"");
}

TAgendaResult BuildAgenda(TgtCustomDocumentEngine& reportEngine, std::string_view extension,
                          const TAgendaSources& sources, const TChooseSaveFile& chooseFile) {
    try {
        sources.settingsFile.LoadUserSettings(sources.userSettings);

        IgtDocumentEngine& doc = reportEngine;
        doc.Preferences().SetOpenAfterCreate(true);
        doc.Preferences().SetShowSetupDialog(false);

        const std::optional<std::string> chosen =
            chooseFile(TSaveFileRequest{kProposedName, std::string(extension), AgendaFileFilter(extension)});
        if (!chosen) return Quietly(TAgendaOutcome::Cancelled);
        doc.SetFileName(*chosen);

        TAgendaWriter writer(reportEngine);
        writer.SetUpPage();
        doc.BeginDoc();
        if (reportEngine.EngineStatus() != esBegun) return Quietly(TAgendaOutcome::NotBegun);

        writer.StartBody();
        writer.WriteFooter();
        writer.WriteTitleBlock(sources.userSettings.details);
        const std::vector<std::string>& questions = sources.store.questionList();
        for (int n = 1; n <= static_cast<int>(questions.size()); ++n) {
            writer.WriteQuestion(questions[static_cast<std::size_t>(n - 1)],
                                 ReadAnswerLines(sources.store.thisAnswerPath(n)));
        }
        doc.EndDoc();

        TAgendaResult result;
        result.outcome = TAgendaOutcome::Written;
        result.path = reportEngine.OutputFiles().empty() ? doc.FileName() + "." + doc.FileExtension()
                                                         : reportEngine.OutputFiles().front();
        return result;
    } catch (const std::exception& error) {
        return Failure(error.what());
    } catch (...) {
        return Failure("Unknown error");
    }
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

TAgendaResult ExportAgenda(std::string_view extension, const TAgendaSources& sources,
                           const TChooseSaveFile& chooseFile, const TPrepareEngine& prepare) {
    std::unique_ptr<TgtCustomDocumentEngine> reportEngine;
    try {
        reportEngine = CreateReportEngine(extension);
        if (prepare) prepare(*reportEngine);
    } catch (const std::exception& error) {
        return Failure(error.what());
    }
    return BuildAgenda(*reportEngine, extension, sources, chooseFile);
}

}  // namespace duetto::workbook
