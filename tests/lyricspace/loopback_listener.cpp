/*
 * Creates, connects and writes loopback TCP sockets for test servers, and runs LoopbackListener's
 * accept loop. The constructor binds a free port and starts a thread that polls the listening
 * socket every 50 ms, so the stop flag is noticed soon after Stop sets it. Each accepted
 * descriptor goes to serve, either in turn on that thread or on a new thread kept in servers_.
 * Stop joins the accept thread first, so servers_ has stopped growing before the server threads
 * are joined.
 */
#include "lyricspace/loopback_listener.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace htonal::test {
namespace {

constexpr int kPollMs = 50;
constexpr int kBacklog = 8;

}  // namespace

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int ListenLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress(port);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, kBacklog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  // Reading the port back from getsockname means a request for port 0 returns the port the kernel
  // picked.
  port = ntohs(address.sin_port);
  return fd;
}

int ConnectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress(port);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a vanished peer produce an error, which ends the loop, instead of
    // SIGPIPE.
    ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

LoopbackListener::LoopbackListener(std::function<void(int fd)> serve, Serving serving)
    : serve_(std::move(serve)), serving_(serving) {
  listenFd_ = ListenLoopback(port_);
  thread_ = std::thread([this] { Accept(); });
}

LoopbackListener::~LoopbackListener() {
  Stop();
  if (listenFd_ >= 0) close(listenFd_);
}

void LoopbackListener::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (std::thread& server : servers_) server.join();
  servers_.clear();
}

void LoopbackListener::Accept() {
  while (listenFd_ >= 0 && !stop_) {
    pollfd entry{listenFd_, POLLIN, 0};
    if (poll(&entry, 1, kPollMs) <= 0) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    if (serving_ == Serving::kInTurn) {
      serve_(fd);
    } else {
      servers_.emplace_back([this, fd] { serve_(fd); });
    }
  }
}

}  // namespace htonal::test
