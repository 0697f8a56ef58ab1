// A flat button of the tool windows: a coloured label with a one-pixel frame
// that appears under the mouse, light above and left (raised) or dark there
// (sunken) while the left button is held; it acts when the left button is
// released over it.
#pragma once

#include <QLabel>

#include <functional>

namespace htonal {

class FlatButton : public QLabel {
 public:
  enum class Look { kFlat, kRaised, kSunken };

  FlatButton(const QString& caption, QWidget* parent, std::function<void()> action);
  Look look() const { return look_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetLook(Look look);
  std::function<void()> action_;
  Look look_ = Look::kFlat;
};

}  // namespace htonal
