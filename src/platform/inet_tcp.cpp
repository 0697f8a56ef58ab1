// The plain-socket half of the internet layer: the connected-state query and
// the single TCP request of the network date.
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/inet.h"

namespace htonal {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, floored at 0, so a passed deadline makes poll return at
// once instead of waiting for ever as a negative value would.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<decltype(left)>(left, 0));
}

// Waits for `events` on fd until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  // A signal (EINTR) restarts the poll with the time left recomputed, so interruptions never
  // stretch the deadline.
  for (;;) {
    pollfd entry{fd, events, 0};
    int ready = poll(&entry, 1, RemainingMs(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Sole owner of a descriptor, with -1 meaning none. Move assignment swaps, so the replaced
// descriptor is closed when the moved-from object is destroyed.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The socket is non-blocking, so connect usually answers EINPROGRESS. Writability then only says
// the attempt finished, and SO_ERROR tells whether it succeeded.
std::optional<Socket> ConnectOne(const addrinfo& address, Clock::time_point deadline) {
  Socket socket(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                         address.ai_protocol));
  if (socket.fd() < 0) return std::nullopt;
  if (connect(socket.fd(), address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS || !WaitFor(socket.fd(), POLLOUT, deadline)) return std::nullopt;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      return std::nullopt;
    }
  }
  return socket;
}

// Tries each resolved address in order until one connects or the deadline has passed; every
// attempt shares the same deadline.
std::optional<Socket> Connect(const std::string& host, int port, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* addresses = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0) return std::nullopt;
  std::optional<Socket> connected;
  for (addrinfo* address = addresses; address && !connected && RemainingMs(deadline) > 0;
       address = address->ai_next) {
    connected = ConnectOne(*address, deadline);
  }
  freeaddrinfo(addresses);
  return connected;
}

bool SendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE failure instead of a SIGPIPE that would end
    // the process.
    ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd, POLLOUT, deadline)) return false;
    } else if (!(sent < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool NonLoopbackInterfaceUp() {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return false;
  bool up = false;
  for (ifaddrs* entry = interfaces; entry && !up; entry = entry->ifa_next) {
    const unsigned flags = entry->ifa_flags;
    // The scan stops at the first interface that is up, running and not loopback.
    up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(interfaces);
  return up;
}

std::optional<std::string> TcpRequestOnce(const std::string& host, int port, std::string_view request,
                                          int32_t timeoutMs, std::size_t maxBytes) {
  // A negative time-out counts as 0. Connect, send and receive each get a fresh full wait, so
  // timeoutMs 2000 can take up to about 6000 ms in all.
  const auto wait = std::chrono::milliseconds(std::max<int32_t>(timeoutMs, 0));
  std::optional<Socket> socket = Connect(host, port, Clock::now() + wait);
  if (!socket || !SendAll(socket->fd(), request, Clock::now() + wait)) return std::nullopt;
  std::string block(maxBytes, '\0');
  if (maxBytes == 0 || !WaitFor(socket->fd(), POLLIN, Clock::now() + wait)) return std::string();
  ssize_t got;
  // Only one recv is made, so a reply split across segments yields just its first part; an error
  // or a closed peer yields "".
  do {
    got = recv(socket->fd(), block.data(), block.size(), 0);
  } while (got < 0 && errno == EINTR);
  block.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return block;
}

}  // namespace htonal
