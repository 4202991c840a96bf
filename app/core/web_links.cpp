// The table of web destinations and the documents beside the program.
#include "app/core/web_links.h"

#include <array>
#include <stdexcept>

#include "config/build_config.h"

namespace duetto::workbook {
namespace {

constexpr std::array<TWebLinkEntry, 5> kWebLinks{{
    {TWebLink::wlHomePage, TWebSite::wsMaker, "/"},
    {TWebLink::wlFaq, TWebSite::wsMaker, "/faq.php"},
    {TWebLink::wlTechnicalSupport, TWebSite::wsMaker, "/faq.php"},
    {TWebLink::wlDownloadReader, TWebSite::wsReaderVendor, "/reader"},
    {TWebLink::wlDownloadPage, TWebSite::wsMaker, "/tools/purchase.html"},
}};

std::string joinUrl(std::string_view site, std::string_view path) {
  while (!site.empty() && site.back() == '/') site.remove_suffix(1);
  return std::string(site) + std::string(path);
}

}  // namespace

std::span<const TWebLinkEntry> webLinks() { return kWebLinks; }

TWebAddresses defaultWebAddresses() { return {config::kWebAddress, config::kReaderWebAddress}; }

std::string webLinkUrl(TWebLink link, const TWebAddresses& addresses) {
  for (const TWebLinkEntry& entry : kWebLinks) {
    if (entry.link != link) continue;
    const std::string& site = entry.site == TWebSite::wsMaker ? addresses.maker : addresses.readerVendor;
    return joinUrl(site, entry.path);
  }
  throw std::invalid_argument("unknown web link");
}

std::string webLinkUrl(TWebLink link) { return webLinkUrl(link, defaultWebAddresses()); }

std::filesystem::path userManualFile(const std::filesystem::path& programDirectory) {
  return programDirectory / std::string(kUserManualFileName);
}

std::filesystem::path helpContentsFile(const std::filesystem::path& programDirectory) {
  return programDirectory / std::string(kHelpFolderName) / std::string(kHelpContentsPage);
}

void openQuietly(engine::ILauncher& launcher, const std::string& target) noexcept {
  try {
    launcher.Open(target);
  } catch (...) {
    // The desktop's handler reports nothing when it cannot open a target; neither do we.
  }
}

}  // namespace duetto::workbook
