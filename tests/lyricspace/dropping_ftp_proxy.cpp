/*
 * Relays each accepted client to its own loopback connection to the server. Server bytes pass
 * through unchanged, while the client's bytes are cut into whole lines, and Forward counts each
 * line as one command. The count lives in commands_, so it spans every connection. When the count
 * reaches dropAt_, Forward returns false and Relay closes both sockets. With kAfter the line still
 * reaches the server, and its reply is read and thrown away first.
 */
#include "lyricspace/dropping_ftp_proxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

namespace htonal::test {
namespace {

constexpr int kPollMs = 50;
constexpr auto kAnswerWait = std::chrono::seconds(5);

// Reads what the server answers until a whole line came, it hung up, or the
// wait is over; the bytes go nowhere.
void SwallowAnswer(int server) {
  const auto end = std::chrono::steady_clock::now() + kAnswerWait;
  std::string answer;
  // Stops at the first newline, even if the reply goes on past it.
  while (answer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd entry{server, POLLIN, 0};
    if (poll(&entry, 1, kPollMs) <= 0) continue;
    char chunk[1024];
    ssize_t got = recv(server, chunk, sizeof chunk, 0);
    if (got <= 0) return;
    answer.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

DroppingFtpProxy::DroppingFtpProxy(int serverPort, int dropAt, Drop drop)
    : serverPort_(serverPort), dropAt_(dropAt), drop_(drop) {}

DroppingFtpProxy::~DroppingFtpProxy() { listener_.Stop(); }

void DroppingFtpProxy::Relay(int client) {
  const int server = ConnectLoopback(serverPort_);
  std::string pending;  // the client's bytes that are no whole line yet
  // If the connect to the server fails, the loop never runs and the client is closed at once.
  for (bool open = server >= 0; open && !listener_.Stopping();) {
    pollfd entries[2] = {{server, POLLIN, 0}, {client, POLLIN, 0}};
    const int ready = poll(entries, 2, kPollMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char chunk[4096];
    if (entries[0].revents != 0) {
      ssize_t got = recv(server, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      SendAll(client, std::string_view(chunk, static_cast<std::size_t>(got)));
    }
    if (entries[1].revents != 0) {
      ssize_t got = recv(client, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      pending.append(chunk, static_cast<std::size_t>(got));
      // One chunk may hold several lines. Once a line is dropped, the lines after it are never
      // forwarded.
      for (std::size_t end; open && (end = pending.find('\n')) != std::string::npos;) {
        open = Forward(server, pending.substr(0, end + 1));
        pending.erase(0, end + 1);
      }
    }
  }
  if (server >= 0) close(server);
  close(client);
}

bool DroppingFtpProxy::Forward(int server, const std::string& line) {
  // dropAt_ 0 never matches, since the count reaches 1 on the first line.
  if (++commands_ != dropAt_) {
    SendAll(server, line);
    return true;
  }
  dropped_ = true;
  if (drop_ == Drop::kAfter) {
    SendAll(server, line);
    SwallowAnswer(server);
  }
  return false;
}

}  // namespace htonal::test
