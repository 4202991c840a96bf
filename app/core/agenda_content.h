// What an agenda contains, decided in one place: the title block from the user's details and
// the date, every question with the lines of its answer, and the footer lines. The page layout
// (PDF, RTF through the document engine), Markdown and plain text are renderings of it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/user_settings.h"

namespace duetto::workbook {

// The title of every agenda.
inline constexpr std::string_view kAgendaTitle = "Duetto Meeting Agenda";

struct AgendaQuestion {
  std::string text;                      // the question as listed
  std::vector<std::string> answerLines;  // every line of the answer, empty ones included
};

struct AgendaContent {
  std::string preparedBy;     // "Prepared By: <name>"
  std::string jobAndCompany;  // "<job title>, <company>"
  std::string lineManager;    // "Line Manager: <name>"
  std::string date;           // "Date: <the date as formatted by the caller>"
  std::vector<AgendaQuestion> questions;
  std::string makerLine;    // the footer's first line, ending in the maker's web address
  std::string legalNotice;  // the footer's second line
};

// The lines of an answer file's text: "\n" ends a line, a break after the last line adds none,
// an empty text has none.
std::vector<std::string> answerLines(const std::string& answerText);

// The content of the agenda of `questions` whose answers are the files
// `answerFile(n)` (1-based; a missing file is an empty answer, another failure throws
// FileReadError), headed by `details` and `dateText`; `year` dates the legal notice.
// Texts are UTF-8.
AgendaContent agendaContent(const std::vector<std::string>& questions,
                            const std::vector<std::filesystem::path>& answerFiles,
                            const UserDetailsValues& details, const std::string& dateText, int year);

// The agenda as Markdown (UTF-8, "\n" line ends): a level-one title, the details as lines of
// one paragraph, a rule, "## " headings numbered as the questions are, answers as paragraphs
// whose line breaks are kept, the footer as a last paragraph. Every reader of CommonMark or
// GitHub-flavoured Markdown shows the text exactly as typed and no raw HTML: characters that
// Markdown would take as markup (entities and emoji codes included) are escaped, and web and
// e-mail addresses are written as autolinks ("<https://...>").
std::string agendaMarkdown(const AgendaContent& content);

// The agenda as plain text for the clipboard (UTF-8, "\n" line ends): the title block, each
// question with its answer lines below it, a blank line between questions.
std::string agendaPlainText(const AgendaContent& content);

}  // namespace duetto::workbook
