/*
 * Shows a text in a fixed-size modal dialog whose height comes from the text's line count, with a
 * coloured label and an OK button. ShowTextWindow builds the dialog and runs exec, so it returns
 * only once the dialog closes. The guard keeps the owner disabled for that time.
 */
#include "authoring/text_window.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "ui/skin_icons.h"
#include "ui/qt_text.h"
#include "ui/tool_window.h"

namespace htonal {
namespace {

constexpr int kWidth = 224, kLinePixels = 14;

int LineCount(std::string_view text) {
  int lines = 1;
  // Counts CR LF pairs plus one: "a\r\nb" gives 2, and a text without a pair gives 1.
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

// Closes on the release of Esc, not on its press.
class TextWindow : public QDialog {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Swallowing the press keeps QDialog's own Esc handling from rejecting on the press;
    // auto-repeated releases are ignored.
    if (event->key() != Qt::Key_Escape) QDialog::keyPressEvent(event);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) accept();
  }
};

}  // namespace

// A two-line text: 14 × (2 + 1) + 60 = 102 pixels.
int TextWindowHeight(std::string_view text) { return kLinePixels * (LineCount(text) + 1) + 60; }

void ShowTextWindow(QWidget* owner, std::string_view title, std::string_view text) {
  ToolWindowGuard guard({owner});
  TextWindow window;
  window.setWindowTitle(Q(title));
  window.setWindowIcon(AppIcon());
  const int height = TextWindowHeight(text);
  window.setFixedSize(kWidth, height);
  PaintToolWindow(&window);
  CentreOnScreen(&window);

  // The label shows plain text, which breaks at "\n", so each CR LF becomes one.
  auto* label = new QLabel(Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), &window);
  label->setObjectName(QStringLiteral("text"));
  label->setGeometry(12, 12, 200, kLinePixels * (LineCount(text) + 1));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setAutoFillBackground(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, QColor(160, 255, 255));
  label->setPalette(pal);

  auto* ok = new QPushButton(QStringLiteral("确定"), &window);
  // Centred in the 224-pixel width: 82 + 60 / 2 = 112; its top is 34 pixels above the bottom.
  ok->setGeometry(82, height - 34, 60, 24);
  QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
  window.exec();
}

}  // namespace htonal
