// The progress strips of a lyric-space window: a track and, lying on it, the
// strip whose width shows how far the running operation has come. Shown at
// width 0 when an operation starts, hidden when it ends.
#pragma once

#include <QLabel>
#include <QPoint>

#include <array>
#include <cstdint>

namespace htonal {

class ProgressStrips {
 public:
  static constexpr int kFullWidth = 64;
  static constexpr int kHeight = 8;

  // Both made hidden at `at` in the parent's client coordinates.
  ProgressStrips(QWidget* parent, QPoint at);

  void Begin();                   // shown, the strip at width 0
  void SetWidth(int32_t width);   // kept within 0..64
  void Hide();

  // 0: the growing strip, 1: the track under it.
  QLabel* Strip(int i) const { return strips_[i]; }

 private:
  std::array<QLabel*, 2> strips_{};
};

}  // namespace htonal
