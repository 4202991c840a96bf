// The program's HTTP client: one blocking GET, URL and request headers in, status and body out.
// The update check talks to this interface only, so tests can hand it a fake or point the real
// client at a loopback server.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace duetto::net {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpResponse {
  long status = 0;   // the final response's status code, after any redirects
  std::string body;  // the response body as received, byte for byte
};

// Why a request failed. An HTTP error status is not a failure of the transfer: it comes back
// as a response and the caller decides (see isSuccessStatus).
enum class HttpFailure {
  kBadUrl,           // malformed URL or a scheme other than http/https
  kConnectFailed,    // name not resolved, connection refused or reset
  kTimedOut,         // connect or overall time-out reached
  kBodyTooLarge,     // the body exceeded the client's limit
  kNotHttp,          // the server answered with something that is not an HTTP response
  kRedirectRefused,  // a redirect to another scheme (other than http to https of the same host)
  kCancelled,        // the caller cancelled the request
  kTransferFailed,   // anything else the transfer reported
};

// Set from another thread to abandon a request in progress; the request then fails with
// kCancelled within a moment.
using CancelFlag = std::atomic<bool>;

class HttpError : public std::runtime_error {
 public:
  HttpError(HttpFailure failure, const std::string& message)
      : std::runtime_error(message), failure_(failure) {}
  HttpFailure failure() const noexcept { return failure_; }

 private:
  HttpFailure failure_;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Performs the GET and returns once the whole response is in. Throws HttpError when no
  // complete response could be obtained, or when `cancel` (if given) became true meanwhile.
  virtual HttpResponse get(const std::string& url, const std::vector<HttpHeader>& headers,
                           const CancelFlag* cancel) = 0;
  HttpResponse get(const std::string& url, const std::vector<HttpHeader>& headers) {
    return get(url, headers, nullptr);
  }
};

// True for 2xx statuses.
bool isSuccessStatus(long status) noexcept;

// The headers the update check sends with its request.
std::vector<HttpHeader> updateCheckHeaders();

}  // namespace duetto::net
