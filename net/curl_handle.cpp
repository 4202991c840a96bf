// Owners of libcurl handles. libcurl's global set-up runs once, before the first handle.
#include "net/curl_handle.h"

#include "net/http_client.h"

#include <utility>

namespace duetto::net::detail {

namespace {

void initialiseCurlOnce() {
  // curl_global_init is not thread-safe on older libcurl; a function-local static runs it
  // exactly once. The matching cleanup is left to process exit.
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (result != CURLE_OK)
    throw HttpError(HttpFailure::kTransferFailed, "The network library could not be initialised");
}

}  // namespace

CurlEasy::CurlEasy() {
  initialiseCurlOnce();
  handle_ = curl_easy_init();
  if (handle_ == nullptr)
    throw HttpError(HttpFailure::kTransferFailed, "The network library could not be initialised");
}

CurlEasy::~CurlEasy() {
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
}

CurlEasy::CurlEasy(CurlEasy&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

CurlEasy& CurlEasy::operator=(CurlEasy&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

CurlHeaderList::~CurlHeaderList() {
  if (list_ != nullptr) curl_slist_free_all(list_);
}

CurlHeaderList::CurlHeaderList(CurlHeaderList&& other) noexcept
    : list_(std::exchange(other.list_, nullptr)) {}

CurlHeaderList& CurlHeaderList::operator=(CurlHeaderList&& other) noexcept {
  if (this != &other) {
    if (list_ != nullptr) curl_slist_free_all(list_);
    list_ = std::exchange(other.list_, nullptr);
  }
  return *this;
}

void CurlHeaderList::append(const char* line) {
  // On failure curl_slist_append returns NULL and leaves the old list intact.
  curl_slist* grown = curl_slist_append(list_, line);
  if (grown == nullptr)
    throw HttpError(HttpFailure::kTransferFailed, "Out of memory while preparing the request");
  list_ = grown;
}

}  // namespace duetto::net::detail
