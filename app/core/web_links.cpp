// The table of web destinations and the documents beside the program.
#include "app/core/web_links.h"

#include <array>
#include <stdexcept>

#include "config/build_config.h"

namespace duetto::workbook {
namespace {

// One row per WebLink, searched in order by webLinkUrl. kFaq and kTechnicalSupport lead to the
// same page. Each path starts with '/', which joinUrl relies on for the single slash between site
// and path.
constexpr std::array<WebLinkEntry, 5> kWebLinks{{
    {WebLink::kHomePage, WebSite::kMaker, "/"},
    {WebLink::kFaq, WebSite::kMaker, "/faq.php"},
    {WebLink::kTechnicalSupport, WebSite::kMaker, "/faq.php"},
    {WebLink::kDownloadReader, WebSite::kReaderVendor, "/reader"},
    {WebLink::kDownloadPage, WebSite::kMaker, "/tools/purchase.html"},
}};

// Every trailing slash is dropped, not just one. A site "S//" with path "/faq.php" gives
// "S/faq.php", and an empty site gives the path alone.
std::string joinUrl(std::string_view site, std::string_view path) {
  while (!site.empty() && site.back() == '/') site.remove_suffix(1);
  return std::string(site) + std::string(path);
}

}  // namespace

std::span<const WebLinkEntry> webLinks() { return kWebLinks; }

WebAddresses defaultWebAddresses() { return {config::kWebAddress, config::kReaderWebAddress}; }

std::string webLinkUrl(WebLink link, const WebAddresses& addresses) {
  for (const WebLinkEntry& entry : kWebLinks) {
    if (entry.link != link) continue;
    // Every site other than kMaker takes the reader vendor's address.
    const std::string& site = entry.site == WebSite::kMaker ? addresses.maker : addresses.readerVendor;
    return joinUrl(site, entry.path);
  }
  // Reached only for a WebLink value with no row in the table, such as an integer cast to the
  // enum.
  throw std::invalid_argument("unknown web link");
}

// Reads the build's addresses afresh on each call.
std::string webLinkUrl(WebLink link) { return webLinkUrl(link, defaultWebAddresses()); }

std::filesystem::path userManualFile(const std::filesystem::path& programDirectory) {
  return programDirectory / std::string(kUserManualFileName);
}

std::filesystem::path helpContentsFile(const std::filesystem::path& programDirectory) {
  return programDirectory / std::string(kHelpFolderName) / std::string(kHelpContentsPage);
}

// catch (...) takes every exception the launcher throws, which lets the function keep its noexcept
// promise.
void openQuietly(engine::ILauncher& launcher, const std::string& target) noexcept {
  try {
    launcher.Open(target);
  } catch (...) {
    // The desktop's handler reports nothing when it cannot open a target; neither do we.
  }
}

}  // namespace duetto::workbook
