/*
 * Builds the main menu and the playlist menu as trees of MenuEntry with GBK text, and works out
 * what the main menu shows each time it opens. PrepareMainMenu walks the main tree to give every
 * command id a default state. It then sets each state's checked and greyed flags from MenuInputs.
 * It also adds one My Music entry per playlist song.
 */
#include "mainwin/menu_model.h"

#include <cstdio>

#include "lyrics/lyric_offset.h"
#include "platform/codepage.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

using namespace menu_id;

// Converts the UTF-8 label to GBK. An entry is live unless greyed is passed, and it has no
// children.
MenuEntry Item(int id, std::string_view utf8, bool greyed = false) { return {id, Utf8ToGbk(utf8), greyed, {}}; }
// A value-initialised entry: id 0, empty text, no children, so CollectIds skips it.
MenuEntry Separator() { return {}; }
// A submenu's own id is 0, so only its children's ids are collected.
MenuEntry Submenu(std::string_view utf8, std::vector<MenuEntry> children) {
  return {0, Utf8ToGbk(utf8), false, std::move(children)};
}

// Every command id of the main menu, in the order of the menu.
void CollectIds(const std::vector<MenuEntry>& entries, std::vector<int>& ids) {
  // Depth first, each parent before its children; ids of 0 or less are skipped.
  for (const MenuEntry& e : entries) {
    if (e.id > 0) ids.push_back(e.id);
    CollectIds(e.children, ids);
  }
}

}  // namespace

std::vector<MenuEntry> MainMenuEntries() {
  return {
      Item(kOpenFile, "打开文件(&O)..."),
      Separator(),
      Submenu("我的音乐(&A)", {Item(kClearList, "清空列表(&E)")}),
      Separator(),
      Submenu("播放方式(&P)", {Item(kListPlay, "列表播放(&L)"), Item(kLoopPlay, "循环播放(&C)"),
                               Item(kPartialPlay, "局部播放(&S)")}),
      Separator(),
      Submenu("歌词窗口(&W)", {Item(kTipMode, "工具提示(&T)"), Separator(), Item(kListMode, "滚动列表(&L)"),
                               Separator(), Item(kSingleMode, "桌面单行(&S)"), Separator(),
                               Item(kDoubleMode, "桌面双行(&D)"), Separator(), Separator(),
                               Item(kKaraoke, "卡拉ＯＫ模式", true)}),
      Separator(),
      Submenu("歌词同步(&S)", {Item(kOffsetText, "歌词偏移量：", true), Separator(), Item(kEarlier, "提前0.50秒(&F)"),
                               Item(kLater, "滞后0.50秒(&B)"), Separator(), Item(kResetOffset, "还原偏移量(&U)"),
                               Separator(), Item(kApplyOffset, "修改时间标签(&M)"), Separator(), Separator(),
                               Item(kSearchFolder, "选择搜索路径(&P)..."), Separator(),
                               Item(kAssociate, "关联歌词文件(&J)..."), Separator(),
                               Item(kConnect, "连接Veka歌词(&C)..."), Separator(), Separator(),
                               Item(kBrowseLyric, "浏览歌词内容(&S)...")}),
      Separator(),
      Submenu("歌词评价(&R)", {Item(kRateGood, "好评(&G)"), Separator(), Item(kRateBad, "差评(&B)")}),
      Separator(),
      Submenu("歌词制作(&M)", {Item(kEditor, "编辑歌词(&E)..."), Separator(), Item(kLogin, "用户登录(&L)..."),
                               Separator(), Item(kDownload, "下载歌词(&D)..."), Separator(),
                               Item(kUpload, "上传歌词(&U)...")}),
      Separator(),
      Submenu("声音控制(&C)", {Item(kVolumeUp, "增大(&U)"), Item(kVolumeDown, "减小(&D)"), Separator(),
                               Item(kMute, "静音(&M)"), Separator(), Item(kStereo, "立体声(&V)"),
                               Item(kLeft, "左声道(&L)"), Item(kRight, "右声道(&R)")}),
      Separator(),
      Submenu("选项(&U)", {Item(kUseRegistry, "使用注册表(&U)"), Separator(), Item(kAutoRun, "开机自动运行(&P)"),
                           Separator(), Item(kTopmost, "最前显示(&T)"), Separator(),
                           Item(kArtistFirst, "文件名=歌手+曲名(&A)"), Item(kTitleFirst, "文件名=曲名+歌手(&B)")}),
      Separator(),
      Item(kUpdate, "更新(&G)"),
      Separator(),
      Item(kHelp, "帮助(&H)"),
      Separator(),
      Item(kExit, "退出(&X)"),
  };
}

std::vector<MenuEntry> PlaylistMenuEntries() {
  return {Item(kAdd, "添加(&A)"), Item(kInsert, "插入(&I)"), Separator(), Item(kMoveUp, "上移(&U)"),
          Item(kMoveDown, "下移(&D)"), Separator(), Item(kDelete, "删除(&R)")};
}

// Numbers the entry with at least two digits and doubles each ampersand so the path shows it
// literally instead of marking a shortcut key: k = 3 and "a&b" give "03.a&&b".
std::string MyMusicItemText(int32_t k, std::string_view path) {
  char number[16];
  std::snprintf(number, sizeof number, "%02d.", k);
  return number + ReplaceAll(path, "&", "&&");
}

MenuPreparation PrepareMainMenu(const MenuInputs& in) {
  MenuPreparation prep;
  std::vector<int> ids;
  CollectIds(MainMenuEntries(), ids);
  // Every main-menu id gets a default-constructed state first, so ids left unset below still have
  // an entry.
  for (int id : ids) prep.states[id] = {};
  auto set = [&](int id, bool checked, bool greyed) { prep.states[id] = {checked, greyed}; };

  const bool open = in.player.open;
  set(kListPlay, in.player.mode.listPlay, false);
  set(kLoopPlay, in.player.mode.loopPlay, false);
  set(kPartialPlay, in.player.mode.partialPlay, !open);

  // The four lyric modes take consecutive ids from kTipMode; lyricMode 2 checks kTipMode + 2 and
  // unchecks the other three.
  for (int mode = 0; mode < 4; ++mode) set(kTipMode + mode, in.lyricMode == mode, false);
  set(kKaraoke, in.lyricMode >= 2, true);

  prep.offsetText = OffsetMenuText(in.offsetMs);
  set(kOffsetText, false, true);
  // The offset commands and lyric browsing need a loaded lyric.
  for (int id : {kEarlier, kLater, kResetOffset, kApplyOffset, kBrowseLyric}) set(id, false, !in.lyricLoaded);
  set(kAssociate, false, !open);
  set(kConnect, false, !open);

  // Rating needs both a connection and a lyric that came from the space; login needs only the
  // connection.
  const bool rateable = in.connected && in.lyricFromSpace;
  set(kRateGood, false, !rateable);
  set(kRateBad, false, !rateable);
  set(kLogin, false, !in.connected);
  set(kDownload, false, !in.loggedIn);
  set(kUpload, false, !in.loggedIn);

  set(kMute, in.player.muted, false);
  set(kStereo, in.player.channel == kChannelBoth, false);
  set(kLeft, in.player.channel == kChannelLeft, false);
  set(kRight, in.player.channel == kChannelRight, false);

  set(kUseRegistry, in.useRegistry, false);
  set(kAutoRun, in.autoRun, false);
  set(kTopmost, in.topmost, false);
  set(kArtistFirst, in.fileNameOrder == 0, false);
  set(kTitleFirst, in.fileNameOrder != 0, false);

  const std::string& current = in.playlist.CurrentPath();
  // Playlist entries are 1-based; entry k gets id kFirstMyMusic - 1 + k, so the first song takes
  // kFirstMyMusic. Each entry equal to a non-empty current path is checked, duplicates included.
  for (int32_t k = 1; k <= in.playlist.Count(); ++k) {
    const std::string& path = in.playlist.Entry(k);
    prep.myMusic.push_back({kFirstMyMusic - 1 + k, MyMusicItemText(k, path), !current.empty() && path == current});
  }
  return prep;
}

}  // namespace htonal
