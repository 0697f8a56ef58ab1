/*
 * Creates the frameless name edits and the swap icon shared by the lyric-space windows; clicking
 * the icon exchanges the artist and title texts.
 */
#include "lyricspace/name_edits.h"

#include <QPointer>
#include <QRegularExpressionValidator>

#include "ui/skin_icons.h"
#include "ui/flat_button.h"
#include "ui/tool_window.h"

namespace htonal {

QLineEdit* MakeNameEdit(QWidget* parent, const QRect& box, bool digitsOnly) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(box);
  edit->setFrame(false);
  edit->setTextMargins(0, 0, 0, 0);
  // The validator is parented to the edit, so it is freed with it; "[0-9]*" accepts only ASCII
  // digits, including an empty text.
  if (digitsOnly) edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  return edit;
}

FlatButton* MakeSwapIcon(QWidget* parent, const QRect& box, QLineEdit* artist, QLineEdit* title) {
  // QPointer makes a click after either edit is destroyed do nothing, instead of touching a freed
  // widget.
  auto* icon = new FlatButton(QString(), parent, [artist = QPointer<QLineEdit>(artist), title = QPointer<QLineEdit>(title)] {
    if (!artist || !title) return;
    const QString artistText = artist->text();
    artist->setText(title->text());
    title->setText(artistText);
  });
  icon->setGeometry(box);
  icon->setPixmap(SkinPixmap(SkinIcon::kChange));
  // The Window colour is set to the tool background so the icon's box blends with the window.
  QPalette pal = icon->palette();
  pal.setColor(QPalette::Window, ToolBackground());
  icon->setPalette(pal);
  return icon;
}

}  // namespace htonal
