/*
 * Gives tool windows one look and placement, finds the open lyric editor, and disables a set of
 * windows for as long as a guard lives. The guard keeps each non-null window it disabled in a list
 * of QPointers, so its destructor re-enables only the windows that still exist.
 */
#include "ui/tool_window.h"

#include <QGuiApplication>
#include <QScreen>

#include "ui/qt_text.h"

namespace htonal {

QColor ToolBackground() { return QColor(79, 190, 223); }

void PaintToolWindow(QWidget* window) {
  QPalette pal = window->palette();
  pal.setColor(QPalette::Window, ToolBackground());
  window->setPalette(pal);
  // Auto fill makes the widget paint its background with the palette's Window colour set just
  // above.
  window->setAutoFillBackground(true);
  window->setFont(SongFont(14));
}

void CentreOnScreen(QWidget* window) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Subtracting half the window's size from the screen centre puts the window's middle on it;
    // with no primary screen the window stays where it is.
    window->move(screen->geometry().center() - QPoint(window->width() / 2, window->height() / 2));
  }
}

QWidget* OpenLyricEditor(const AppContext& app, QWidget* owner) {
  // Only the exact flag value 1 counts as open, and a null owner gives null without a search.
  if (app.lyricEditorOpenFlag != 1 || owner == nullptr) return nullptr;
  // Only direct children of the owner are searched, by object name; null when none matches.
  return owner->findChild<QWidget*>(kLyricEditorObjectName, Qt::FindDirectChildrenOnly);
}

ToolWindowGuard::ToolWindowGuard(std::initializer_list<QWidget*> windows) {
  for (QWidget* w : windows) {
    if (w == nullptr) continue;
    w->setEnabled(false);
    // A QPointer reads null once its window is deleted, so a window destroyed while the guard
    // lives is skipped on re-enabling instead of dangling.
    disabled_.emplace_back(w);
  }
}

ToolWindowGuard::~ToolWindowGuard() {
  for (const QPointer<QWidget>& w : disabled_) {
    if (w) w->setEnabled(true);
  }
}

}  // namespace htonal
