// What the tool windows share: their colour and font, their place on the
// screen, and the rule that a modal tool window disables its owner and the
// open lyric editor while it is open.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <vector>

#include "shell/app_context.h"

namespace htonal {

inline constexpr const char* kLyricEditorObjectName = "lyricEditor";

QColor ToolBackground();  // RGB(79,190,223)
// The background colour and the Song face at 14 pixels.
void PaintToolWindow(QWidget* window);
void CentreOnScreen(QWidget* window);

// The lyric editor among the owner's windows while LyricEditorOpenFlag is 1.
QWidget* OpenLyricEditor(const AppContext& app, QWidget* owner);

// For its lifetime the windows (null ones skipped) are disabled: a modal
// window's owner, an extra window, the open lyric editor. Each is enabled
// again at the end unless it is gone by then.
class ToolWindowGuard {
 public:
  ToolWindowGuard(std::initializer_list<QWidget*> windows);
  // The owner and, while it is open, the lyric editor.
  ToolWindowGuard(const AppContext& app, QWidget* owner) : ToolWindowGuard({owner, OpenLyricEditor(app, owner)}) {}
  ~ToolWindowGuard();
  ToolWindowGuard(const ToolWindowGuard&) = delete;
  ToolWindowGuard& operator=(const ToolWindowGuard&) = delete;

 private:
  std::vector<QPointer<QWidget>> disabled_;
};

}  // namespace htonal
