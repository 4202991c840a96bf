// The agenda's Markdown read by real Markdown readers: pandoc (CommonMark and GitHub-flavoured)
// and, through node, markdown-it (raw HTML allowed, bare addresses linked) and commonmark.js.
// Whatever an answer holds, every reader must show exactly the typed text, emit no HTML of its
// own beyond paragraphs, headings, breaks, rules and links, and link only web and e-mail
// addresses. The node readers are installed by scripts/install-deps.sh (npm ci in
// tests/agenda/markdown_readers).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "agenda_test_support.h"
#include "app/core/agenda_content.h"

namespace duetto::workbook::test {
namespace {

struct Reader {
  std::string name;
  std::string command;  // reads the Markdown file given after it (or on standard input)
  bool available;
};

bool CommandWorks(const std::string& command) {
  int status = 0;
  RunCommand(command + " >/dev/null 2>&1", &status);
  return status == 0;
}

std::vector<Reader> Readers() {
  const fs::path render = fs::path(DUETTO_MARKDOWN_READERS) / "render.js";
  const bool pandoc = CommandWorks("command -v pandoc");
  const bool node = CommandWorks("command -v node") &&
                    fs::exists(fs::path(DUETTO_MARKDOWN_READERS) / "node_modules" / "markdown-it") &&
                    fs::exists(fs::path(DUETTO_MARKDOWN_READERS) / "node_modules" / "commonmark");
  return {
      {"pandoc -f commonmark", "pandoc -f commonmark -t html --wrap=none", pandoc},
      {"pandoc -f gfm", "pandoc -f gfm -t html --wrap=none", pandoc},
      {"markdown-it", "node " + Quoted(render) + " markdown-it <", node},
      {"commonmark.js", "node " + Quoted(render) + " commonmark <", node},
  };
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// An HTML tag the readers may write for an agenda: paragraphs, the two heading levels (pandoc
// adds an id), line breaks, rules, and links to web and e-mail addresses.
bool AllowedTag(const std::string& tag) {
  for (std::string_view plain : {"p", "/p", "h1", "/h1", "h2", "/h2", "br", "br /", "hr", "hr /", "/a"}) {
    if (tag == plain) return true;
  }
  if ((StartsWith(tag, "h1 id=\"") || StartsWith(tag, "h2 id=\"")) && tag.back() == '"' &&
      tag.find('"', 7) == tag.size() - 1) {
    return true;
  }
  if (StartsWith(tag, "a href=\"") && tag.back() == '"' && tag.find('"', 8) == tag.size() - 1) {
    const std::string_view href = std::string_view(tag).substr(8);
    return StartsWith(href, "http://") || StartsWith(href, "https://") || StartsWith(href, "mailto:");
  }
  return false;
}

std::string Utf8(unsigned long c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The lines a browser shows for `html`: tags dropped (a break or a block's end ends a line),
// entities decoded, no-break spaces as spaces, each line trimmed, empty lines dropped. Tags that
// are not allowed are put into `badTags`.
std::vector<std::string> VisibleLines(const std::string& html, std::vector<std::string>& badTags) {
  std::string text;
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const std::size_t end = html.find('>', i);
      const std::string tag = html.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      if (!AllowedTag(tag)) badTags.push_back(tag);
      if (tag != "a" && !StartsWith(tag, "a ") && tag != "/a") text += '\n';
      i = end == std::string::npos ? html.size() : end + 1;
    } else if (html[i] == '&') {
      const std::size_t end = html.find(';', i);
      const std::string name = html.substr(i + 1, end - i - 1);
      static const std::map<std::string, std::string> kNamed{{"amp", "&"},   {"lt", "<"},   {"gt", ">"},
                                                             {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
      if (const auto named = kNamed.find(name); named != kNamed.end()) {
        text += named->second;
      } else if (StartsWith(name, "#x") || StartsWith(name, "#X")) {
        text += Utf8(std::strtoul(name.c_str() + 2, nullptr, 16));
      } else if (StartsWith(name, "#")) {
        text += Utf8(std::strtoul(name.c_str() + 1, nullptr, 10));
      } else {
        badTags.push_back("&" + name + ";");
      }
      i = end + 1;
    } else if (html.compare(i, 2, "\xC2\xA0") == 0) {
      text += ' ';
      i += 2;
    } else {
      text += html[i++];
    }
  }
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    lines.push_back(line.substr(first, line.find_last_not_of(" \t\r") - first + 1));
  }
  return lines;
}

std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos ? std::string()
                                    : line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// Answers and questions that try every way into markup: raw HTML, links with other schemes,
// entities, emphasis, code, block starts, tables, emoji codes, and addresses with hostile tails.
AgendaContent HostileAgenda() {
  AgendaContent content;
  content.preparedBy = "Prepared By: <b>Zo\xC3\xAB</b> &amp; *Co*";
  content.jobAndCompany = "Team_Leader_, [Harbour](javascript:alert(1)) Ltd";
  content.lineManager = "Line Manager: Bob <script>alert(1)</script>";
  content.date = "Date: 05/03/2026 12:30 :clock1:";
  const std::vector<std::pair<std::string, std::vector<std::string>>> questions{
      {"F# #", {"C# and F#", "# not a heading #", "## also not ##"}},
      {"What about <b>this</b> & &amp; &copy;?", {"&amp; &copy; &#169; &#x41; &nbsp; AT&T &c"}},
      {"Addresses",
       {"https://example.com/<script>alert(1)</script>", "www.[click](javascript:alert(1))",
        "[click](javascript:alert(1)) ![image](https://example.com/x.png) [ref]", "<javascript:alert(1)>",
        "<https://example.com> <bob@example.com> <b>x</b>@example.com <script>@evil.example",
        "See https://wiki.example/team_notes?id=4&x=1. Mail bob_smith@example.com, or "
        "(https://example.org/a_(b)).",
        "https://example.com/&amp;x*y* https://example.com/a_ mailto:ann@example.com!",
        "www.example.com/a_b and http://x and https:// alone"}},
      {"Markup",
       {"*not bold* **not strong** _not em_ __not strong__ snake_case_name _lead trail_",
        "~~not struck~~ ~not struck~ `not code` ``not code`` <!-- not a comment --> <img src=x "
        "onerror=alert(1)>",
        "a:smile:b :+1: 12:30 C:\\path\\to\\ \\* and a final backslash\\",
        "| a | b |",
        "|---|---|",
        "- not a list",
        "+ not a list",
        "* [ ] not a task",
        "1. not numbered",
        "2) not numbered",
        "> not a quote",
        "=====",
        "---",
        "***",
        "___",
        "    not code",
        "\tnot code either",
        "```",
        "~~~",
        "[ref]: https://evil.example",
        "<div>not a block</div>",
        "Setext?",
        "===",
        "",
        "",
        "after blank lines",
        "$x^2$ and [^1] and {#id} and @mention"}},
  };
  for (const auto& [text, lines] : questions) content.questions.push_back({text, lines});
  content.makerLine =
      "Produced by Duetto Meetings software from Velmora. More tools available at http://www.velmora.example";
  content.legalNotice = "Copyright \xC2\xA9 2007-2026 Velmora. All rights reserved.";
  return content;
}

TEST(AgendaMarkdownReaders, EveryReaderShowsTheTypedTextAndNoMarkup) {
  const AgendaContent content = HostileAgenda();
  std::vector<std::string> expected{std::string(kAgendaTitle), content.preparedBy, content.jobAndCompany,
                                    content.lineManager, content.date};
  for (std::size_t i = 0; i < content.questions.size(); ++i) {
    expected.push_back(std::to_string(i + 1) + ". " + content.questions[i].text);
    for (const std::string& line : content.questions[i].answerLines) {
      if (!Trimmed(line).empty()) expected.push_back(Trimmed(line));
    }
  }
  expected.push_back(content.makerLine);
  expected.push_back(content.legalNotice);

  TempFolder folder;
  const fs::path markdown = folder.path() / "agenda.md";
  WriteBytes(markdown, agendaMarkdown(content));
  int checked = 0;
  for (const Reader& reader : Readers()) {
    SCOPED_TRACE(reader.name);
    if (!reader.available) {
      // scripts/install-deps.sh installs every reader; outside CI a missing one is only noted.
      if (std::getenv("CI")) ADD_FAILURE() << reader.name << " is not installed";
      std::cout << "[ NOTE     ] not read with " << reader.name << ": not installed\n";
      continue;
    }
    int status = 0;
    const std::string html = RunCommand(reader.command + " " + Quoted(markdown) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << html;
    std::vector<std::string> badTags;
    EXPECT_EQ(VisibleLines(html, badTags), expected) << html;
    EXPECT_TRUE(badTags.empty()) << testing::PrintToString(badTags) << "\n" << html;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no Markdown reader is installed";
}

}  // namespace
}  // namespace duetto::workbook::test
