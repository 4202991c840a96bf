// A real reader: LibreOffice converts every golden document (one start for all of them) to
// flat OpenDocument XML; the texts come back in order (page styles with their header and
// footer first, then the body) and the links as hyperlinks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "rtf_documents.h"

namespace duetto::rtf {
namespace {

namespace fs = std::filesystem;

std::string Unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::strlen(from), to);
  return s;
}

// The character data of the page styles (headers, footers) and the body, tags removed.
std::string DocumentText(const std::string& xml) {
  const std::size_t start = xml.find("<office:master-styles>");
  std::string text;
  bool inTag = false;
  for (std::size_t i = start == std::string::npos ? 0 : start; i < xml.size(); ++i) {
    if (xml[i] == '<')
      inTag = true;
    else if (xml[i] == '>')
      inTag = false;
    else if (!inTag)
      text += xml[i];
  }
  return Unescape(text);
}

TEST(RtfReader, LibreOfficeReadsEveryGoldenDocument) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "soffice is not installed";
  const fs::path dir = fs::temp_directory_path() / ("rtf_reader_" + std::to_string(::getpid()));
  fs::create_directories(dir / "out");
  std::string files;
  for (const auto& document : testing::GoldenDocuments()) {
    std::ofstream(dir / (document.name + ".rtf"), std::ios::binary) << testing::BuildGolden(document);
    files += " '" + (dir / (document.name + ".rtf")).string() + "'";
  }
  const std::string command = "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" +
                              dir.string() + "/profile --headless --convert-to fodt --outdir out" + files +
                              " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  for (const auto& document : testing::GoldenDocuments()) {
    const std::string xml = testing::ReadFile((dir / "out" / (document.name + ".fodt")).string());
    ASSERT_FALSE(xml.empty()) << document.name << " was not converted";
    const std::string text = DocumentText(xml);
    std::size_t at = 0;
    for (const std::string& expected : document.texts) {
      const std::size_t found = text.find(expected, at);
      EXPECT_NE(found, std::string::npos)
          << document.name << ": \"" << expected << "\" not found in order in\n"
          << text;
      if (found != std::string::npos) at = found + expected.size();
    }
    std::vector<std::string> hrefs;
    for (std::size_t href = xml.find("xlink:href=\""); href != std::string::npos;
         href = xml.find("xlink:href=\"", href + 1)) {
      const std::size_t begin = href + 12;
      hrefs.push_back(Unescape(xml.substr(begin, xml.find('"', begin) - begin)));
    }
    // Every expected link is there, and nothing else became a link.
    auto matches = [](const std::string& href, const std::string& link) {
      return href.find(link) != std::string::npos;
    };
    for (const std::string& link : document.links)
      EXPECT_TRUE(std::ranges::any_of(hrefs, [&](const std::string& h) { return matches(h, link); }))
          << document.name << ": no link " << link;
    for (const std::string& href : hrefs)
      EXPECT_TRUE(std::ranges::any_of(document.links, [&](const std::string& l) { return matches(href, l); }))
          << document.name << ": unexpected link " << href;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace duetto::rtf
