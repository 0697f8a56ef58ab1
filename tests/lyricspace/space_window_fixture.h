// The lyric-space windows' tests: an application context over the recording
// device, a real lyric space (the server kit on loopback ports) that the
// context is pointed at, recording lyric windows, the waits and modal
// answers the windows need, and the check of a window closed while it works.
#pragma once

#include <QApplication>
#include <QResizeEvent>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "lyricspace/fake_ftp_server.h"
#include "lyricspace/space_servers.h"
#include "mainwin/app_fixture.h"
#include "mainwin/qt_app.h"
#include "shell/space_for_tests.h"

namespace htonal::test {

// A worker's whole operation against the loopback servers.
inline constexpr int kOperationLimitMs = 30000;

class SpaceWindowFixture : public AppFixture {
 protected:
  SpaceWindowFixture() {
    QtApp();
    app->spaceConfig = ConfigFor(space.Endpoint());
    app->lyricWindows = &lyricWindows;
  }
  ~SpaceWindowFixture() { app->lyricWindows = nullptr; }

  // A published lyric (GBK name in "vlrc/") and, unless "", its counters.
  void PutLyric(const std::string& name, const std::string& text, const std::string& stats = "") {
    space.PutFile("vlrc/" + name, text);
    if (!stats.empty()) space.PutFile("vlrc/" + name.substr(0, name.size() - 4) + ".vek", stats);
  }
  std::string Stats(const std::string& name) {
    return space.FileBytes("vlrc/" + name.substr(0, name.size() - 4) + ".vek").value_or("(none)");
  }
  void LogIn(const std::string& user, int32_t points) {
    app->account.loggedIn = 1;
    app->account.userName = user;
    app->account.points = points;
    space.PutFile("user/" + user + ".use",
                  "Pass:password1\r\nHint:h\r\nAnsw:a\r\nPoin:" + std::to_string(points) + "\r\nDate:AD01-02-2003");
  }

  SpaceServers space;
  RecordingLyricWindows lyricWindows;
};

// Answers the next modal window the UI shows (polled for a bounded time):
// `answer` gets it and closes it. True once it was answered.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (++polls_ > kOperationLimitMs / 10) timer_.stop();
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      timer_.stop();
      answered_ = true;
      answer_(modal);
    });
    timer_.start();
  }
  bool answered() const { return answered_; }

 private:
  std::function<void(QWidget*)> answer_;
  QTimer timer_;
  int polls_ = 0;
  bool answered_ = false;
};

// Widths a growing strip takes, from its resize events.
class WidthRecorder : public QObject {
 public:
  std::vector<int> widths;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) widths.push_back(static_cast<QResizeEvent*>(event)->size().width());
    return false;
  }
};

// A window that runs an operation on a worker (Strip(0) its growing strip,
// Busy(), CancelButton()), as a test opens, starts and looks at it.
template <typename Window>
struct ClosingWhileWorking {
  std::function<std::unique_ptr<Window>()> open;  // shown, ready to start
  std::function<void(Window&)> start;             // starts the operation
  // What else must stay as it was once the worker has ended; null: destroyed.
  std::function<void(Window*)> untouched = [](Window*) {};
};

// The window closed while its worker waits on a server that falls silent
// after the login: it stays responsive, leaves at once, and nothing of the
// operation reaches it afterwards. Closed by its cancel button and destroyed,
// by the button and kept, and by the window's own close and kept.
template <typename Window>
void CheckClosingWhileWorking(AppContext& app, const ClosingWhileWorking<Window>& window) {
  FakeFtpServer::Plan silent;
  silent.fault = FakeFtpServer::Fault::kSilentAfterLogin;
  FakeFtpServer server(silent);
  constexpr int32_t kTimeoutMs = 500;
  app.spaceConfig = ConfigFor(server.Endpoint(kTimeoutMs));
  enum class Ending { kCancelDestroyed, kCancelKept, kCloseKept };
  for (Ending ending : {Ending::kCancelDestroyed, Ending::kCancelKept, Ending::kCloseKept}) {
    SCOPED_TRACE(ending == Ending::kCancelDestroyed ? "cancelled, destroyed"
                 : ending == Ending::kCancelKept    ? "cancelled, kept"
                                                    : "closed, kept");
    std::unique_ptr<Window> w = window.open();
    window.start(*w);
    // Logged in, the worker now waits for the folder change that never comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Strip(0)->width() == 32; }, kOperationLimitMs));
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    QTest::qWait(50);
    EXPECT_TRUE(timerRan) << "the window stays responsive while the worker waits";
    EXPECT_TRUE(w->Busy());
    if (ending == Ending::kCloseKept) {
      w->close();
    } else {
      QTest::mouseClick(w->CancelButton(), Qt::LeftButton);
    }
    EXPECT_FALSE(w->isVisible());
    if (ending == Ending::kCancelDestroyed) w.reset();
    // Long enough for the worker to give up on each step the silent server
    // stalls (the folder change, then the look-up on a new connection) and end.
    QTest::qWait(4 * kTimeoutMs);
    if (w) {
      EXPECT_TRUE(w->Busy()) << "nothing came back to the closed window";
      EXPECT_EQ(w->Strip(0)->width(), 32);
    }
    window.untouched(w.get());
  }
}

}  // namespace htonal::test
