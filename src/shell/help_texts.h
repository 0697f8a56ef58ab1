// The help window's fixed texts, as GBK with CR LF between lines; an indented
// line begins with four blanks.
#pragma once

#include <string>

namespace htonal {

inline constexpr int kHelpTabCount = 4;

// The introduction above the tabs.
std::string HelpIntroText();
// The caption of tab 1..4: "功能", "快捷键", "歌词约定", "关于".
std::string HelpTabCaption(int tab);
// The text of tab 1..4 (the "关于" tab shows the running version); "" for
// any other number.
std::string HelpTabText(int tab);

}  // namespace htonal
