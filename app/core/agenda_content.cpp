// The agenda's content model and its two text renderings.

#include "app/core/agenda_content.h"

#include <cstring>
#include <optional>

#include "app/core/about_info.h"
#include "app/core/answer_store.h"
#include "app/core/data_file.h"
#include "config/build_config.h"

namespace duetto::workbook {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAsterisks =
    "****************************************************************";  // 64

bool startsWithAny(std::string_view token, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view prefix : prefixes) {
    if (token.size() > prefix.size() && token.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

// A web or e-mail address, which Markdown readers link as it stands: escaping would show.
bool isAddress(std::string_view token) {
  if (startsWithAny(token, {"http://", "https://", "ftp://", "www.", "mailto:"})) return true;
  const std::size_t at = token.find('@');
  return at != std::string_view::npos && at > 0 && token.find('.', at) != std::string_view::npos;
}

// Backslash before the characters that Markdown reads as inline markup.
void appendEscapedInline(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    const std::string_view token = text.substr(i, end - i);
    if (isAddress(token)) {
      out += token;
    } else {
      for (char c : token) {
        if (c == '\\' || c == '*' || c == '_' || c == '`' || c == '[' || c == ']' || c == '<' || c == '>' ||
            c == '~' || c == '|') {
          out += '\\';
        }
        out += c;
      }
    }
    i = end;
  }
}

// One line of text as Markdown shows it literally: leading indentation as no-break spaces (four
// spaces would start a code block), a backslash before a character that would start a heading,
// quote, list or rule, and the inline markup escaped.
std::string markdownLine(std::string_view line) {
  std::string out;
  std::size_t i = 0;
  for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i) {
    for (int k = 0; k < (line[i] == '\t' ? 4 : 1); ++k) out += "\xC2\xA0";
  }
  const std::string_view rest = line.substr(i);
  if (!rest.empty()) {
    const char first = rest[0];
    if (first == '#' || first == '-' || first == '+' || first == '=') {
      out += '\\';
    } else if (first >= '0' && first <= '9') {
      // "12. " or "3) " would start an ordered list.
      std::size_t digits = 0;
      while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
      if (digits < rest.size() && (rest[digits] == '.' || rest[digits] == ')')) {
        std::string escaped(rest.substr(0, digits));
        escaped += '\\';
        out += escaped;
        appendEscapedInline(out, rest.substr(digits));
        return out;
      }
    }
  }
  appendEscapedInline(out, rest);
  return out;
}

// The heading text of question `n`: the question as written when it already starts with a
// number and a dot ("1. What ..."), otherwise with "n. " before it.
std::string questionHeading(int n, const std::string& question) {
  std::size_t digits = 0;
  while (digits < question.size() && question[digits] >= '0' && question[digits] <= '9') ++digits;
  std::string heading;
  std::string_view rest = question;
  if (digits > 0 && digits < question.size() && question[digits] == '.') {
    heading = question.substr(0, digits + 1);
    rest = std::string_view(question).substr(digits + 1);
  } else {
    heading = std::to_string(n) + ".";
    if (!question.empty() && question[0] != ' ') heading += ' ';
  }
  appendEscapedInline(heading, rest);
  return heading;
}

// Lines joined as one Markdown paragraph whose line breaks stay (two spaces end a line).
void appendParagraphs(std::string& out, const std::vector<std::string>& lines) {
  bool inParagraph = false;
  for (const std::string& line : lines) {
    if (line.find_first_not_of(" \t") == std::string::npos) {
      if (inParagraph) out += "\n";
      inParagraph = false;
      continue;
    }
    if (inParagraph)
      out += "  \n";
    else
      out += "\n";
    out += markdownLine(line);
    inParagraph = true;
  }
  if (inParagraph) out += "\n";
}

}  // namespace

std::vector<std::string> answerLines(const std::string& answerText) {
  std::vector<std::string> lines;
  const char* at = answerText.data();
  const char* const end = at + answerText.size();
  while (at != end) {
    const void* lineFeed = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    const char* lineEnd = lineFeed ? static_cast<const char*>(lineFeed) : end;
    lines.emplace_back(at, lineEnd);
    at = lineEnd == end ? end : lineEnd + 1;
  }
  return lines;
}

AgendaContent agendaContent(const std::vector<std::string>& questions,
                            const std::vector<fs::path>& answerFiles, const TUserDetails& details,
                            const std::string& dateText, int year) {
  AgendaContent content;
  content.preparedBy = "Prepared By: " + details.userName;
  content.jobAndCompany = details.jobTitle + ", " + details.companyName;
  content.lineManager = "Line Manager: " + details.lineManager;
  content.date = "Date: " + dateText;
  for (std::size_t i = 0; i < questions.size(); ++i) {
    AgendaQuestion question;
    question.text = questions[i];
    // A question added in the question editor has no answer file yet: an empty answer.
    if (i < answerFiles.size()) {
      if (const std::optional<std::string> bytes = readWholeFileIfPresent(answerFiles[i])) {
        question.answerLines = answerLines(answerFileText(*bytes));
      }
    }
    content.questions.push_back(std::move(question));
  }
  content.makerLine = std::string("Produced by Duetto Meetings software from ") + config::kMakerName +
                      ". More tools available at " + config::kWebAddress;
  content.legalNotice = legalNotice(year);
  return content;
}

std::string agendaMarkdown(const AgendaContent& content) {
  std::string md = "# " + std::string(kAgendaTitle) + "\n\n";
  const std::vector<std::string> titleLines{content.preparedBy, content.jobAndCompany, content.lineManager,
                                            content.date};
  for (std::size_t i = 0; i < titleLines.size(); ++i) {
    md += markdownLine(titleLines[i]);
    md += i + 1 < titleLines.size() ? "  \n" : "\n";
  }
  md += "\n---\n";
  for (std::size_t i = 0; i < content.questions.size(); ++i) {
    const AgendaQuestion& question = content.questions[i];
    md += "\n## " + questionHeading(static_cast<int>(i + 1), question.text) + "\n";
    appendParagraphs(md, question.answerLines);
  }
  md += "\n---\n\n";
  md += markdownLine(content.makerLine) + "  \n" + markdownLine(content.legalNotice) + "\n";
  return md;
}

std::string agendaPlainText(const AgendaContent& content) {
  std::string text;
  for (std::string_view line :
       {kAsterisks, kAgendaTitle, std::string_view(content.preparedBy),
        std::string_view(content.jobAndCompany), std::string_view(content.lineManager),
        std::string_view(content.date), kAsterisks}) {
    text += line;
    text += '\n';
  }
  for (const AgendaQuestion& question : content.questions) {
    text += "\n" + question.text + "\n";
    for (const std::string& line : question.answerLines) text += line + "\n";
  }
  text += "\n" + content.makerLine + "\n" + content.legalNotice + "\n";
  return text;
}

}  // namespace duetto::workbook
