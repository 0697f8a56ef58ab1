// Sockets on 127.0.0.1 for the servers and relays that tests run on their own
// threads, and the accept loop they share.
//
//   LoopbackListener listener_{[this](int fd) { Serve(fd); }};  // declared last
//   ~Owner() { listener_.Stop(); }                             // before the rest goes
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

namespace htonal::test {

sockaddr_in LoopbackAddress(int port);
// A listening socket on 127.0.0.1 (port 0: any free one, written back); -1 on failure.
int ListenLoopback(int& port);
// A connection to 127.0.0.1:port; -1 on failure.
int ConnectLoopback(int port);
// Sends all bytes unless the peer goes away.
void SendAll(int fd, std::string_view bytes);

// A listening socket on a free loopback port and a thread that accepts its
// connections and hands each to `serve` (which owns the descriptor): in turn
// on that thread, or each on a thread of its own (relays, which must serve
// several at once). Until Stop(): a serve that waits must look at Stopping()
// at least every few tens of milliseconds.
class LoopbackListener {
 public:
  enum class Serving { kInTurn, kEachOnItsOwnThread };

  explicit LoopbackListener(std::function<void(int fd)> serve, Serving serving = Serving::kInTurn);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int port() const { return port_; }
  bool Stopping() const { return stop_.load(); }
  // Ends the accept loop and waits for it and every serve; safe to call again.
  void Stop();

 private:
  void Accept();

  std::function<void(int)> serve_;
  const Serving serving_;
  int port_ = 0;
  int listenFd_ = -1;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> servers_;  // the accept thread's own until it ends
  std::thread thread_;
};

}  // namespace htonal::test
