// duetto-agenda: writes the agenda of the meeting stored in a data folder as PDF, RTF or
// Markdown with the desktop program's own builder, without dialogs and without opening a
// viewer; lists and searches the past meetings of its history. The data folder is only read:
// no missing data file is created and nothing is saved.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/core/agenda_builder.h"
#include "app/core/agenda_content.h"
#include "app/core/answer_store.h"
#include "app/core/history_search.h"
#include "app/core/history_store.h"
#include "app/core/program_folders.h"
#include "app/core/user_settings.h"
#include "app/ui/format_settings.h"
#include "codec/cp1252.h"
#include "engine/services.h"
#include "fileio/atomic_file.h"
#include "fileio/file_error.h"

namespace {

namespace fs = std::filesystem;
using namespace duetto::workbook;

constexpr std::string_view kUsage =
    "Usage: duetto-agenda [--data DIR] [--date-format FMT] [--meeting DATE] --pdf FILE\n"
    "       duetto-agenda [--data DIR] [--date-format FMT] [--meeting DATE] --rtf FILE\n"
    "       duetto-agenda [--data DIR] [--date-format FMT] [--meeting DATE] --markdown FILE\n"
    "       duetto-agenda [--data DIR] --list-meetings\n"
    "       duetto-agenda [--data DIR] --search WORDS\n"
    "\n"
    "Writes the agenda of the Duetto Meetings meeting stored in DIR (questions.txt,\n"
    "answer<n>_this.txt, userSettings.ini) as a PDF or RTF document, exactly as the\n"
    "program's \"Save to PDF\" and \"Save to RTF\" do, or as Markdown, without dialogs and\n"
    "without opening a viewer. Lists and searches the past meetings kept in DIR/history.\n"
    "The data folder is only read; no data file is created or changed.\n"
    "\n"
    "  --data DIR        the data folder (default: the one Duetto Meetings uses, see below)\n"
    "  --pdf FILE        write a PDF document to FILE\n"
    "  --rtf FILE        write an RTF document to FILE\n"
    "  --markdown FILE   write the agenda as Markdown (UTF-8) to FILE; '-' for standard output\n"
    "  --date-format FMT\n"
    "                    the agenda's date: 'iso' (yyyy-mm-dd) or a pattern of d, m, y (e.g.\n"
    "                    dd.mm.yyyy); by default the short date format of the locale that\n"
    "                    LC_ALL, LC_TIME or LANG names, as in the desktop program\n"
    "  --meeting DATE    the agenda of a past meeting instead of the current one: its date\n"
    "                    (YYYY-MM-DD, the first meeting of that day) or its name in the\n"
    "                    history (YYYY-MM-DD-2 for the second)\n"
    "  --list-meetings   print the past meetings, newest first: name, tab, the first words of\n"
    "                    its first answer (or 'unreadable: ' and the reason)\n"
    "  --search WORDS    print every answer line of the past meetings holding a word of an\n"
    "                    answer that holds all of WORDS (one argument or several; case and\n"
    "                    accents ignored), one hit a line: meeting, tab, question number, tab,\n"
    "                    the line\n"
    "  -h, --help        show this text\n"
    "\n"
    "For --pdf and --rtf, FILE's extension is replaced by .pdf or .rtf (one is added when it\n"
    "has none); an existing file of that name is overwritten. The path written is printed on\n"
    "success. FILE may not lie in the data folder (links and '..' resolved).\n"
    "Without --data, the data folder is this program's own folder when it is a portable\n"
    "copy or a build tree the user may write, else $XDG_DATA_HOME/duetto-meetings\n"
    "(default ~/.local/share/duetto-meetings), or duetto-meetings-data beside it when the\n"
    "program itself is installed there (a prefix of ~/.local).\n"
    "Exit status: 0 done (for --search: something found), 1 the export failed or nothing was\n"
    "found, 2 wrong arguments.\n";

struct Options {
  fs::path dataFolder;
  std::string extension;  // "pdf", "rtf" or "markdown"
  std::string output;
  std::string meeting;  // --meeting
  bool listMeetings = false;
  std::optional<std::string> search;
  std::optional<std::string> dateFormat;
  bool help = false;
};

int UsageError(const std::string& text) {
  std::cerr << "duetto-agenda: " << text << "\n"
            << "Try 'duetto-agenda --help'.\n";
  return 2;
}

// Parses the arguments; an error text on failure.
std::optional<std::string> ParseArguments(int argc, char** argv, Options& options) {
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
    if (arg == "--list-meetings") {
      if (value) return "'--list-meetings' takes no value";
      if (options.listMeetings) return "'--list-meetings' given twice";
      options.listMeetings = true;
      continue;
    }
    if (arg != "--data" && arg != "--pdf" && arg != "--rtf" && arg != "--markdown" && arg != "--meeting" &&
        arg != "--search" && arg != "--date-format") {
      return "unknown argument '" + arg + "'";
    }
    if (!value) {
      if (i + 1 >= argc) return "'" + arg + "' needs a value";
      value = argv[++i];
    }
    if (value->empty()) return "'" + arg + "' needs a value";
    if (arg == "--data") {
      if (haveData) return "'--data' given twice";
      haveData = true;
      options.dataFolder = *value;
    } else if (arg == "--meeting") {
      if (!options.meeting.empty()) return "'--meeting' given twice";
      options.meeting = *value;
    } else if (arg == "--search") {
      if (options.search) return "'--search' given twice";
      options.search = *value;
      // The words may come unquoted, as separate arguments: they are one query all the same.
      while (i + 1 < argc && argv[i + 1][0] != '-') *options.search += std::string(" ") + argv[++i];
    } else if (arg == "--date-format") {
      if (options.dateFormat) return "'--date-format' given twice";
      options.dateFormat = *value == "iso" ? std::string("yyyy-mm-dd") : *value;
    } else {
      if (!options.extension.empty()) return "give exactly one of '--pdf', '--rtf' and '--markdown'";
      options.extension = arg.substr(2);
      options.output = *value;
    }
  }
  const int actions =
      (options.extension.empty() ? 0 : 1) + (options.listMeetings ? 1 : 0) + (options.search ? 1 : 0);
  if (!options.meeting.empty() && options.extension.empty()) {
    return "'--meeting' goes with '--pdf', '--rtf' or '--markdown'";
  }
  if (actions == 0)
    return "give one of '--pdf FILE', '--rtf FILE', '--markdown FILE', '--list-meetings' and '--search "
           "WORDS'";
  if (actions > 1) return "give only one of '--pdf', '--rtf', '--markdown', '--list-meetings' and '--search'";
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

// The export's fixed message, then what went wrong (the error's text, the file and the
// system's error text), one line each. Returns the exit status.
int ExportFailed(std::string_view detail) {
  std::cerr << "duetto-agenda: There was a problem creating the document.\n";
  while (!detail.empty()) {
    const std::size_t end = detail.find_first_of("\r\n");
    const std::string_view line = detail.substr(0, end);
    if (!line.empty()) std::cerr << "duetto-agenda: " << line << "\n";
    detail.remove_prefix(end == std::string_view::npos ? detail.size() : end + 1);
  }
  return 1;
}

// Whether `file`, its links and ".." resolved as far as it exists, lies in `folder` or below.
// A link in the last place is followed even where it points to nothing yet: the export would
// create the file it names.
bool LiesIn(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  const fs::path resolvedFolder = fs::canonical(folder, ec);
  if (ec) return false;
  fs::path resolved = fs::absolute(file, ec);
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(resolved, ec)); ++hops) {
    const fs::path link = fs::read_symlink(resolved, ec);
    if (ec) break;
    resolved = link.is_absolute() ? link : resolved.parent_path() / link;
  }
  resolved = fs::weakly_canonical(resolved, ec);
  if (ec) return false;
  const auto [inFolder, inFile] =
      std::mismatch(resolvedFolder.begin(), resolvedFolder.end(), resolved.begin(), resolved.end());
  return inFolder == resolvedFolder.end();
}

// The data folder is only read: an output that would land in it (a data file, the history, or
// through a link or "..") is refused before anything is built. For --pdf and --rtf the name
// written has the format's extension; both names are checked.
bool OutputInDataFolder(const std::string& extension, const std::string& output, const fs::path& dataFolder) {
  if (output == "-" && extension == "markdown") return false;
  fs::path written = output;
  if (extension != "markdown") written.replace_extension("." + extension);
  return LiesIn(output, dataFolder) || LiesIn(written, dataFolder);
}

// --list-meetings: one meeting a line, newest first.
int ListMeetings(const HistoryStore& history) {
  for (const HistoryEntry& entry : history.List()) {
    std::cout << entry.folderName << '\t'
              << (entry.readable ? entry.firstWords : "unreadable: " + entry.problem) << '\n';
  }
  return 0;
}

// --search: one hit a line; status 1 when there is none.
int Search(const HistoryStore& history, const std::string& words) {
  const HistoryIndex index = HistoryIndex::Build(history);
  const std::vector<SearchHit> hits = index.Search(words, static_cast<std::size_t>(-1));
  for (const SearchHit& hit : hits) {
    std::cout << hit.folderName << '\t' << hit.question << '\t' << hit.lineText << '\n';
  }
  return hits.empty() ? 1 : 0;
}

// --markdown: the agenda as Markdown to a file (replaced whole) or to standard output. The
// date is today's (or the past meeting's) in `formats`' short date format, as in the PDF.
int WriteMarkdown(const Options& options, const HistoryStore& history, const std::string& meetingFolder,
                  const AgendaSources& sources, const duetto::engine::TFormatSettings& formats) {
  try {
    AgendaContentSource content;
    if (meetingFolder.empty()) {
      sources.settingsFile.LoadUserSettings(sources.userSettings);
      content = CurrentMeetingContent(sources);
    } else {
      content = PastMeetingContent(history, meetingFolder);
    }
    const std::string markdown = agendaMarkdown(content(duetto::engine::TSystemClock().Now(), formats));
    if (options.output == "-") {
      std::cout << markdown;
      std::cout.flush();
      return std::cout ? 0 : 1;
    }
    // A document the user saves: the normal permissions of a new file, as the PDF's.
    duetto::fileio::writeReplace(options.output, markdown);
    std::cout << options.output << "\n";
    return 0;
  } catch (const std::exception& error) {
    return ExportFailed(duetto::fileio::errorTextWithDetails(error));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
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
  if (!options.extension.empty() && OutputInDataFolder(options.extension, options.output, options.dataFolder)) {
    std::cerr << "duetto-agenda: the output \"" << options.output << "\" is in the data folder \""
              << options.dataFolder.string() << "\", which this tool only reads; choose a file elsewhere\n";
    return 1;
  }

  // Only reading steps: the question list, the history and, inside the builder, the details
  // and the answer files. The desktop program's "create what is missing" steps are not taken.
  const HistoryStore history(options.dataFolder);
  if (options.listMeetings) return ListMeetings(history);
  if (options.search) return Search(history, *options.search);

  std::string meetingFolder;
  if (!options.meeting.empty()) {
    meetingFolder = history.Find(options.meeting);
    if (meetingFolder.empty()) {
      std::cerr << "duetto-agenda: there is no meeting \"" << options.meeting << "\" in the history\n";
      return 1;
    }
  }
  AnswerStore store(options.dataFolder);
  if (meetingFolder.empty()) {
    try {
      store.LoadQuestionsOrThrow();  // an agenda without its questions is no agenda
    } catch (const std::exception& error) {
      return ExportFailed(duetto::fileio::errorTextWithDetails(error));
    }
  }
  const SettingsFile settingsFile(options.dataFolder);
  UserSettings userSettings;
  // The date as the desktop program writes it: the short date format of the locale LC_ALL,
  // LC_TIME or LANG names, read by the toolkit as there.
  duetto::engine::TFormatSettings formats = duetto::ui::systemFormatSettings();
  if (options.dateFormat) formats.ShortDateFormat = duetto::codec::utf8ToUtf16(*options.dateFormat);
  if (options.extension == "markdown") {
    return WriteMarkdown(options, history, meetingFolder, AgendaSources{store, settingsFile, userSettings},
                         formats);
  }

  const auto chooseFile = [&](const SaveFileRequest&) -> std::optional<std::string> {
    return options.output;
  };
  const PrepareEngine prepare = [&](duetto::engine::TgtCustomDocumentEngine& engine) {
    engine.FormatSettings() = formats;
  };
  const AgendaResult result =
      meetingFolder.empty()
          ? ExportAgenda(options.extension, AgendaSources{store, settingsFile, userSettings}, chooseFile,
                         prepare)
          : ExportAgendaOf(options.extension, PastMeetingContent(history, meetingFolder), chooseFile,
                           prepare);

  switch (result.outcome) {
    case AgendaOutcome::kWritten:
      std::cout << result.path << "\n";
      return 0;
    case AgendaOutcome::kFailed:
      return ExportFailed(result.errorDetail);
    case AgendaOutcome::kCancelled:
    case AgendaOutcome::kNotBegun:
      break;
  }
  std::cerr << "duetto-agenda: the document was not begun\n";
  return 1;
}
