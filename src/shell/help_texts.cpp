/*
 * Assembles the help window's fixed texts from UTF-8 literals converted to GBK, with each tab's
 * lines indented by four blanks and joined by CR LF. HelpTabCaption and HelpTabText map tab
 * numbers 1 to 4 to their captions and texts. The tabs start with two, one, two and three line
 * ends, which sets how far down the box their first line appears.
 */
#include "shell/help_texts.h"

#include <initializer_list>
#include <string_view>

#include "platform/codepage.h"
#include "shell/app_paths.h"

namespace htonal {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kIndent = "    ";

// Leading line ends, then the indented lines joined by line ends.
std::string IndentedLines(int leadingLineEnds, std::initializer_list<std::string_view> utf8Lines) {
  std::string text;
  for (int i = 0; i < leadingLineEnds; ++i) text += kLineEnd;
  bool first = true;
  for (std::string_view line : utf8Lines) {
    if (!first) text += kLineEnd;
    first = false;
    text += std::string(kIndent) + Utf8ToGbk(line);
  }
  return text;
}

std::string Features() {
  return IndentedLines(2, {"1.支持拖放式播放音频文件、关联歌词文件；",
                           "2.支持列表播放、循环播放、局部播放3种播放方式；",
                           "3.支持工具提示、滚动列表、桌面单行、桌面双行4种歌词窗口；",
                           "4.支持桌面歌词逐字精确变色显示；",
                           "5.支持LRC歌词编辑及Veka歌词空间访问。"});
}

std::string Shortcuts() {
  return IndentedLines(1, {"1.主窗口：",
                           "Ctrl+键盘方向键(上下键移动播放列表项目，左右键歌词偏移提前或滞后0.2秒)",
                           "Ctrl+鼠标左右键(点击播放进程条阴影设置局部播放起止位置)",
                           "2.歌词窗口：",
                           "鼠标滚轮上下滚动(歌词偏移提前或滞后0.1秒)",
                           "Ctrl+鼠标滚轮上下滚动(歌词偏移提前或滞后0.01秒)"});
}

std::string LyricRules() {
  return IndentedLines(2, {"1.每行至少包含1组半角[]，相邻的[]后面为歌词；",
                           "2.歌词不含全、半角空格，半角~为延时符号；",
                           "3.歌词头部若为1组半角()即行首标注，不变色显示；",
                           "4.歌词尾部若为1组半角()即行尾标注，不变色显示；",
                           "5.歌词中间最多包含1组半角()即行中标注，不逐字而直接变色显示。"});
}

std::string About() {
  // VersionText is joined to the UTF-8 label before the whole line is converted; "1.2" is ASCII,
  // which GBK leaves as it is.
  return IndentedLines(3, {"版 本 号：" + VersionText(), "发布时间：2013年11月11日"});
}

}  // namespace

std::string HelpIntroText() {
  // Converted piece by piece. The text begins with a line end, and the blanks at the start of its
  // first line indent it like the tabs' lines.
  return std::string(kLineEnd) + Utf8ToGbk("    Veka音乐只有一个文件，是一款绿色免安装软件。可播") +
         std::string(kLineEnd) + Utf8ToGbk("放MID/MP3/WAV/WMA等音频文件，独创逐字精确显示LRC歌词") +
         std::string(kLineEnd) + Utf8ToGbk("功能。");
}

std::string HelpTabCaption(int tab) {
  switch (tab) {
    case 1: return Utf8ToGbk("功能");
    case 2: return Utf8ToGbk("快捷键");
    case 3: return Utf8ToGbk("歌词约定");
    case 4: return Utf8ToGbk("关于");
    // Any other number gives an empty caption, in the same way that HelpTabText gives an empty
    // text.
    default: return "";
  }
}

std::string HelpTabText(int tab) {
  switch (tab) {
    case 1: return Features();
    case 2: return Shortcuts();
    case 3: return LyricRules();
    case 4: return About();
    default: return "";
  }
}

}  // namespace htonal
