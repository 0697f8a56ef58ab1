// SIGTERM and SIGINT turned into a call on the event loop, so that a session's
// end or Ctrl+C closes the program the way its close box does (the device is
// closed and the settings are saved).
#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace htonal {

class QuitOnSignal {
 public:
  explicit QuitOnSignal(std::function<void()> onSignal);
  ~QuitOnSignal();
  QuitOnSignal(const QuitOnSignal&) = delete;
  QuitOnSignal& operator=(const QuitOnSignal&) = delete;

 private:
  std::function<void()> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace htonal
