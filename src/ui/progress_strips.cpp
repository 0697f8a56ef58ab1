/*
 * Two labels over a parent: a full-width track and, stacked above it, a fill strip of varying
 * width. Begin resets the fill to 0 and shows both. SetWidth clamps the fill's width, and Hide
 * hides both.
 */
#include "ui/progress_strips.h"

#include <algorithm>

namespace htonal {
namespace {

const QColor kStripFill(16, 124, 152);
const QColor kStripTrack(220, 255, 255);

}  // namespace

ProgressStrips::ProgressStrips(QWidget* parent, QPoint at) {
  // The track first, so that the growing strip lies on it.
  for (int i : {1, 0}) {
    auto* strip = new QLabel(parent);
    strip->setGeometry(at.x(), at.y(), i == 0 ? 0 : kFullWidth, kHeight);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, i == 0 ? kStripFill : kStripTrack);
    strip->setPalette(pal);
    strip->setAutoFillBackground(true);
    strip->hide();
    strips_[i] = strip;
  }
}

void ProgressStrips::Begin() {
  SetWidth(0);
  strips_[1]->show();
  strips_[0]->show();
}

void ProgressStrips::SetWidth(int32_t width) {
  // E.g. 80 becomes 64 and -5 becomes 0; the height stays kHeight.
  strips_[0]->resize(std::clamp(width, 0, kFullWidth), kHeight);
}

void ProgressStrips::Hide() {
  for (QLabel* strip : strips_) strip->hide();
}

}  // namespace htonal
