// The libcurl client: sets up one bounded GET, collects the body under the size limit and maps
// whatever libcurl reports to HttpError in one place.
#include "net/curl_http_client.h"

#include "net/curl_handle.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

namespace duetto::net {

namespace {

struct BodySink {
  std::string body;
  std::size_t limit = 0;
  bool limitExceeded = false;
};

extern "C" std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const std::size_t bytes = size * count;
  if (bytes > sink->limit - sink->body.size()) {
    sink->limitExceeded = true;
    return 0;  // a short count makes libcurl abort the transfer
  }
  sink->body.append(data, bytes);
  return bytes;
}

// Asks libcurl to abandon the transfer once the caller's cancel flag is set. libcurl calls
// this many times a second while it waits, so a cancel takes effect within a moment.
extern "C" int checkCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const CancelFlag*>(user);
  return cancel && cancel->load() ? 1 : 0;
}

// Scheme and host of a URL, lower-cased; false when it does not parse.
bool schemeAndHost(std::string_view url, std::string& scheme, std::string& host) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
    return false;
  const auto part = [&](CURLUPart which, std::string& out) {
    char* text = nullptr;
    if (curl_url_get(parsed.get(), which, &text, 0) != CURLUE_OK || !text) return false;
    out = text;
    curl_free(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return true;
  };
  return part(CURLUPART_SCHEME, scheme) && part(CURLUPART_HOST, host);
}

// The lower-cased scheme of `url`, or empty when it has none.
std::string schemeOf(std::string_view url) {
  const auto end = url.find("://");
  if (end == std::string_view::npos) return {};
  std::string scheme(url.substr(0, end));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

HttpError notHttp() { return {HttpFailure::kNotHttp, "The server's answer is not an HTTP response"}; }

// The one place where libcurl's result codes become the program's errors.
HttpError errorFor(CURLcode code, bool bodyLimitExceeded) {
  if (bodyLimitExceeded || code == CURLE_FILESIZE_EXCEEDED)
    return {HttpFailure::kBodyTooLarge, "The server's answer is too large"};
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return {HttpFailure::kBadUrl, "The web address cannot be used"};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return {HttpFailure::kConnectFailed, "Could not connect to the server"};
    case CURLE_OPERATION_TIMEDOUT:
      return {HttpFailure::kTimedOut, "The server did not answer in time"};
    case CURLE_WEIRD_SERVER_REPLY:
      return notHttp();
    case CURLE_ABORTED_BY_CALLBACK:
      return {HttpFailure::kCancelled, "The request was cancelled"};
    default:
      return {HttpFailure::kTransferFailed, "The transfer from the server failed"};
  }
}

long clampedMilliseconds(std::chrono::milliseconds value) {
  // libcurl reads 0 as "no limit"; every request here must stay bounded.
  return static_cast<long>(std::max<std::chrono::milliseconds::rep>(value.count(), 1));
}

void setOption(CURL* curl, CURLoption option, auto value) {
  const CURLcode result = curl_easy_setopt(curl, option, value);
  if (result != CURLE_OK) throw errorFor(result, false);
}

}  // namespace

bool redirectAllowed(std::string_view from, std::string_view to) {
  std::string fromScheme, fromHost, toScheme, toHost;
  if (!schemeAndHost(from, fromScheme, fromHost) || !schemeAndHost(to, toScheme, toHost)) return false;
  if (toScheme != "http" && toScheme != "https") return false;
  if (toScheme == fromScheme) return true;
  return fromScheme == "http" && toScheme == "https" && toHost == fromHost;
}

CurlHttpClient::CurlHttpClient(CurlClientLimits limits) : limits_(limits) {}

HttpResponse CurlHttpClient::get(const std::string& url, const std::vector<HttpHeader>& headers,
                                 const CancelFlag* cancel) {
  const std::string scheme = schemeOf(url);
  if (scheme != "http" && scheme != "https")
    throw HttpError(HttpFailure::kBadUrl, "The web address cannot be used");

  detail::CurlEasy easy;
  detail::CurlHeaderList headerList;
  for (const HttpHeader& header : headers) headerList.append((header.name + ": " + header.value).c_str());

  CURL* curl = easy.get();
  setOption(curl, CURLOPT_HTTPGET, 1L);
  setOption(curl, CURLOPT_HTTPHEADER, headerList.get());
  setOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, one by one, so that each is checked against the rule.
  setOption(curl, CURLOPT_FOLLOWLOCATION, 0L);
  setOption(curl, CURLOPT_PROXY, "");       // no proxy, whatever the environment says
  setOption(curl, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read from disk
  setOption(curl, CURLOPT_NOSIGNAL, 1L);
  setOption(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
  setOption(curl, CURLOPT_WRITEFUNCTION, &writeBody);
  setOption(curl, CURLOPT_NOPROGRESS, 0L);
  setOption(curl, CURLOPT_XFERINFOFUNCTION, &checkCancelled);
  setOption(curl, CURLOPT_XFERINFODATA, const_cast<void*>(static_cast<const void*>(cancel)));

  // The time limits hold for the request as a whole, redirects included.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + limits_.overallTimeout;
  constexpr int kMaxRedirects = 5;
  std::string current = url;
  for (int redirects = 0;; ++redirects) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) throw errorFor(CURLE_OPERATION_TIMEDOUT, false);
    BodySink sink;
    sink.limit = limits_.maxBodyBytes;
    setOption(curl, CURLOPT_URL, current.c_str());
    setOption(curl, CURLOPT_WRITEDATA, static_cast<void*>(&sink));
    setOption(curl, CURLOPT_CONNECTTIMEOUT_MS, clampedMilliseconds(std::min(limits_.connectTimeout, left)));
    setOption(curl, CURLOPT_TIMEOUT_MS, clampedMilliseconds(left));

    const CURLcode result = curl_easy_perform(curl);
    if (cancel && cancel->load()) throw errorFor(CURLE_ABORTED_BY_CALLBACK, false);
    if (result == CURLE_UNSUPPORTED_PROTOCOL) {
      // The scheme was checked before: what libcurl could not speak is the server's
      // answer (no status line, HTTP/0.9).
      throw notHttp();
    }
    if (result != CURLE_OK) throw errorFor(result, sink.limitExceeded);

    HttpResponse response;
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status) != CURLE_OK)
      throw errorFor(CURLE_GOT_NOTHING, false);
    char* location = nullptr;
    if (response.status >= 300 && response.status <= 399 &&
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
      if (!redirectAllowed(current, location))
        throw HttpError(
            HttpFailure::kRedirectRefused,
            "The server sent the request on to an address that is not followed: " + std::string(location));
      if (redirects == kMaxRedirects) throw errorFor(CURLE_TOO_MANY_REDIRECTS, false);
      current = location;
      continue;
    }
    response.body = std::move(sink.body);
    return response;
  }
}

}  // namespace duetto::net
