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

enum class TWebLink {
  wlHomePage,          // Help, "&Visit the Velmora web site..." and the About box's address
  wlFaq,               // Help on the web, "Frequently Asked Questions"
  wlTechnicalSupport,  // Help on the web, "Technical Support"
  wlDownloadReader,    // Help on the web, "&Download Acrobat Reader"
  wlDownloadPage,      // update dialog, "&Go to Download Web Site"
};

enum class TWebSite { wsMaker, wsReaderVendor };

struct TWebLinkEntry {
  TWebLink link;
  TWebSite site;
  std::string_view path;  // appended to the site's address
};

// The table of web destinations, one row per TWebLink.
std::span<const TWebLinkEntry> webLinks();

// The two web sites' addresses, without a trailing slash.
struct TWebAddresses {
  std::string maker;
  std::string readerVendor;
};
// The addresses of the build settings.
TWebAddresses defaultWebAddresses();

// The full address of `link` (a trailing slash on a site's address is allowed).
std::string webLinkUrl(TWebLink link, const TWebAddresses& addresses);
std::string webLinkUrl(TWebLink link);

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
