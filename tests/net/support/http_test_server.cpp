// Loopback HTTP server for tests. Every blocking wait polls a wake pipe as well, so the
// destructor can stop the thread even while a client keeps a connection open.
#include "tests/net/support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace duetto::net::test {

namespace {

// Reads errno while building the message, so it must be called right after the failing system
// call, before anything else can overwrite errno.
[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

std::uint16_t boundLoopbackPort(int socket) {
  // Port 0 lets the kernel choose a free port, and binding only to loopback keeps the server
  // unreachable from other machines.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("bind");
  socklen_t length = sizeof address;
  // The chosen port is only known after bind, so getsockname reads it back; it arrives in network
  // byte order and is converted for the caller.
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) fail("getsockname");
  return ntohs(address.sin_port);
}

std::string loopbackUrl(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port); }

// Waits until `fd` is readable or the wake pipe fires; true when `fd` is readable.
bool waitReadable(int fd, int wake) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
  for (;;) {
    // A timeout of -1 waits without limit, so only an event on fd, a byte on the wake pipe, or a
    // poll error other than EINTR ends the wait.
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    // The wake pipe is tested first, so a stop wins even when fd is readable too. The byte is
    // never read, so the pipe stays readable and every later wait returns false at once.
    if (fds[1].revents != 0) return false;
    // Any event counts, hang-up and error included; the caller's next recv then returns 0 or -1
    // and it gives up.
    return fds[0].revents != 0;
  }
}

void sendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE, which would end
    // the whole test process; short sends loop until every byte is out.
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the client went away; nothing to report
    sent += static_cast<std::size_t>(n);
  }
}

std::string trim(std::string text) {
  // Only spaces and tabs are cut, and a value of blanks alone becomes empty, so "  2.1 beta "
  // gives "2.1 beta".
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The first line is split at its first two spaces, so "GET /a?b HTTP/1.1" gives method "GET" and
// target "/a?b", and the version is dropped. Later lines with a colon become headers with the
// name's case kept and the value trimmed; repeats are all kept in order for header() and
// headerCount().
RecordedRequest parseHead(const std::string& head) {
  RecordedRequest request;
  std::size_t lineStart = 0;
  bool first = true;
  while (lineStart < head.size()) {
    std::size_t lineEnd = head.find("\r\n", lineStart);
    if (lineEnd == std::string::npos) lineEnd = head.size();
    const std::string line = head.substr(lineStart, lineEnd - lineStart);
    // The last line has no CRLF, so lineEnd is the size, lineStart moves past the end and the loop
    // stops.
    lineStart = lineEnd + 2;
    if (first) {
      first = false;
      const auto space1 = line.find(' ');
      const auto space2 = line.find(' ', space1 == std::string::npos ? line.size() : space1 + 1);
      request.method = line.substr(0, space1);
      // With no second space, space2 is npos, the length wraps to a huge value, and substr takes
      // the rest of the line.
      if (space1 != std::string::npos) request.target = line.substr(space1 + 1, space2 - space1 - 1);
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
  }
  return request;
}

std::string formatResponse(const TestHttpResponse& response) {
  // Connection: close is always sent, so the client takes the server closing the socket as the end
  // of the response.
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  out += "Connection: close\r\n";
  if (response.chunked) {
    out += "Transfer-Encoding: chunked\r\n\r\n";
    constexpr std::size_t kChunk = 4096;
    // A 5000-byte body gives "1000" and 4096 bytes, then "388" and the last 904 bytes, then the
    // zero chunk; an empty body sends only the zero chunk.
    for (std::size_t at = 0; at < response.body.size(); at += kChunk) {
      const std::string piece = response.body.substr(at, kChunk);
      char size[32];
      std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
      out += size + piece + "\r\n";
    }
    out += "0\r\n\r\n";
  } else {
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n\r\n" + response.body;
  }
  return out;
}

}  // namespace

// Returns the first match by strcasecmp, so "user-agent" finds "User-Agent".
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (::strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return std::nullopt;
}

std::size_t RecordedRequest::headerCount(const std::string& name) const {
  std::size_t count = 0;
  for (const auto& header : headers)
    if (::strcasecmp(header.first.c_str(), name.c_str()) == 0) ++count;
  return count;
}

// The lambda keeps its own copy of the response and returns it for every request.
TestHttpServer::TestHttpServer(TestHttpResponse response)
    : TestHttpServer(Handler([response](const RecordedRequest&) { return response; })) {}

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
  int wake[2];
  if (::pipe(wake) != 0) fail("pipe");
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) fail("socket");
  port_ = boundLoopbackPort(listener_);
  if (::listen(listener_, 8) != 0) fail("listen");
  // The thread starts last because serve() reads listener_ and wakeRead_ without a lock, so both
  // must be set up first.
  thread_ = std::thread([this] { serve(); });
}

TestHttpServer::~TestHttpServer() {
  // The byte wakes every poll in serve() and serveConnection(), even one waiting on a client that
  // holds its connection open, so join() returns.
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
  // Joining before the closes keeps the thread from polling descriptors that are already closed.
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

std::string TestHttpServer::baseUrl() const { return loopbackUrl(port_); }

std::vector<RecordedRequest> TestHttpServer::requests() const {
  // serve() appends on its own thread, so the copy is taken under the same mutex.
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestHttpServer::serve() {
  // Connections are served one after another; the loop ends only when the wake pipe fires or poll
  // fails, and a failed accept just waits again.
  while (waitReadable(listener_, wakeRead_)) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    serveConnection(connection);
    ::close(connection);
  }
}

// A request body is never read. If the client closes, or the server stops before the blank line
// arrives, nothing is recorded.
void TestHttpServer::serveConnection(int connection) {
  std::string head;
  char buffer[4096];
  // A head can arrive over several recv calls, so reading goes on until the blank line that ends
  // it is in the buffer.
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (!waitReadable(connection, wakeRead_)) return;
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  // Anything after the first blank line, such as the start of a body, is dropped.
  RecordedRequest request = parseHead(head.substr(0, head.find("\r\n\r\n")));
  {
    std::lock_guard lock(mutex_);
    // The request is recorded before the handler runs, so even a request that is never answered
    // shows in requests().
    requests_.push_back(request);
  }
  const TestHttpResponse response = handler_(request);
  // Incoming bytes are read and thrown away until the client closes (recv returns 0 or less) or
  // the wake pipe fires.
  if (response.neverAnswer) {
    // Stay silent until the client gives up or the server is stopped.
    while (waitReadable(connection, wakeRead_))
      if (::recv(connection, buffer, sizeof buffer, 0) <= 0) return;
    return;
  }
  // A non-empty raw string is sent byte for byte, so a test can send a response that
  // formatResponse would never build.
  sendAll(connection, response.raw.empty() ? formatResponse(response) : response.raw);
}

// Because listen is never called, connections to this port are refused, and the port stays taken
// until the destructor closes the socket.
RefusingPort::RefusingPort() {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) fail("socket");
  port_ = boundLoopbackPort(socket_);  // bound but never listening: connects are refused
}

RefusingPort::~RefusingPort() { ::close(socket_); }

std::string RefusingPort::baseUrl() const { return loopbackUrl(port_); }

}  // namespace duetto::net::test
