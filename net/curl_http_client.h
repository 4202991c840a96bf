// HttpClient on top of libcurl. Every request is bounded: a connect time-out, an overall
// time-out and a body limit, so a server that accepts the connection and never answers cannot
// block the caller for ever, and the caller may cancel it from another thread. Only http and
// https are spoken; redirects are followed as redirectAllowed says. No proxy is used; cookies
// set during the request are accepted.
#pragma once

#include "net/http_client.h"

#include <chrono>
#include <cstddef>
#include <string_view>

namespace duetto::net {

struct CurlClientLimits {
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds overallTimeout{30'000};
  std::size_t maxBodyBytes = 64 * 1024;
};

// Whether a request to `from` may follow a redirect to `to`: within the same scheme, and from
// http to https of the same host (an upgrade). Never from https to http, never to another
// scheme, and never an upgrade that moves to another host.
bool redirectAllowed(std::string_view from, std::string_view to);

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(CurlClientLimits limits = {});
  using HttpClient::get;
  HttpResponse get(const std::string& url, const std::vector<HttpHeader>& headers,
                   const CancelFlag* cancel) override;
  const CurlClientLimits& limits() const noexcept { return limits_; }

 private:
  CurlClientLimits limits_;
};

}  // namespace duetto::net
