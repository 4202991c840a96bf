// IHttpClient on top of libcurl. Every request is bounded: a connect time-out, an overall
// time-out and a body limit, so a server that accepts the connection and never answers cannot
// block the caller for ever. Only http and https are spoken, and a redirect may not change the
// scheme of the original URL. No proxy is used; cookies set during the request are accepted.
#pragma once

#include "net/http_client.h"

#include <chrono>
#include <cstddef>

namespace duetto::net {

struct CurlClientLimits {
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds overallTimeout{30'000};
    std::size_t maxBodyBytes = 64 * 1024;
};

class TCurlHttpClient final : public IHttpClient {
public:
    explicit TCurlHttpClient(CurlClientLimits limits = {});
    HttpResponse get(const std::string& url, const std::vector<HttpHeader>& headers) override;
    const CurlClientLimits& limits() const noexcept { return limits_; }

private:
    CurlClientLimits limits_;
};

}  // namespace duetto::net
