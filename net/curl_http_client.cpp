// The libcurl client: sets up one bounded GET, collects the body under the size limit and maps
// whatever libcurl reports to EHttpError in one place.
#include "net/curl_http_client.h"

#include "net/curl_handle.h"

#include <algorithm>
#include <cctype>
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

// The lower-cased scheme of `url`, or empty when it has none.
std::string schemeOf(std::string_view url) {
    const auto end = url.find("://");
    if (end == std::string_view::npos) return {};
    std::string scheme(url.substr(0, end));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

// The one place where libcurl's result codes become the program's errors.
EHttpError errorFor(CURLcode code, bool bodyLimitExceeded) {
    if (bodyLimitExceeded || code == CURLE_FILESIZE_EXCEEDED)
        return {HttpFailure::fhBodyTooLarge, "The server's answer is too large"};
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return {HttpFailure::fhBadUrl, "The web address cannot be used"};
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return {HttpFailure::fhConnectFailed, "Could not connect to the server"};
        case CURLE_OPERATION_TIMEDOUT:
            return {HttpFailure::fhTimedOut, "The server did not answer in time"};
        default:
            return {HttpFailure::fhTransferFailed, "The transfer from the server failed"};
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

TCurlHttpClient::TCurlHttpClient(CurlClientLimits limits) : limits_(limits) {}

HttpResponse TCurlHttpClient::get(const std::string& url, const std::vector<HttpHeader>& headers) {
    const std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https")
        throw EHttpError(HttpFailure::fhBadUrl, "The web address cannot be used");

    detail::CurlEasy easy;
    detail::CurlHeaderList headerList;
    for (const HttpHeader& header : headers) headerList.append((header.name + ": " + header.value).c_str());

    BodySink sink;
    sink.limit = limits_.maxBodyBytes;

    CURL* curl = easy.get();
    setOption(curl, CURLOPT_URL, url.c_str());
    setOption(curl, CURLOPT_HTTPGET, 1L);
    setOption(curl, CURLOPT_HTTPHEADER, headerList.get());
    setOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(curl, CURLOPT_FOLLOWLOCATION, 1L);
    setOption(curl, CURLOPT_MAXREDIRS, 5L);
    setOption(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    setOption(curl, CURLOPT_PROXY, "");          // no proxy, whatever the environment says
    setOption(curl, CURLOPT_COOKIEFILE, "");     // cookie engine on, nothing read from disk
    setOption(curl, CURLOPT_NOSIGNAL, 1L);
    setOption(curl, CURLOPT_CONNECTTIMEOUT_MS, clampedMilliseconds(limits_.connectTimeout));
    setOption(curl, CURLOPT_TIMEOUT_MS, clampedMilliseconds(limits_.overallTimeout));
    setOption(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
    setOption(curl, CURLOPT_WRITEFUNCTION, &writeBody);
    setOption(curl, CURLOPT_WRITEDATA, static_cast<void*>(&sink));

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) throw errorFor(result, sink.limitExceeded);

    HttpResponse response;
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status) != CURLE_OK)
        throw errorFor(CURLE_GOT_NOTHING, false);
    response.body = std::move(sink.body);
    return response;
}

}  // namespace duetto::net
