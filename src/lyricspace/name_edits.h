// The name rows both lyric-space windows share: the artist, title and
// seconds edits (seconds take digits only) and the "CTL_CHANGE" icon that
// swaps the texts of the artist and title edits.
#pragma once

#include <QLineEdit>
#include <QRect>

namespace htonal {

class FlatButton;

QLineEdit* MakeNameEdit(QWidget* parent, const QRect& box, bool digitsOnly);
FlatButton* MakeSwapIcon(QWidget* parent, const QRect& box, QLineEdit* artist, QLineEdit* title);

}  // namespace htonal
