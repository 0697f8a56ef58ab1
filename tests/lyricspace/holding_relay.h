// A relay on 127.0.0.1 in front of a real server on another loopback port
// that holds back the server's answers until the test lets them through: what
// a client sends is passed on at once, what the server says back is kept
// until Release(), then delivered in one piece (and from then on at once).
// A test can so look at the state before an answer arrives, however slow or
// fast the machine is.
#pragma once

#include <atomic>

#include "lyricspace/loopback_listener.h"

namespace htonal::test {

class HoldingRelay {
 public:
  explicit HoldingRelay(int serverPort);
  ~HoldingRelay();
  HoldingRelay(const HoldingRelay&) = delete;
  HoldingRelay& operator=(const HoldingRelay&) = delete;

  int port() const { return listener_.port(); }
  // Answers the server has finished (it hung up), held until Release().
  int Answers() const { return answers_; }
  void Release() { released_ = true; }

 private:
  void Relay(int client);

  const int serverPort_;
  std::atomic<bool> released_{false};
  std::atomic<int> answers_{0};
  LoopbackListener listener_{[this](int client) { Relay(client); },
                             LoopbackListener::Serving::kEachOnItsOwnThread};  // last: it starts accepting
};

}  // namespace htonal::test
