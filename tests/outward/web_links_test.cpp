// The web destinations of the outward commands and the documents beside the program.
#include "app/core/web_links.h"
#include "config/build_config.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace duetto::workbook {
namespace {

// The two addresses differ in their trailing slash: the maker address has none and the reader
// address ends with one. Every expected result still has exactly one slash before the page, so a
// trailing slash must not be doubled when the path is joined.
TEST(WebLinks, EachCommandLeadsToItsPage) {
  const WebAddresses sites{"http://maker.test", "https://reader.test/"};
  struct Case {
    WebLink link;
    const char* expected;
  };
  const Case cases[] = {
      {WebLink::kHomePage, "http://maker.test/"},
      {WebLink::kFaq, "http://maker.test/faq.php"},
      {WebLink::kTechnicalSupport, "http://maker.test/faq.php"},
      {WebLink::kDownloadReader, "https://reader.test/reader"},
      {WebLink::kDownloadPage, "http://maker.test/tools/purchase.html"},
  };
  // Collecting the links in a set lets the size check below catch a table row that has no case
  // here. A repeated case adds nothing to the set, so it cannot make up for a missing row.
  std::set<WebLink> tested;
  for (const Case& c : cases) {
    EXPECT_EQ(webLinkUrl(c.link, sites), c.expected);
    tested.insert(c.link);
  }
  EXPECT_EQ(tested.size(), webLinks().size());  // every row of the table is covered above
  // Without an explicit WebAddresses argument, the result is built from the build's configured
  // addresses, config::kWebAddress and config::kReaderWebAddress.
  EXPECT_EQ(webLinkUrl(WebLink::kHomePage), std::string(config::kWebAddress) + "/");
  EXPECT_EQ(webLinkUrl(WebLink::kDownloadReader), std::string(config::kReaderWebAddress) + "/reader");
}

TEST(WebLinks, DocumentsLiveInTheProgramDirectory) {
  // The file name is joined to the directory with one slash. The space in the manual's name is
  // kept as it is.
  EXPECT_EQ(userManualFile("/opt/duetto"), "/opt/duetto/Duetto Meetings.pdf");
  EXPECT_EQ(helpContentsFile("/opt/duetto"), "/opt/duetto/help/index.html");
}

TEST(WebLinks, OpenQuietlySwallowsTheLaunchersFailure) {
  struct Launcher : engine::ILauncher {
    std::string opened;
    bool fail = false;
    // The path is recorded before the throw, so the test can see that Open was reached even on the
    // call that fails.
    void Open(const std::string& path) override {
      opened = path;
      if (fail) throw std::runtime_error("no handler");
    }
  } launcher;
  openQuietly(launcher, "http://maker.test/");
  EXPECT_EQ(launcher.opened, "http://maker.test/");
  launcher.fail = true;
  // openQuietly must not let the launcher's runtime_error leave the call.
  EXPECT_NO_THROW(openQuietly(launcher, "/opt/duetto/Duetto Meetings.pdf"));
  EXPECT_EQ(launcher.opened, "/opt/duetto/Duetto Meetings.pdf");
}

}  // namespace
}  // namespace duetto::workbook
