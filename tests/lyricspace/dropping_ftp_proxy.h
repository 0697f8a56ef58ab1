// A relay on 127.0.0.1 for the control connections of a real FTP server (the
// server kit's), which drops the connection at one chosen command: counted
// over all connections, the dropAt-th command line the client sends is either
// never delivered (kBefore), or delivered and its first answer swallowed
// (kAfter: the server acted, the client never hears of it); both sides are
// then closed. Later connections are relayed as usual. Data connections do
// not pass here: in active mode the server connects to the address the client
// names, in passive mode the client to the server's own port.
#pragma once

#include <atomic>
#include <string>

#include "lyricspace/loopback_listener.h"

namespace htonal::test {

class DroppingFtpProxy {
 public:
  enum class Drop { kBefore, kAfter };

  // dropAt 0: relays every command (counts them).
  DroppingFtpProxy(int serverPort, int dropAt, Drop drop);
  ~DroppingFtpProxy();
  DroppingFtpProxy(const DroppingFtpProxy&) = delete;
  DroppingFtpProxy& operator=(const DroppingFtpProxy&) = delete;

  int port() const { return listener_.port(); }
  int Commands() const { return commands_; }  // command lines seen, over all connections
  bool Dropped() const { return dropped_; }

 private:
  void Relay(int client);
  // What to do with one command line from the client: false ends the pair.
  bool Forward(int server, const std::string& line);

  const int serverPort_;
  const int dropAt_;
  const Drop drop_;
  std::atomic<int> commands_{0};
  std::atomic<bool> dropped_{false};
  LoopbackListener listener_{[this](int client) { Relay(client); },
                             LoopbackListener::Serving::kEachOnItsOwnThread};  // last: it starts accepting
};

}  // namespace htonal::test
