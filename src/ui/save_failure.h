// The one message of the program that is not a balloon: a lyric that could
// not be written must never look saved, so the user is told in a message box
// and the window keeps its text.
#pragma once

#include <QWidget>

#include <string>
#include <string_view>

namespace htonal {

// The message's text: the file that was not written and what to check.
std::string SaveFailureText(std::string_view gbkPath);
// Shows the message box over the parent and returns when it is closed.
void ShowSaveFailure(QWidget* parent, std::string_view gbkPath);

}  // namespace htonal
