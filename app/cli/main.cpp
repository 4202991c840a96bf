// duetto-agenda: writes the agenda of the meeting stored in a data folder as PDF or RTF with
// the desktop program's own builder, without dialogs and without opening a viewer. The data
// folder is only read: no missing data file is created and nothing is saved.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/core/agenda_builder.h"
#include "app/core/answer_store.h"
#include "app/core/program_folders.h"
#include "app/core/user_settings.h"
#include "app/ui/format_settings.h"
#include "codec/cp1252.h"

namespace {

namespace fs = std::filesystem;
using namespace duetto::workbook;

constexpr std::string_view kUsage =
    "Usage: duetto-agenda [--data DIR] [--date-format FMT] --pdf FILE\n"
    "       duetto-agenda [--data DIR] [--date-format FMT] --rtf FILE\n"
    "\n"
    "Writes the agenda of the Duetto Meetings meeting stored in DIR (questions.txt,\n"
    "answer<n>_this.txt, userSettings.ini) as a PDF or RTF document, exactly as the\n"
    "program's \"Save to PDF\" and \"Save to RTF\" do, without dialogs and without opening\n"
    "a viewer. The data folder is only read; no data file is created or changed.\n"
    "\n"
    "  --data DIR   the data folder (default: the one Duetto Meetings uses, see below)\n"
    "  --pdf FILE   write a PDF document to FILE\n"
    "  --rtf FILE   write an RTF document to FILE\n"
    "  --date-format FMT\n"
    "               the agenda's date: 'iso' (yyyy-mm-dd) or a pattern of d, m, y (e.g.\n"
    "               dd.mm.yyyy); by default the short date format of the locale that\n"
    "               LC_ALL, LC_TIME or LANG names, as in the desktop program\n"
    "  --help       show this text\n"
    "\n"
    "FILE's extension is replaced by .pdf or .rtf (one is added when it has none); an\n"
    "existing file of that name is overwritten. The path written is printed on success.\n"
    "Without --data, the data folder is this program's own folder when it is a portable\n"
    "copy or a build tree the user may write, else $XDG_DATA_HOME/duetto-meetings\n"
    "(default ~/.local/share/duetto-meetings).\n"
    "Exit status: 0 written, 1 the export failed, 2 wrong arguments.\n";

struct TOptions {
    fs::path dataFolder;
    std::string extension;  // "pdf" or "rtf"
    std::string output;
    std::optional<std::string> dateFormat;
    bool help = false;
};

int UsageError(const std::string& text) {
    std::cerr << "duetto-agenda: " << text << "\n" << "Try 'duetto-agenda --help'.\n";
    return 2;
}

// Parses the arguments; an error text on failure.
std::optional<std::string> ParseArguments(int argc, char** argv, TOptions& options) {
    bool haveData = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> value;
        if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return std::nullopt;
        }
        if (arg != "--data" && arg != "--pdf" && arg != "--rtf" && arg != "--date-format") return "unknown argument '" + arg + "'";
        if (!value) {
            if (i + 1 >= argc) return "'" + arg + "' needs a value";
            value = argv[++i];
        }
        if (value->empty()) return "'" + arg + "' needs a value";
        if (arg == "--data") {
            if (haveData) return "'--data' given twice";
            haveData = true;
            options.dataFolder = *value;
        } else if (arg == "--date-format") {
            if (options.dateFormat) return "'--date-format' given twice";
            options.dateFormat = *value == "iso" ? std::string("yyyy-mm-dd") : *value;
        } else {
            if (!options.extension.empty()) return "give exactly one of '--pdf' and '--rtf'";
            options.extension = arg.substr(2);
            options.output = *value;
        }
    }
    if (options.extension.empty()) return "give one of '--pdf FILE' and '--rtf FILE'";
    if (!haveData) {
        // The desktop program's data folder, never the working directory.
        try {
            options.dataFolder = locateProgramFolders().data;
        } catch (const std::exception& error) {
            return std::string(error.what()) + " Give '--data DIR'.";
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    TOptions options;
    if (const auto error = ParseArguments(argc, argv, options)) return UsageError(*error);
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    std::error_code ec;
    if (!fs::is_directory(options.dataFolder, ec)) {
        std::cerr << "duetto-agenda: the data folder \"" << options.dataFolder.string()
                  << "\" does not exist or is not a folder\n";
        return 1;
    }

    // Only reading steps: the question list and, inside the builder, the details and the
    // answer files. The desktop program's "create what is missing" steps are not taken.
    TAnswerStore store(options.dataFolder);
    store.LoadQuestions();
    const TSettingsFile settingsFile(options.dataFolder);
    TUserSettings userSettings;

    // The date as the desktop program writes it: the locale's short date format.
    duetto::engine::TFormatSettings formats = duetto::ui::systemFormatSettings();
    if (options.dateFormat) formats.ShortDateFormat = duetto::codec::utf8ToUtf16(*options.dateFormat);

    const TAgendaResult result = ExportAgenda(
        options.extension, TAgendaSources{store, settingsFile, userSettings},
        [&](const TSaveFileRequest&) -> std::optional<std::string> { return options.output; },
        [&](duetto::engine::TgtCustomDocumentEngine& engine) { engine.FormatSettings() = formats; });

    switch (result.outcome) {
        case TAgendaOutcome::Written:
            std::cout << result.path << "\n";
            return 0;
        case TAgendaOutcome::Failed:
            std::cerr << "duetto-agenda: There was a problem creating the document.\n"
                      << "duetto-agenda: " << result.errorDetail << "\n";
            return 1;
        case TAgendaOutcome::Cancelled:
        case TAgendaOutcome::NotBegun:
            break;
    }
    std::cerr << "duetto-agenda: the document was not begun\n";
    return 1;
}
