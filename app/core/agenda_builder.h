// The agenda export: BuildAgenda writes all questions with this meeting's answers, headed by
// the user's details and the date, through a document engine, and ExportAgenda runs the whole
// command around it (engine created, built, destroyed). The desktop program and the
// command-line tool both go through here; neither knows the page layout.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/agenda_content.h"
#include "app/core/answer_store.h"
#include "app/core/user_settings.h"
#include "engine/document_engine.h"

namespace duetto::workbook {

class HistoryStore;

// The one message the user sees when an export fails; "\r\n" is a line break.
inline constexpr std::string_view kAgendaErrorMessage =
    "There was a problem creating the document.\r\nPlease try again.";

// What the save dialog is asked to show.
struct SaveFileRequest {
  std::string proposedName;      // "Duetto Document"
  std::string defaultExtension;  // "pdf" or "rtf", without the dot; appended to a bare name
  std::string filter;            // the one file-type entry, e.g. "Rich Text Format (*.rtf)"
};

// The save dialog (overwrite prompt, no read-only option, resizable): the chosen path in
// UTF-8, or nothing when the user cancels.
using ChooseSaveFile = std::function<std::optional<std::string>(const SaveFileRequest&)>;

// Where the agenda's content comes from.
struct AgendaSources {
  const AnswerStore& store;          // the question list as loaded, and the answer files
  const SettingsFile& settingsFile;  // the details are reloaded from here first
  UserSettings& userSettings;        // the program-wide values the reload replaces
};

enum class AgendaOutcome {
  kWritten,    // the file is complete (and handed to the launcher, when the engine has one)
  kCancelled,  // the save dialog was cancelled: nothing written, nothing to say
  kNotBegun,   // the engine did not begin the document: nothing to say
  kFailed,     // show kAgendaErrorMessage
};

struct AgendaResult {
  AgendaOutcome outcome = AgendaOutcome::kFailed;
  std::string path;  // Written: the file the engine wrote
  // Failed: the error's own text with its details (the file and the system's error text),
  // for the command line and the message box's details.
  std::string errorDetail;
};

// The file-type entry of the save dialog for "pdf" or "rtf"; std::invalid_argument otherwise.
std::string AgendaFileFilter(std::string_view extension);

// Writes the agenda through `reportEngine` (a fresh engine, idle): reloads the details, asks
// for the file, sets up an A4 page in millimetres, records the footer band, the title block and
// every question with its answer lines, and ends the document. `extension` is "pdf" or "rtf".
// A question whose answer file is missing keeps its heading and counts as an empty answer.
// Catches every error into the result; the engine is left to the caller to destroy.
AgendaResult BuildAgenda(engine::TgtCustomDocumentEngine& reportEngine, std::string_view extension,
                         const AgendaSources& sources, const ChooseSaveFile& chooseFile);

// The content of an agenda, made when the document has begun, from the engine's clock and
// date formats (the title block's date, the legal notice's year).
using AgendaContentSource =
    std::function<AgendaContent(const engine::TLocalDateTime& now, const engine::TFormatSettings& formats)>;

// The current meeting's content: the question list of `sources.store`, its answer files, the
// details as last loaded into `sources.userSettings`, today's date. The sources must outlive
// the result.
AgendaContentSource CurrentMeetingContent(const AgendaSources& sources);

// A past meeting's content, dated by the meeting's own date; `history` must outlive the result.
AgendaContentSource PastMeetingContent(const HistoryStore& history, std::string folderName);

// BuildAgenda's page layout for any content (BuildAgenda is this for the current meeting,
// after reloading the details).
AgendaResult BuildAgendaOf(engine::TgtCustomDocumentEngine& reportEngine, std::string_view extension,
                           const AgendaContentSource& content, const ChooseSaveFile& chooseFile);

// The engine of an export: "pdf" gives a TgtPDFEngine, "rtf" a TgtRTFEngine. Throws
// std::invalid_argument for another extension or a writer missing from this build.
std::unique_ptr<engine::TgtCustomDocumentEngine> CreateReportEngine(std::string_view extension);

// Lets the caller attach its seams to the new engine (launcher, clock, date formats).
using PrepareEngine = std::function<void(engine::TgtCustomDocumentEngine&)>;

// The whole command: creates the engine for `extension`, lets `prepare` set it up, runs
// BuildAgenda and destroys the engine whatever happened. Never throws.
AgendaResult ExportAgenda(std::string_view extension, const AgendaSources& sources,
                          const ChooseSaveFile& chooseFile, const PrepareEngine& prepare = {});

// ExportAgenda for any content.
AgendaResult ExportAgendaOf(std::string_view extension, const AgendaContentSource& content,
                            const ChooseSaveFile& chooseFile, const PrepareEngine& prepare = {});

}  // namespace duetto::workbook
