// The lyric-space windows' tests: an application context over the recording
// device, a real lyric space (the server kit on loopback ports) that the
// context is pointed at, recording lyric windows, and the waits and modal
// answers the windows need.
#pragma once

#include <QApplication>
#include <QResizeEvent>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include <gtest/gtest.h>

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

}  // namespace htonal::test
