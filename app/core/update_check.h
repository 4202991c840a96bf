// Check For Updates without the windows: fetch the maker's version file over HTTP, copy it to
// temp.111 in the program directory, read DuettoMeetings/CurrentVersion from it as an INI file
// and hand back the two lines the update dialog shows. The caller shows the dialog (or the
// failure warning) and opens the download page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "net/http_client.h"

namespace duetto::workbook {

// Path of the version file on the maker's web server.
inline constexpr std::string_view kVersionFilePath = "/tools/velmora_version.txt";
// Temporary copy of the version file in the program directory.
inline constexpr std::string_view kUpdateTempFileName = "temp.111";
// Where the version is published in the version file.
inline constexpr std::string_view kVersionSection = "DuettoMeetings";
inline constexpr std::string_view kVersionKey = "CurrentVersion";
// Prefixes of the update dialog's two lines.
inline constexpr std::string_view kYourVersionPrefix = "Your Version: ";
inline constexpr std::string_view kAvailableVersionPrefix = "Currently Available Version: ";
// The one warning shown for every failure of the check (warning icon, OK button).
inline constexpr std::string_view kUpdateCheckFailedText =
    "There was an error connecting to the\r\nVelmora web site!\r\n\r\n"
    "Please check your internet\r\nconnection and try again.";

enum class UpdateCheckStatus {
  kShowVersions,  // show the update dialog with the two lines
  kNothing,       // the server sent an empty body: show nothing at all
  kFailed,        // no version file could be had: show kUpdateCheckFailedText
  kCancelled,     // the user cancelled the request: show nothing
};

struct UpdateCheckResult {
  UpdateCheckStatus status = UpdateCheckStatus::kNothing;
  std::string nowVersion;  // NOWVERSION, "Your Version: " + the program's version (UTF-8)
  std::string curVersion;  // CURVERSION, "Currently Available Version: " + published (UTF-8)
  std::string failure;     // for kFailed: what went wrong, shown as the warning's details
};

// The full address of the version file for the maker's web address `baseUrl`
// (a trailing slash on `baseUrl` is allowed).
std::string versionFileUrl(std::string_view baseUrl);

// Runs the check: one GET with the update check's request headers. An error status, a
// transfer failure (refused, timed out, body over the client's limit) or a failure writing
// or reading temp.111 gives kFailed. The published value is shown as it stands in the file
// (Windows-1252 bytes, converted to UTF-8), without any judgement of older or newer.
// temp.111 never outlives the call. Setting `cancel` (from another thread) abandons the
// request: kCancelled.
UpdateCheckResult RunUpdateCheck(net::HttpClient& client, std::string_view baseUrl,
                                 const std::filesystem::path& programDirectory,
                                 std::string_view programVersion, const net::CancelFlag* cancel = nullptr);

}  // namespace duetto::workbook
