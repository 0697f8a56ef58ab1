// A program context with a lyric of the test's choosing, the clock driven by
// hand, and the colour classes of the lyric windows' pixels.
#pragma once

#include <QImage>
#include <memory>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_clock.h"
#include "lyrics/lyric_compiler.h"
#include "lyricwin/lyric_window_geometry.h"
#include "lyricwin/lyric_windows_host.h"
#include "ui/lyric_tip.h"
#include "mainwin/app_fixture.h"
#include "mainwin/qt_app.h"

namespace htonal::test {

constexpr int32_t kSongMs = 30000;

class LyricWindowFixture : public ::testing::Test, public AppFixture {
 protected:
  void SetUp() override { QtApp(); }
  // The lyric (UTF-8 LRC text) becomes the loaded one.
  void Load(std::string_view utf8Lrc, int32_t lengthMs = kSongMs) {
    length_ = lengthMs;
    ClearLyricState(app->lyrics);
    BuildLyricDocument(app->lyrics.document, CompileLyrics(G(utf8Lrc)), lengthMs, 1);
    ASSERT_TRUE(app->lyrics.document.loaded);
  }
  // One clock tick at a position, shown by the view in a mode.
  void Tick(LyricView* view, int32_t mode, int32_t positionMs) {
    UpdateLyricDisplay(app->lyrics, {mode, true, length_}, view, positionMs);
  }
  int32_t length_ = kSongMs;
};

// The lyric windows as the program has them: a host with its tooltip,
// hanging at an anchor, known to the app.
class LyricHostFixture : public LyricWindowFixture {
 protected:
  void SetUp() override {
    LyricWindowFixture::SetUp();
    anchor_ = std::make_unique<QWidget>();
    tip_ = std::make_unique<LyricTip>(anchor_.get(), [] { return false; });
    host_ = std::make_unique<LyricWindowsHost>(*app, *tip_);
    app->lyricWindows = host_.get();
  }
  void TearDown() override { app->lyricWindows = nullptr; }
  std::unique_ptr<QWidget> anchor_;
  std::unique_ptr<LyricTip> tip_;
  std::unique_ptr<LyricWindowsHost> host_;
};

// Which of the three colours of the desktop window a pixel is nearest to:
// anti-aliased rims blend a text colour with the background, never the two
// text colours with each other.
enum class Ink { kBackground, kBase, kSung };
inline Ink Classify(QColor c) {
  auto distance = [&](lyricwin::Rgb r) {
    const int dr = c.red() - r.r, dg = c.green() - r.g, db = c.blue() - r.b;
    return dr * dr + dg * dg + db * db;
  };
  const int key = distance(lyricwin::kKeyColour), base = distance(lyricwin::kBaseColour),
            sung = distance(lyricwin::kSungColour);
  if (base < key && base < sung) return Ink::kBase;
  if (sung < key && sung < base) return Ink::kSung;
  return Ink::kBackground;
}

// How many pixels of each ink lie in the columns [x0, x1) between rows y0 and y1.
struct InkCount {
  int base = 0, sung = 0;
};
inline InkCount CountInk(const QImage& image, int x0, int x1, int y0, int y1) {
  InkCount n;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Ink ink = Classify(image.pixelColor(x, y));
      n.base += ink == Ink::kBase;
      n.sung += ink == Ink::kSung;
    }
  }
  return n;
}

// A mouse event with its global position given.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons held,
                      Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent e(type, QPointF(local), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace htonal::test
