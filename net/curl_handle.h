// Move-only owners of the libcurl handles of one request: the easy handle and the request
// header list. Nothing is freed by hand anywhere else.
#pragma once

#include <curl/curl.h>

namespace duetto::net::detail {

class CurlEasy {
 public:
  CurlEasy();  // throws HttpError when libcurl cannot make a handle
  ~CurlEasy();
  CurlEasy(CurlEasy&& other) noexcept;
  CurlEasy& operator=(CurlEasy&& other) noexcept;
  CurlEasy(const CurlEasy&) = delete;
  CurlEasy& operator=(const CurlEasy&) = delete;

  CURL* get() const noexcept { return handle_; }

 private:
  CURL* handle_ = nullptr;
};

class CurlHeaderList {
 public:
  CurlHeaderList() = default;
  ~CurlHeaderList();
  CurlHeaderList(CurlHeaderList&& other) noexcept;
  CurlHeaderList& operator=(CurlHeaderList&& other) noexcept;
  CurlHeaderList(const CurlHeaderList&) = delete;
  CurlHeaderList& operator=(const CurlHeaderList&) = delete;

  void append(const char* line);  // throws HttpError when out of memory
  curl_slist* get() const noexcept { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

}  // namespace duetto::net::detail
