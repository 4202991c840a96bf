// Check For Updates: the GET, the empty-body rule, temp.111 and the INI look-up.
#include "app/core/update_check.h"

#include <exception>
#include <system_error>

#include "app/core/data_file.h"
#include "app/core/ini_file.h"
#include "codec/cp1252.h"

namespace duetto::workbook {
namespace {

// Removes temp.111 when the check ends, whichever way it ends: the copy is of no use to
// anyone afterwards, and a copy left by a failed run would only lie around.
class TempFileGuard {
 public:
  // Takes the path by value and moves it in; the guard never checks whether the file exists.
  explicit TempFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  // The error_code overload makes a failed or needless removal (temp.111 never written, or already
  // gone) silent, so this destructor never throws while an exception from the write or the INI
  // read unwinds.
  ~TempFileGuard() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }

 private:
  std::filesystem::path path_;
};

// nowVersion and curVersion stay empty; only status and failure are set.
UpdateCheckResult failed(std::string why) {
  UpdateCheckResult result;
  result.status = UpdateCheckStatus::kFailed;
  result.failure = std::move(why);
  return result;
}

}  // namespace

// Every trailing slash is stripped because kVersionFilePath starts with one, so "base//" and
// "base" both give "base" followed by that path.
std::string versionFileUrl(std::string_view baseUrl) {
  while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.remove_suffix(1);
  return std::string(baseUrl) + std::string(kVersionFilePath);
}

UpdateCheckResult RunUpdateCheck(net::HttpClient& client, std::string_view baseUrl,
                                 const std::filesystem::path& programDirectory,
                                 std::string_view programVersion, const net::CancelFlag* cancel) {
  const std::string url = versionFileUrl(baseUrl);
  try {
    const net::HttpResponse response = client.get(url, net::updateCheckHeaders(), cancel);
    if (!net::isSuccessStatus(response.status)) {
      return failed(url + ": the server answered with HTTP status " + std::to_string(response.status));
    }
    // A default-constructed result has status kNothing, and no temp file is created in this case.
    if (response.body.empty()) return {};

    // The copy goes into programDirectory, so a folder the user cannot write makes
    // writeFileAtomically throw, and the std::exception handler turns that into kFailed.
    const std::filesystem::path temp = programDirectory / std::string(kUpdateTempFileName);
    // The guard is created before the write, so temp.111 is removed even when writing or parsing
    // throws.
    TempFileGuard removeTemp(temp);
    writeFileAtomically(temp, response.body + "\r\n");
    const IniFile versionFile(temp);
    // A missing section or key reads as "", so the dialog then shows the prefix alone.
    const std::string published = versionFile.ReadString(kVersionSection, kVersionKey, "");

    UpdateCheckResult result;
    result.status = UpdateCheckStatus::kShowVersions;
    result.nowVersion = std::string(kYourVersionPrefix) + std::string(programVersion);
    result.curVersion = std::string(kAvailableVersionPrefix) + codec::decodeCp1252ToUtf8(published);
    return result;
  } catch (const net::HttpError& e) {
    // A cancellation carries no failure text, so the caller shows no warning.
    if (e.failure() == net::HttpFailure::kCancelled) {
      UpdateCheckResult result;
      result.status = UpdateCheckStatus::kCancelled;
      return result;
    }
    return failed(url + ": " + e.what());
  } catch (const std::exception& e) {
    // Failures outside the HTTP client, such as writing or reading temp.111, give the bare message
    // without the url.
    return failed(e.what());
  }
}

}  // namespace duetto::workbook
