// The libcurl client against a loopback server started by each test: what comes back, what
// was sent, and how every kind of failure surfaces.
#include "net/curl_http_client.h"
#include "net/curl_handle.h"
#include "tests/net/support/http_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <type_traits>

namespace duetto::net {
namespace {

using test::RefusingPort;
using test::TestHttpResponse;
using test::TestHttpServer;

// Both curl wrappers must be move-only with a move that cannot throw; this is checked at compile
// time.
static_assert(!std::is_copy_constructible_v<detail::CurlEasy> &&
              std::is_nothrow_move_constructible_v<detail::CurlEasy>);
static_assert(!std::is_copy_constructible_v<detail::CurlHeaderList> &&
              std::is_nothrow_move_constructible_v<detail::CurlHeaderList>);

// Appended to each test server's base URL, so every request targets the same path.
constexpr const char* kVersionPath = "/tools/velmora_version.txt";

// Runs a GET that is expected to fail and returns the kind of failure carried by the HttpError. If
// no error is thrown, a non-fatal test failure is recorded and kTransferFailed is returned so the
// caller's comparison still runs.
HttpFailure failureOf(HttpClient& client, const std::string& url) {
  try {
    client.get(url, updateCheckHeaders());
  } catch (const HttpError& error) {
    return error.failure();
  }
  ADD_FAILURE() << "no error for " << url;
  return HttpFailure::kTransferFailed;
}

TEST(CurlHttpClient, DefaultLimitsBoundEveryRequest) {
  // The defaults come from a client built with no arguments.
  const CurlClientLimits limits = CurlHttpClient().limits();
  EXPECT_EQ(limits.connectTimeout, std::chrono::seconds(10));
  EXPECT_EQ(limits.overallTimeout, std::chrono::seconds(30));
  EXPECT_EQ(limits.maxBodyBytes, 64u * 1024u);
}

TEST(CurlHttpClient, ReturnsStatusAndBodyAsServed) {
  struct Case {
    const char* name;
    TestHttpResponse served;
  };
  const std::string versionFile = "[DuettoMeetings]\r\nCurrentVersion=1.0.0.2\r\n";
  // The length 7 is given explicitly, because the embedded '\0' would otherwise end the string
  // early; 0xff and CRLF check that no bytes are altered.
  const std::string binary("a\0b\xff\r\nc", 7);
  const Case cases[] = {
      {"version file", {200, "OK", {}, versionFile}},
      {"empty body", {200, "OK", {}, ""}},
      {"bytes kept exactly", {200, "OK", {}, binary}},
      {"chunked", {200, "OK", {}, std::string(10'000, 'x'), true}},
      {"not found", {404, "Not Found", {}, "<html>missing</html>"}},
      {"server error", {500, "Internal Server Error", {}, ""}},
  };
  // Each case gets its own server, so one case's response cannot leak into another's.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server(c.served);
    CurlHttpClient client;
    // Statuses such as 404 and 500 come back as responses with their bodies rather than as errors.
    const HttpResponse response = client.get(server.baseUrl() + kVersionPath, updateCheckHeaders());
    EXPECT_EQ(response.status, c.served.status);
    EXPECT_EQ(response.body, c.served.body);
    // Among these cases, only the 200 status counts as success.
    EXPECT_EQ(isSuccessStatus(response.status), c.served.status == 200);
  }
}

TEST(CurlHttpClient, SendsOneGetWithTheUpdateCheckHeaders) {
  TestHttpServer server;
  CurlHttpClient client;
  client.get(server.baseUrl() + kVersionPath, updateCheckHeaders());

  // Exactly one request must be recorded: no retry and no extra request.
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests.front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, kVersionPath);
  const std::pair<const char*, const char*> expected[] = {
      {"Accept", "text/html, */*"},
      {"User-Agent", "Mozilla/3.0 (compatible; Duetto Meetings)"},
      {"Content-Type", "text/html"},
  };
  for (const auto& [name, value] : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(request.headerCount(name), 1u);  // ours replace libcurl's own, not add to them
    EXPECT_EQ(request.header(name).value_or("<missing>"), value);
  }
  // No credentials are sent.
  EXPECT_FALSE(request.header("Authorization").has_value());
}

TEST(CurlHttpClient, BodyLimitIsInclusiveWithOrWithoutContentLength) {
  struct Case {
    std::size_t bodyBytes;
    bool chunked;
    bool accepted;
  };
  // With the default limit of 64 KiB, 65536 bytes must be accepted and 65537 refused, whether or
  // not the length is known in advance.
  const std::size_t limit = CurlClientLimits{}.maxBodyBytes;
  const Case cases[] = {
      {limit, false, true},
      {limit, true, true},
      {limit + 1, false, false},  // refused up front from Content-Length
      {limit + 1, true, false},   // refused while receiving
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bodyBytes << (c.chunked ? " chunked" : " with length"));
    TestHttpResponse served;
    served.body.assign(c.bodyBytes, 'v');
    // A chunked reply carries no Content-Length, so the limit can only apply while the body
    // arrives.
    served.chunked = c.chunked;
    TestHttpServer server(served);
    CurlHttpClient client;
    if (c.accepted) {
      EXPECT_EQ(client.get(server.baseUrl() + kVersionPath, updateCheckHeaders()).body.size(), c.bodyBytes);
    } else {
      EXPECT_EQ(failureOf(client, server.baseUrl() + kVersionPath), HttpFailure::kBodyTooLarge);
    }
  }
}

TEST(CurlHttpClient, RefusedConnectionIsAConnectFailure) {
  // RefusingPort gives a port where connections are refused, so the request fails while
  // connecting.
  RefusingPort port;
  CurlHttpClient client;
  EXPECT_EQ(failureOf(client, port.baseUrl() + kVersionPath), HttpFailure::kConnectFailed);
}

TEST(CurlHttpClient, SilentServerEndsInTimeOut) {
  TestHttpResponse silent;
  silent.neverAnswer = true;
  TestHttpServer server(silent);
  // Short limits keep the test fast: 200 ms to connect and 300 ms overall.
  CurlHttpClient client(
      {.connectTimeout = std::chrono::milliseconds(200), .overallTimeout = std::chrono::milliseconds(300)});
  EXPECT_EQ(failureOf(client, server.baseUrl() + kVersionPath), HttpFailure::kTimedOut);
  EXPECT_EQ(server.requests().size(), 1u);  // the request did reach the server
}

TEST(CurlHttpClient, OnlyHttpAndHttpsAreSpoken) {
  CurlHttpClient client;
  // Other schemes, a URL with no scheme and an empty string are all rejected as bad URLs.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "127.0.0.1/tools", ""}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(failureOf(client, url), HttpFailure::kBadUrl);
  }
}

// Within the scheme a redirect is followed; from http to https only on the same host (the
// upgrade is tried: nothing listens on port 1, so the connection is refused), and never to
// another scheme.
TEST(CurlHttpClient, FollowsRedirectsWithinTheSchemeAndUpgradesToHttpsOfTheSameHost) {
  // The handler chooses a redirect by request target. Any other target, including the one "/moved"
  // points to, gets 200 with a known body.
  TestHttpServer server([](const test::RecordedRequest& request) {
    const auto to = [](const std::string& location) {
      return TestHttpResponse{302, "Found", {{"Location", location}}, ""};
    };
    if (request.target == "/moved") return to("/tools/v.txt");
    if (request.target == "/to-file") return to("file:///etc/passwd");
    if (request.target == "/to-https") return to("https://127.0.0.1:1/x");
    if (request.target == "/to-https-elsewhere") return to("https://localhost:1/x");
    if (request.target == "/to-ftp") return to("ftp://127.0.0.1/x");
    return TestHttpResponse{200, "OK", {}, "target reached"};
  });
  CurlHttpClient client;
  const HttpResponse moved = client.get(server.baseUrl() + "/moved", updateCheckHeaders());
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(moved.body, "target reached");
  // A connect failure rather than a refused redirect shows the upgrade to https on the same host
  // was followed.
  EXPECT_EQ(failureOf(client, server.baseUrl() + "/to-https"), HttpFailure::kConnectFailed);
  for (const char* refused : {"/to-file", "/to-https-elsewhere", "/to-ftp"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(failureOf(client, server.baseUrl() + refused), HttpFailure::kRedirectRefused);
  }
}

// Cases checked against the pure rule without a network. Scheme and host compare regardless of
// case, and the port may change on the upgrade.
TEST(CurlHttpClient, RedirectRule) {
  const struct {
    const char* from;
    const char* to;
    bool allowed;
  } cases[] = {
      {"http://www.velmora.example/a", "http://cdn.example/b", true},
      {"https://www.velmora.example/a", "https://cdn.example/b", true},
      {"http://www.velmora.example/a", "https://www.velmora.example/b", true},
      {"http://www.velmora.example/a", "HTTPS://WWW.Velmora.example:8443/b", true},
      {"http://www.velmora.example/a", "https://cdn.example/b", false},
      {"https://www.velmora.example/a", "http://www.velmora.example/b", false},
      {"http://www.velmora.example/a", "ftp://www.velmora.example/b", false},
      {"http://www.velmora.example/a", "file:///etc/passwd", false},
      {"http://www.velmora.example/a", "not a url", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    EXPECT_EQ(redirectAllowed(c.from, c.to), c.allowed);
  }
}

// A server that answers with something other than HTTP is reported as such, not as a bad
// web address.
TEST(CurlHttpClient, GarbageInsteadOfAStatusLineIsNotHttp) {
  // Each reply is sent as raw bytes with no valid status line: another protocol's banner, plain
  // text, and a status line with a non-numeric code.
  for (const char* garbage : {"SSH-2.0-OpenSSH_9.2\r\n", "hello\r\n\r\nbody", "HTTP/1.1 abc\r\n\r\n"}) {
    SCOPED_TRACE(garbage);
    TestHttpResponse served;
    served.raw = garbage;
    TestHttpServer server(served);
    CurlHttpClient client;
    try {
      client.get(server.baseUrl() + kVersionPath, updateCheckHeaders());
      ADD_FAILURE() << "no error";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.failure(), HttpFailure::kNotHttp);
      // The message text is checked exactly as well as the kind of failure.
      EXPECT_STREQ(error.what(), "The server's answer is not an HTTP response");
    }
  }
}

// Another thread may cancel a request that waits on a silent server; it ends at once, long
// before the time-out would end it.
TEST(CurlHttpClient, CancelEndsAWaitingRequest) {
  TestHttpResponse silent;
  silent.neverAnswer = true;
  TestHttpServer server(silent);
  // With the default 10 s and 30 s limits, only the cancel can end the request within the test's
  // time.
  CurlHttpClient client;  // the usual 10 s / 30 s limits
  CancelFlag cancel{false};
  // The canceller waits until the server has recorded the request, so the cancel lands while the
  // client waits for an answer, not before it connects.
  std::thread canceller([&] {
    while (server.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    cancel = true;
  });
  try {
    client.get(server.baseUrl() + kVersionPath, updateCheckHeaders(), &cancel);
    ADD_FAILURE() << "no error";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.failure(), HttpFailure::kCancelled);
  }
  // Joined before the flag and the server go out of scope, since the thread refers to both.
  canceller.join();
}

}  // namespace
}  // namespace duetto::net
