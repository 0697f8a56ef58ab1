#include "lyricspace/holding_relay.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace htonal::test {
namespace {

constexpr int kPollMs = 20;

}  // namespace

HoldingRelay::HoldingRelay(int serverPort) : serverPort_(serverPort) {}

HoldingRelay::~HoldingRelay() { listener_.Stop(); }

void HoldingRelay::Relay(int client) {
  int server = ConnectLoopback(serverPort_);
  std::string held;  // the server's bytes not yet passed on
  while (!listener_.Stopping()) {
    if (released_) {
      SendAll(client, held);
      held.clear();
      if (server < 0) break;  // the whole answer went out
    }
    // Once the server has hung up only the client is watched (poll skips -1).
    pollfd entries[2] = {{server, POLLIN, 0}, {client, POLLIN, 0}};
    const int ready = poll(entries, 2, kPollMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char chunk[4096];
    if (server >= 0 && entries[0].revents != 0) {
      ssize_t got = recv(server, chunk, sizeof chunk, 0);
      if (got > 0) {
        held.append(chunk, static_cast<std::size_t>(got));
      } else {
        close(server);
        server = -1;
        ++answers_;
      }
    }
    if (entries[1].revents != 0) {
      ssize_t got = recv(client, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      if (server >= 0) SendAll(server, std::string_view(chunk, static_cast<std::size_t>(got)));
    }
  }
  if (server >= 0) close(server);
  close(client);
}

}  // namespace htonal::test
