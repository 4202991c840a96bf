// Check For Updates through the real HTTP client against a loopback server: what the dialog
// would show, when nothing is shown, every failure, and that temp.111 never stays behind.
#include "app/core/update_check.h"
#include "net/curl_http_client.h"
#include "tests/net/support/http_test_server.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace duetto::workbook {
namespace {

using net::test::RefusingPort;
using net::test::TestHttpResponse;
using net::test::TestHttpServer;
using ::testing::IsEmpty;

constexpr const char* kProgramVersion = "1.0.0.1";

class UpdateCheckTest : public duetto::test::TempFolderTest {};

TEST_F(UpdateCheckTest, ShowsBothVersionLinesFromTheServedFile) {
  struct Case {
    const char* name;
    TestHttpResponse served;
    const char* expectedCurVersion;
  };
  // Every case ends in kShowVersions: a missing key or section, or a body that is not INI at all,
  // only leaves the second line empty after its label. Names match in any case, LF line ends work,
  // and spaces around the value are trimmed. The literal is split after \xB7 because a hex escape
  // would otherwise swallow the following 0, and the byte B7 must come out as U+00B7.
  const Case cases[] = {
      {"key present",
       {200, "OK", {}, "[DuettoMeetings]\r\nCurrentVersion=1.0.0.2"},
       "Currently Available Version: 1.0.0.2"},
      {"older version shown unjudged",
       {200, "OK", {}, "[DuettoMeetings]\r\nCurrentVersion=0.9"},
       "Currently Available Version: 0.9"},
      {"key missing", {200, "OK", {}, "[DuettoMeetings]\r\nOtherKey=7\r\n"}, "Currently Available Version: "},
      {"key in another section only",
       {200, "OK", {}, "[Other]\r\nCurrentVersion=3.0\r\n"},
       "Currently Available Version: "},
      {"not an INI file at all",
       {200, "OK", {}, "<html><body>Welcome</body></html>"},
       "Currently Available Version: "},
      {"LF line ends, names in other case, spaces",
       {200, "OK", {}, "; published\n[duettomeetings]\ncurrentversion = 2.1 beta \n"},
       "Currently Available Version: 2.1 beta"},
      {"Windows-1252 byte in the value",
       {200,
        "OK",
        {},
        "[DuettoMeetings]\r\nCurrentVersion=2\xB7"
        "0"},
       "Currently Available Version: 2\u00B7"
       "0"},
      {"chunked",
       {200, "OK", {}, "[DuettoMeetings]\r\nCurrentVersion=1.0.0.3\r\n", true},
       "Currently Available Version: 1.0.0.3"},
      {"other 2xx status",
       {203, "Non-Authoritative Information", {}, "[DuettoMeetings]\r\nCurrentVersion=4"},
       "Currently Available Version: 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server for each case, so requests and responses cannot mix between cases.
    TestHttpServer server(c.served);
    net::CurlHttpClient client;
    const UpdateCheckResult result = RunUpdateCheck(client, server.baseUrl(), dir, kProgramVersion);
    EXPECT_EQ(result.status, UpdateCheckStatus::kShowVersions) << result.failure;
    EXPECT_EQ(result.nowVersion, "Your Version: 1.0.0.1");
    EXPECT_EQ(result.curVersion, c.expectedCurVersion);
    // An empty folder shows that the temporary file was removed after a successful check.
    EXPECT_THAT(entries(), IsEmpty());
  }
}

TEST_F(UpdateCheckTest, SendsOneGetOfTheVersionFileWithTheUpdateHeaders) {
  TestHttpServer server(TestHttpResponse{200, "OK", {}, "[DuettoMeetings]\r\nCurrentVersion=1"});
  net::CurlHttpClient client;
  // A trailing slash on the base address must not double the slash in the requested path.
  RunUpdateCheck(client, server.baseUrl() + "/", dir, kProgramVersion);  // trailing slash allowed

  const auto requests = server.requests();
  // Exactly one request: no retry and no second fetch.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/tools/velmora_version.txt");
  EXPECT_EQ(requests[0].header("User-Agent"), "Mozilla/3.0 (compatible; Duetto Meetings)");
  EXPECT_EQ(requests[0].header("Accept"), "text/html, */*");
}

TEST_F(UpdateCheckTest, EmptyBodyShowsNothingAndLeavesNoTempFile) {
  TestHttpServer server(TestHttpResponse{200, "OK", {}, ""});
  net::CurlHttpClient client;
  const UpdateCheckResult result = RunUpdateCheck(client, server.baseUrl(), dir, kProgramVersion);
  // A 200 with an empty body is neither a failure nor something to show.
  EXPECT_EQ(result.status, UpdateCheckStatus::kNothing);
  EXPECT_THAT(result.nowVersion, IsEmpty());
  EXPECT_THAT(result.curVersion, IsEmpty());
  EXPECT_THAT(entries(), IsEmpty());
}

TEST_F(UpdateCheckTest, EveryServerFailureEndsInTheWarning) {
  struct Case {
    const char* name;
    TestHttpResponse served;
    std::chrono::milliseconds overallTimeout;
  };
  const std::string versionFile = "[DuettoMeetings]\r\nCurrentVersion=1.0.0.2";
  // Each case keeps the client's usual overall timeout except "never answers", where 300 ms makes
  // the client give up quickly.
  const std::chrono::milliseconds usual = net::CurlClientLimits{}.overallTimeout;
  // A 404 fails even with a valid version file as its body, so the status is judged before the
  // body; a 302 without a Location header cannot be followed.
  const Case cases[] = {
      {"not found, with a body", {404, "Not Found", {}, versionFile}, usual},
      {"server error, empty body", {500, "Internal Server Error", {}, ""}, usual},
      {"redirect without a target", {302, "Found", {}, versionFile}, usual},
      {"body over the limit", {200, "OK", {}, std::string(64 * 1024 + 1, 'x')}, usual},
      {"never answers", {200, "OK", {}, "", false, true}, std::chrono::milliseconds(300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server(c.served);
    net::CurlClientLimits limits;
    limits.overallTimeout = c.overallTimeout;
    net::CurlHttpClient client(limits);
    // Each failure must come with a non-empty reason, and curVersion stays empty.
    const UpdateCheckResult result = RunUpdateCheck(client, server.baseUrl(), dir, kProgramVersion);
    EXPECT_EQ(result.status, UpdateCheckStatus::kFailed);
    EXPECT_THAT(result.failure, ::testing::Not(IsEmpty()));
    EXPECT_THAT(result.curVersion, IsEmpty());
    EXPECT_THAT(entries(), IsEmpty());
  }
}

TEST_F(UpdateCheckTest, RefusedConnectionEndsInTheWarning) {
  // The refusing port stays bound for the whole test, so nothing else can take it and answer.
  RefusingPort refusing;
  net::CurlHttpClient client;
  const UpdateCheckResult result = RunUpdateCheck(client, refusing.baseUrl(), dir, kProgramVersion);
  EXPECT_EQ(result.status, UpdateCheckStatus::kFailed);
  EXPECT_THAT(entries(), IsEmpty());
}

TEST_F(UpdateCheckTest, TempFileThatCannotBeWrittenEndsInTheWarning) {
  TestHttpServer server(TestHttpResponse{200, "OK", {}, "[DuettoMeetings]\r\nCurrentVersion=1"});
  net::CurlHttpClient client;
  // The temporary file's folder does not exist, so the file cannot be written, and the check also
  // confirms nothing was created in dir.
  const UpdateCheckResult result =
      RunUpdateCheck(client, server.baseUrl(), dir / "no such folder", kProgramVersion);
  EXPECT_EQ(result.status, UpdateCheckStatus::kFailed);
  EXPECT_THAT(entries(), IsEmpty());
}

TEST_F(UpdateCheckTest, StaleTempFileIsReplacedNotRead) {
  // A leftover temp.111 names a different version; the result shows the served one, so the old
  // file was overwritten rather than read, and it is gone afterwards.
  std::ofstream(dir / "temp.111", std::ios::binary) << "[DuettoMeetings]\r\nCurrentVersion=stale\r\n";
  TestHttpServer server(TestHttpResponse{200, "OK", {}, "[DuettoMeetings]\r\nCurrentVersion=fresh"});
  net::CurlHttpClient client;
  const UpdateCheckResult result = RunUpdateCheck(client, server.baseUrl(), dir, kProgramVersion);
  EXPECT_EQ(result.curVersion, "Currently Available Version: fresh");
  EXPECT_THAT(entries(), IsEmpty());
}

}  // namespace
}  // namespace duetto::workbook
