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

bool isAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// "&name;", "&#123;" or "&#x1F;" at `at`: a reader would show the character it names.
bool isEntityAt(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '#') ++i;
  const std::size_t nameStart = i;
  while (i < text.size() && isAsciiAlnum(text[i])) ++i;
  return i > nameStart && i < text.size() && text[i] == ';';
}

// ":name:" at `at`, which GitHub-flavoured readers show as an emoji.
bool isShortcodeAt(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  while (i < text.size() && (isAsciiAlnum(text[i]) || text[i] == '_' || text[i] == '+' || text[i] == '-'))
    ++i;
  return i > at + 1 && i < text.size() && text[i] == ':';
}

// Characters that start or end markup wherever they stand.
constexpr std::string_view kMarkupCharacters = "\\*`[]<>~|#";

// Text that every CommonMark reader shows as it stands: a backslash before each character that
// could start markup there. An underscore inside a word (snake_case) cannot, and stays bare.
void appendEscapedText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    bool escape = kMarkupCharacters.find(c) != std::string_view::npos;
    if (c == '_') {
      escape = !(i > 0 && isAsciiAlnum(text[i - 1]) && i + 1 < text.size() && isAsciiAlnum(text[i + 1]));
    } else if (c == '&') {
      escape = isEntityAt(text, i);
    } else if (c == ':') {
      escape = isShortcodeAt(text, i);
    }
    if (escape) out += '\\';
    out += c;
  }
}

// Punctuation that ends a sentence after an address rather than belonging to it.
bool isTrailingPunctuation(char c) {
  return c == '.' || c == ',' || c == ':' || c == ';' || c == '!' || c == '?' || c == '\'' || c == '"' ||
         c == ')' || c == '*' || c == '_' || c == '~';
}

// The length of the web address at the start of `token` ("https://..." and the like, up to the
// first character no address holds, without trailing punctuation), or 0.
std::size_t webAddressLength(std::string_view token) {
  std::size_t start = 0;
  for (std::string_view prefix : {"http://", "https://", "ftp://", "mailto:"}) {
    if (startsWith(token, prefix)) start = prefix.size();
  }
  if (start == 0) return 0;
  std::size_t end = start;
  int open = 0;  // parentheses opened and not closed
  while (end < token.size()) {
    const auto c = static_cast<unsigned char>(token[end]);
    if (c < 0x21 || c == 0x7F || c == '<' || c == '>' || c == '"' || c == '`' || c == '\\' || c == '{' ||
        c == '}' || c == '|' || c == '^') {
      break;
    }
    open += c == '(' ? 1 : c == ')' ? -1 : 0;
    ++end;
  }
  // A closing parenthesis stays when it closes one of the address's own.
  while (end > start && isTrailingPunctuation(token[end - 1]) && (token[end - 1] != ')' || open < 0)) {
    if (token[--end] == ')') ++open;
  }
  return end > start ? end : 0;
}

// The length of the e-mail address at the start of `token` (as CommonMark's e-mail autolinks
// take one, without trailing punctuation), or 0.
std::size_t emailAddressLength(std::string_view token) {
  const auto isLocal = [](char c) {
    return isAsciiAlnum(c) || std::string_view(".!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
  };
  std::size_t i = 0;
  while (i < token.size() && isLocal(token[i])) ++i;
  if (i == 0 || i >= token.size() || token[i] != '@') return 0;
  std::size_t end = ++i;
  // Labels of letters, digits and inner hyphens, joined by dots.
  while (true) {
    const std::size_t label = end;
    while (end < token.size() && (isAsciiAlnum(token[end]) || token[end] == '-')) ++end;
    if (end == label || token[label] == '-' || token[end - 1] == '-' || end - label > 63) return 0;
    if (end + 1 < token.size() && token[end] == '.' && isAsciiAlnum(token[end + 1])) {
      ++end;
      continue;
    }
    break;
  }
  return token.substr(i, end - i).find('.') == std::string_view::npos ? 0 : end;
}

// A line's text with the inline markup escaped. Web and e-mail addresses become autolinks
// ("<https://...>"), which every reader links and shows exactly as written; whatever follows an
// address in the same word is escaped as text.
void appendEscapedInline(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    std::string_view token = text.substr(i, end - i);
    // Opening brackets or quotes before an address stay text.
    std::size_t lead = 0;
    while (lead < token.size() && (token[lead] == '(' || token[lead] == '"' || token[lead] == '\'')) ++lead;
    appendEscapedText(out, token.substr(0, lead));
    token.remove_prefix(lead);
    std::size_t address = webAddressLength(token);
    if (address == 0 && token.find('@') != std::string_view::npos) address = emailAddressLength(token);
    if (address > 0) {
      out += '<';
      out += token.substr(0, address);
      out += '>';
    }
    appendEscapedText(out, token.substr(address));
    i = end;
  }
}

// One line of text as Markdown shows it literally: leading indentation as no-break spaces (four
// spaces would start a code block), a backslash before a character that would start a list or
// rule (headings and quotes start with characters escaped everywhere), and the inline markup
// escaped.
std::string markdownLine(std::string_view line) {
  std::string out;
  std::size_t i = 0;
  for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i) {
    for (int k = 0; k < (line[i] == '\t' ? 4 : 1); ++k) out += "\xC2\xA0";
  }
  const std::string_view rest = line.substr(i);
  if (!rest.empty()) {
    const char first = rest[0];
    if (first == '-' || first == '+' || first == '=') {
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
                            const std::vector<fs::path>& answerFiles, const UserDetailsValues& details,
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
