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
  fhBadUrl,           // malformed URL or a scheme other than http/https
  fhConnectFailed,    // name not resolved, connection refused or reset
  fhTimedOut,         // connect or overall time-out reached
  fhBodyTooLarge,     // the body exceeded the client's limit
  fhNotHttp,          // the server answered with something that is not an HTTP response
  fhRedirectRefused,  // a redirect to another scheme (other than http to https of the same host)
  fhCancelled,        // the caller cancelled the request
  fhTransferFailed,   // anything else the transfer reported
};

// Set from another thread to abandon a request in progress; the request then fails with
// fhCancelled within a moment.
using TCancelFlag = std::atomic<bool>;

class EHttpError : public std::runtime_error {
 public:
  EHttpError(HttpFailure failure, const std::string& message)
      : std::runtime_error(message), failure_(failure) {}
  HttpFailure failure() const noexcept { return failure_; }

 private:
  HttpFailure failure_;
};

class IHttpClient {
 public:
  virtual ~IHttpClient() = default;
  // Performs the GET and returns once the whole response is in. Throws EHttpError when no
  // complete response could be obtained, or when `cancel` (if given) became true meanwhile.
  virtual HttpResponse get(const std::string& url, const std::vector<HttpHeader>& headers,
                           const TCancelFlag* cancel) = 0;
  HttpResponse get(const std::string& url, const std::vector<HttpHeader>& headers) {
    return get(url, headers, nullptr);
  }
};

// True for 2xx statuses.
bool isSuccessStatus(long status) noexcept;

// The headers the update check sends with its request.
std::vector<HttpHeader> updateCheckHeaders();

}  // namespace duetto::net
