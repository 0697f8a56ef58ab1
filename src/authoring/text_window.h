// ShowTextWindow: a small modal window that shows a text with an OK button.
#pragma once

#include <QWidget>

#include <string_view>

namespace htonal {

// The text's CR LF-separated lines in a label, "确定" or a released Esc
// closes it; the owner is disabled meanwhile. Returns when it closes.
void ShowTextWindow(QWidget* owner, std::string_view title, std::string_view text);

// The window's height for a text: 14 pixels a line, one line more, 60 for the rest.
int TextWindowHeight(std::string_view text);

}  // namespace htonal
