/*
 * Owns the one floating lyric window and shares the tooltip LyricTip. View returns whichever of
 * them matches the mode, and Show creates a window for a non-tooltip mode only when none exists.
 * Hide and Close both end in DestroyWindow, which detaches the window, hides it and defers its
 * deletion. Retired windows are tracked through QPointer, so the destructor deletes only those the
 * event loop has not yet removed.
 */
#include "lyricwin/lyric_windows_host.h"

#include "lyricwin/desktop_lyric_window.h"
#include "lyricwin/list_lyric_window.h"

namespace htonal {

LyricWindowsHost::~LyricWindowsHost() {
  delete window_;
  // A QPointer whose window was already deleted yields null, and deleting null does nothing.
  for (QPointer<FloatingLyricWindow>& w : retired_) delete w.data();
}

LyricView* LyricWindowsHost::View(int32_t mode) {
  if (mode == kModeTooltip) return &tip_;
  return window_ && window_->Mode() == mode ? window_ : nullptr;
}

void LyricWindowsHost::Show(int32_t mode) {
  const LyricDocument& doc = app_.lyrics.document;
  if (mode == kModeTooltip) {
    const int32_t line = std::max(1, app_.lyrics.clock.currentLine);
    tip_.Open(line <= doc.lastLine ? std::string_view(doc.Text(line).displayText) : std::string_view());
    return;
  }
  if (window_) return;
  if (mode == kModeList) {
    window_ = new ListLyricWindow(app_);
  } else {
    window_ = new DesktopLyricWindow(app_, mode);
  }
}

void LyricWindowsHost::DestroyWindow() {
  if (!window_) return;
  // window_ is cleared first, so View and Show see no window while the calls below run.
  FloatingLyricWindow* window = std::exchange(window_, nullptr);
  window->EndDrag();
  window->RememberTop();
  window->hide();
  // The window may be inside one of its own events (a list drag that ends
  // the song): it is deleted once control is back in the event loop.
  window->deleteLater();
  retired_.emplace_back(window);
  // Drops entries whose deferred deletion has already happened, so the list does not grow with
  // every destroyed window.
  std::erase_if(retired_, [](const QPointer<FloatingLyricWindow>& w) { return w.isNull(); });
}

void LyricWindowsHost::Hide() {
  if (app_.LyricMode() == kModeTooltip) tip_.Close();
  DestroyWindow();
}

void LyricWindowsHost::Close() {
  tip_.Close();
  DestroyWindow();
}

void LyricWindowsHost::KeepOnTop() {
  if (window_) window_->KeepOnTop();
  if (tip_.isVisible()) tip_.raise();
}

}  // namespace htonal
