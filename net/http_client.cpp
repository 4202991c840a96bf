// Helpers shared by every HTTP client: the update check's request headers and the status test.
#include "net/http_client.h"

namespace duetto::net {

bool isSuccessStatus(long status) noexcept { return status >= 200 && status <= 299; }

std::vector<HttpHeader> updateCheckHeaders() {
  return {
      {"Accept", "text/html, */*"},
      {"User-Agent", "Mozilla/3.0 (compatible; Duetto Meetings)"},
      {"Content-Type", "text/html"},
  };
}

}  // namespace duetto::net
