// The locale table answers exactly as the toolkit does: for every name it holds, for odd
// spellings (codesets, modifiers, separators, case, garbage) and for the environment variables
// of a fresh process. A name the table lacks is left to the toolkit, which is exact by itself;
// the common names must not need it.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/locale/locale_name.h"
#include "app/locale/locale_table.h"
#include "app/locale/system_formats.h"
#include "app/ui/format_settings.h"

namespace duetto::locale_formats {
namespace {

// Every field, readable, so that a mismatch shows which.
std::string describe(const engine::TFormatSettings& s) {
  // The two separators are single characters, so they share one field; a swapped date and time
  // separator still changes the text.
  const QString separators = QString(QChar(s.DateSeparator)) + QChar(s.TimeSeparator);
  // Fields are joined in a fixed order with '|', so two settings give equal strings only when
  // every field matches, and a mismatch shows which field differs.
  QStringList fields{QString::fromStdU16String(s.ShortDateFormat),
                     QString::fromStdU16String(s.LongDateFormat),
                     QString::fromStdU16String(s.ShortTimeFormat),
                     QString::fromStdU16String(s.LongTimeFormat),
                     separators,
                     QString::fromStdU16String(s.TimeAMString),
                     QString::fromStdU16String(s.TimePMString)};
  // Each month array is read at indexes 0 to 11, short names first and then long names.
  for (const auto* names : {s.ShortMonthNames, s.LongMonthNames}) {
    for (int i = 0; i < 12; ++i) fields << QString::fromStdU16String(names[i]);
  }
  // Day names are read the same way, seven of each, short before long.
  for (const auto* names : {s.ShortDayNames, s.LongDayNames}) {
    for (int i = 0; i < 7; ++i) fields << QString::fromStdU16String(names[i]);
  }
  return fields.join(QLatin1Char('|')).toStdString();
}

// Builds the toolkit's answer from the same name and renders it through the same describe, so both
// sides are compared as identical text. Each byte of the name is read as one Latin-1 character, so
// names with high bytes still reach QLocale.
std::string toolkitFormats(const std::string& name) {
  return describe(ui::formatSettingsOf(QLocale(QString::fromLatin1(name.data(), qsizetype(name.size())))));
}

// Checks every name that the table holds against the toolkit; returns how many it held.
int expectTableAgrees(const std::vector<std::string>& names) {
  // Only names the table holds are counted. A name it lacks yields an empty result and is skipped,
  // because such names are answered by the toolkit itself.
  int held = 0;
  for (const std::string& name : names) {
    const auto table = tableFormatSettings(name);
    if (!table) continue;
    ++held;
    // The name is streamed with the failure so the one that differs can be found among hundreds.
    EXPECT_EQ(describe(*table), toolkitFormats(name)) << "name \"" << name << "\"";
  }
  return held;
}

// Collects the table's names by index, from 0 to tableNameCount() minus one.
std::vector<std::string> tableNames() {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < tableNameCount(); ++i) names.emplace_back(tableName(i));
  return names;
}

TEST(LocaleTable, EveryNameItHoldsGivesTheToolkitsFormats) {
  const std::vector<std::string> names = tableNames();
  // A floor of 600 names stops an empty or cut-short table from passing the agreement check with
  // nothing to check.
  ASSERT_GT(names.size(), 600u);
  // Each name listed by index must also be found by lookup, so the count held has to equal the
  // number listed.
  EXPECT_EQ(expectTableAgrees(names), static_cast<int>(names.size()));
  // Every locale the toolkit knows is there under its usual name.
  for (const QLocale& locale :
       QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    // QLocale::name() gives the form "de_DE"; with ".UTF-8" added it is the usual system spelling,
    // and the table must hold it.
    EXPECT_TRUE(tableFormatSettings(locale.name().toStdString() + ".UTF-8")) << locale.name().toStdString();
  }
}

// Codesets, modifiers, separators and trailing text as system locale names carry them.
TEST(LocaleTable, SpellingsOfEveryNameAgreeWithTheToolkit) {
  // Twenty-four suffixes are tried. Some are plausible codesets and modifiers, while others, such
  // as a bare "_", "+", ":de" or a second territory, test how odd tails are cut off or refused.
  const char* const suffixes[] = {".UTF-8", ".utf8",     ".ISO-8859-1", ".ISO-8859-15@euro",
                                  "@euro",  "@latin",    "@cyrillic",   ".UTF-8@latin",
                                  "_x",     "-x",        "_",           "-",
                                  ".",      "@",         " euro",       "_Latn",
                                  "_DE",    ".DE",       "@DE",         "+",
                                  ":de",    "_AT.UTF-8", "__DE",        "-Cyrl-RS"};
  std::vector<std::string> names;
  for (const std::string& base : tableNames()) {
    std::string dashed = base;
    // Besides the suffixed names, each name is also tried with every underscore turned into a
    // hyphen, for example "de_DE" becomes "de-DE".
    for (char& c : dashed) c = c == '_' ? '-' : c;
    names.push_back(dashed);
    for (const char* suffix : suffixes) names.push_back(base + suffix);
  }
  // Each table name gives 25 variants, the dashed one plus 24 suffixed ones. For N names the table
  // must hold more than 12.5·N of them, so most spellings cannot simply fall through to the
  // toolkit.
  const int held = expectTableAgrees(names);
  EXPECT_GT(held, static_cast<int>(names.size()) / 2);
}

// Language and territory codes in every pairing, known or not, and names that are no locale.
TEST(LocaleTable, OddNamesAgreeWithTheToolkit) {
  // Hand-picked codes, including mixed case, an unknown three-letter code and one with a digit.
  // The toolkit's own codes are added below.
  std::set<std::string> languages{"no", "iw", "in",  "ji", "tl", "jw", "mo",
                                  "sh", "xx", "qqq", "zz", "DE", "En", "e1"};
  std::set<std::string> territories{"XX",  "ZZ", "AA", "001", "150",  "419",
                                    "999", "de", "Us", "UTF", "utf8", "a"};
  std::set<std::string> scripts{"Latn", "Cyrl", "Hans", "Hant", "Arab",
                                "Deva", "Zzzz", "Abcd", "latn", "LATN"};
  // Every language, territory and script code the toolkit knows joins the sets; std::set drops the
  // duplicates that many locales share.
  for (const QLocale& locale :
       QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    languages.insert(QLocale::languageToCode(locale.language()).toStdString());
    territories.insert(QLocale::territoryToCode(locale.territory()).toStdString());
    scripts.insert(QLocale::scriptToCode(locale.script()).toStdString());
  }
  // Each language is paired with every territory, and with every script in three spellings. That
  // makes L·(T + 3·S) names, known pairings and unknown ones alike.
  std::vector<std::string> names;
  for (const std::string& language : languages) {
    for (const std::string& territory : territories) names.push_back(language + "_" + territory);
    for (const std::string& script : scripts) {
      names.push_back(language + "_" + script);
      names.push_back(language + "-" + script + "-US");
      names.push_back(language + "_" + script + "_RS.UTF-8");
    }
  }
  // Names that are not locales, or are malformed: empty, the C locale in several spellings, stray
  // whitespace, high bytes, digits, format directives and path-like text.
  for (const char* name : {"",
                           "C",
                           "POSIX",
                           "C.UTF-8",
                           "C.utf8",
                           "c",
                           "posix",
                           "C_DE",
                           "C-de",
                           "en_US:de",
                           "_DE",
                           "-",
                           "@",
                           ".",
                           "  de_DE",
                           "de_DE ",
                           "de DE",
                           "de\tDE",
                           "d",
                           "deut_DE",
                           "de.UTF-8_AT",
                           "de@x_AT",
                           "DE_de",
                           "de_de",
                           "de_DE_foo",
                           "de__DE",
                           "de_Latn_AT_x",
                           "de_AT_Latn",
                           "sr_RS@latin",
                           "sr_ME",
                           "uz_UZ@cyrillic",
                           "ca_ES@valencia",
                           "aa_ER@saaho",
                           "\xe9s_ES",
                           "es_\xc9S",
                           "de_DE\xa0",
                           "1",
                           "12",
                           "123",
                           "1234",
                           "en_US.UTF-8 garbage",
                           "%s",
                           "../../etc/passwd",
                           "ANSI_X3.4-1968",
                           "iso_8859_1"}) {
    names.emplace_back(name);
  }
  // The count is ignored here, since many of these names are expected to be missing from the
  // table; only the ones it holds must agree.
  expectTableAgrees(names);
  // The names of the C locale never need the toolkit.
  for (const char* name : {"", "C", "POSIX", "C.UTF-8", "C.utf8", "c"}) {
    // Each of these must be in the table itself, so an empty result fails even if the toolkit
    // would agree.
    EXPECT_TRUE(tableFormatSettings(name)) << name;
  }
}

// A fresh process of this test program: prints the toolkit's reading of the environment, the
// table's answer (or "-" when it lacks the name) and the answer through the module.
int printSystemFormats() {
  // The name is read from this process's real environment, which runWithEnvironment has replaced
  // with exactly the test's entries.
  const std::string name = timeLocaleName([](const char* v) -> const char* { return std::getenv(v); });
  const auto table = tableFormatSettings(name);
  // The module path comes from the build-time DUETTO_LOCALE_MODULE. A null problem pointer means
  // no error text is asked for.
  const auto module = toolkitSystemFormatSettings(DUETTO_LOCALE_MODULE, nullptr);
  std::printf("%s\n%s\n%s\n", describe(ui::systemFormatSettings()).c_str(),
              table ? describe(*table).c_str() : "-", module ? describe(*module).c_str() : "no module");
  return 0;
}

// Runs this program with exactly `environment` and returns its lines.
std::vector<std::string> runWithEnvironment(const std::vector<std::string>& environment) {
  int pipeEnds[2];
  // If the pipe cannot be made, no lines are returned, and the caller's check for three lines then
  // fails.
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    // In the child, stdout becomes the pipe's write end so the printed lines reach the parent; the
    // unused read end is closed.
    dup2(pipeEnds[1], 1);
    close(pipeEnds[0]);
    std::vector<char*> envp;
    // execve takes non-const char pointers, hence the cast. The strings live in the caller's
    // vector, which is still alive in the forked child at the time of the call.
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    // /proc/self/exe re-runs this very test binary on Linux, and main sends
    // "--print-system-formats" to printSystemFormats.
    char self[] = "/proc/self/exe";
    char mode[] = "--print-system-formats";
    char* argv[] = {self, mode, nullptr};
    // execve replaces the whole environment, so the child sees only the given entries and nothing
    // inherited from the test run.
    execve(self, argv, envp.data());
    // This is reached only if exec fails. _exit leaves at once without running the forked copy's
    // exit handlers; the parent then reads no output.
    _exit(127);
  }
  // The parent must close its own write end, or read would never see end-of-file and would block
  // after the child exits.
  close(pipeEnds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
  close(pipeEnds[0]);
  int status = 0;
  // Reaps the child; its exit status is not checked, only its output.
  waitpid(child, &status, 0);
  std::vector<std::string> lines;
  // Splits on '\n' without producing an empty last line, for example "a\nb\n" gives {"a", "b"}. A
  // last piece without a newline is still kept.
  for (std::size_t start = 0; start < out.size();) {
    const std::size_t end = out.find('\n', start);
    lines.push_back(out.substr(start, end - start));
    start = end == std::string::npos ? out.size() : end + 1;
  }
  return lines;
}

// Which variable names the date and time locale, with the others set to disagree: LC_ALL over
// LC_TIME over LANG, empty values skipped; LC_MESSAGES, LC_NUMERIC and LANGUAGE play no part.
TEST(LocaleTable, TheEnvironmentIsReadAsTheToolkitReadsIt) {
  // nullptr stands for a variable left unset. The list mixes well-formed names, the C locale, a
  // wrongly cased name, an unknown name and a non-UTF-8 codeset.
  const char* const values[] = {nullptr,   "",      "de_DE.UTF-8", "en_US.UTF-8", "ko_KR",      "sr_RS@latin",
                                "C.UTF-8", "POSIX", "DE_de",       "xx_YY",       "ja_JP.eucJP"};
  const char* const variables[] = {"LC_ALL", "LC_TIME", "LANG"};
  std::vector<std::vector<std::string>> environments;
  // Each of the three variables alone, then pairs and triples of disagreeing values.
  for (const char* variable : variables) {
    for (const char* value : values) {
      // Each variable alone with each non-null value, for example "LC_TIME=ko_KR"; an unset
      // variable alone adds nothing.
      if (value) environments.push_back({std::string(variable) + "=" + value});
    }
  }
  // Each mix gives the values for LC_ALL, LC_TIME and LANG in that order, and nullptr leaves that
  // variable out. The first mix checks that an empty LC_ALL is passed over for LC_TIME.
  const std::vector<std::vector<const char*>> mixes{
      {"", "de_DE.UTF-8", "en_US.UTF-8"}, {"ko_KR", "de_DE.UTF-8", "en_US.UTF-8"},
      {nullptr, "", "ja_JP.UTF-8"},       {"", "", ""},
      {nullptr, "ko_KR", "de_DE"},        {"C", "de_DE.UTF-8", "ko_KR"},
      {"DE_de", "ko_KR", "en_GB"},        {nullptr, "sr_RS@latin", "C"},
  };
  for (const auto& mix : mixes) {
    std::vector<std::string> environment;
    for (int i = 0; i < 3; ++i) {
      if (mix[i]) environment.push_back(std::string(variables[i]) + "=" + mix[i]);
    }
    environments.push_back(environment);
    // The same environment again with unrelated variables that name other locales; the answer must
    // not change.
    environment.insert(environment.end(), {"LC_MESSAGES=ja_JP.UTF-8", "LC_NUMERIC=ar_EG", "LANGUAGE=fr:de"});
    environments.push_back(environment);
  }
  // None of the three deciding variables is set at all, only unrelated ones.
  environments.push_back({"LANGUAGE=de", "LC_MESSAGES=de_DE"});
  for (const auto& environment : environments) {
    std::string shown;
    for (const std::string& entry : environment) shown += entry + " ";
    SCOPED_TRACE(shown);
    const std::vector<std::string> lines = runWithEnvironment(environment);
    ASSERT_EQ(lines.size(), 3u);
    // "-" means the table lacks the name, which is allowed. Its answer is compared only when it
    // has one.
    if (lines[1] != "-") {
      EXPECT_EQ(lines[1], lines[0]);
    }
    // The module's answer must match the toolkit's in every environment.
    EXPECT_EQ(lines[2], lines[0]);
  }
}

TEST(LocaleTable, AMissingModuleIsReportedAndTheCLocaleUsed) {
  std::string problem;
  // With a module path that does not exist, no settings come back, and the problem text must name
  // that path.
  EXPECT_FALSE(toolkitSystemFormatSettings("/nonexistent/duetto-agenda-locale.so", &problem));
  EXPECT_NE(problem.find("/nonexistent/duetto-agenda-locale.so"), std::string::npos) << problem;

  // LC_ALL is saved because setenv changes this test process for every test that follows.
  const char* const before = std::getenv("LC_ALL");
  const std::string saved = before ? before : "";
  // An unknown locale name, so no answer can come from the table for it.
  setenv("LC_ALL", "xx_YY.UTF-8", 1);
  problem.clear();
  const std::filesystem::path modules[] = {"/nonexistent/duetto-agenda-locale.so"};
  // With the only module missing, the result must be the C locale's formats, and the problem must
  // quote the locale name.
  const engine::TFormatSettings formats = systemFormatSettings(modules, &problem);
  EXPECT_EQ(describe(formats), toolkitFormats("C"));
  EXPECT_NE(problem.find("\"xx_YY.UTF-8\""), std::string::npos) << problem;
  // Restores LC_ALL exactly, unsetting it if it was unset before.
  if (before) {
    setenv("LC_ALL", saved.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace duetto::locale_formats

int main(int argc, char** argv) {
  // The child-process mode used by runWithEnvironment. It is checked before InitGoogleTest so that
  // the child prints its three lines and runs no tests.
  if (argc == 2 && std::strcmp(argv[1], "--print-system-formats") == 0) {
    return duetto::locale_formats::printSystemFormats();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
