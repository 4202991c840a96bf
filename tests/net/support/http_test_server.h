// A small HTTP/1.1 server on 127.0.0.1 for tests: it answers each request with a response that
// the test chooses (or with nothing at all), and records what the client sent. One connection
// at a time, on a thread of its own; the destructor stops it.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace duetto::net::test {

struct TestHttpResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;  // added after the status line
  std::string body;
  bool chunked = false;      // send the body chunked, without a Content-Length
  bool neverAnswer = false;  // read the request, then stay silent until the server stops
  std::string raw{};         // when not empty: sent as it is instead of a response
};

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of the first header called `name` (case-insensitive), if present.
  std::optional<std::string> header(const std::string& name) const;
  // How many headers called `name` the request carried.
  std::size_t headerCount(const std::string& name) const;
};

class TestHttpServer {
 public:
  using Handler = std::function<TestHttpResponse(const RecordedRequest&)>;

  explicit TestHttpServer(TestHttpResponse response = {});
  explicit TestHttpServer(Handler handler);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  std::uint16_t port() const noexcept { return port_; }
  // "http://127.0.0.1:<port>", without a trailing slash.
  std::string baseUrl() const;
  // The requests received so far, oldest first.
  std::vector<RecordedRequest> requests() const;

 private:
  void serve();
  void serveConnection(int connection);

  Handler handler_;
  int listener_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

// A loopback port on which nothing listens, so a connection to it is refused. The port stays
// reserved (bound, never listening) while the object lives, so no other test can take it.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::uint16_t port() const noexcept { return port_; }
  std::string baseUrl() const;

 private:
  int socket_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace duetto::net::test
