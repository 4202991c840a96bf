// Where the outward commands lead: the maker's and the PDF reader vendor's web pages, the PDF
// manual and the help pages beside the program. The windows hand these to the desktop through
// a launcher; a target the desktop cannot open is not reported.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/services.h"

namespace duetto::workbook {

enum class WebLink {
  kHomePage,          // Help, "&Visit the Velmora web site..." and the About box's address
  kFaq,               // Help on the web, "Frequently Asked Questions"
  kTechnicalSupport,  // Help on the web, "Technical Support"
  kDownloadReader,    // Help on the web, "&Download Acrobat Reader"
  kDownloadPage,      // update dialog, "&Go to Download Web Site"
};

enum class WebSite { kMaker, kReaderVendor };

struct WebLinkEntry {
  WebLink link;
  WebSite site;
  std::string_view path;  // appended to the site's address
};

// The table of web destinations, one row per WebLink.
std::span<const WebLinkEntry> webLinks();

// The two web sites' addresses, without a trailing slash.
struct WebAddresses {
  std::string maker;
  std::string readerVendor;
};
// The addresses of the build settings.
WebAddresses defaultWebAddresses();

// The full address of `link` (a trailing slash on a site's address is allowed).
std::string webLinkUrl(WebLink link, const WebAddresses& addresses);
std::string webLinkUrl(WebLink link);

// Documents in the program directory.
inline constexpr std::string_view kUserManualFileName = "Duetto Meetings.pdf";
inline constexpr std::string_view kHelpFolderName = "help";
inline constexpr std::string_view kHelpContentsPage = "index.html";
// Help, "PDF User Manual": <programDirectory>/Duetto Meetings.pdf.
std::filesystem::path userManualFile(const std::filesystem::path& programDirectory);
// Help, "Help Contents": <programDirectory>/help/index.html.
std::filesystem::path helpContentsFile(const std::filesystem::path& programDirectory);

// Hands `target` (a web address or a file path) to the launcher; a failure to open it is
// swallowed, as the desktop reports nothing either.
void openQuietly(engine::ILauncher& launcher, const std::string& target) noexcept;

}  // namespace duetto::workbook
