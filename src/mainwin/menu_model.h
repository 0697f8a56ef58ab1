// The two popup menus as data: their items with ids, texts and submenus, and
// the states they get each time the main menu is about to open. No toolkit
// here; main_menu builds the real menus from it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "playback/player.h"

namespace htonal {

namespace menu_id {
inline constexpr int kOpenFile = 4025;
inline constexpr int kClearList = 4030;
inline constexpr int kFirstMyMusic = 4035;  // entry k is 4034 + k
inline constexpr int kLastMyMusic = 4064;
inline constexpr int kListPlay = 4065, kLoopPlay = 4066, kPartialPlay = 4067;
inline constexpr int kTipMode = 4070, kListMode = 4071, kSingleMode = 4072, kDoubleMode = 4073, kKaraoke = 4074;
inline constexpr int kOffsetText = 4075, kEarlier = 4076, kLater = 4077, kResetOffset = 4078, kApplyOffset = 4079;
inline constexpr int kSearchFolder = 4080, kAssociate = 4081, kConnect = 4082, kBrowseLyric = 4083;
inline constexpr int kRateGood = 4085, kRateBad = 4086;
inline constexpr int kEditor = 4090, kLogin = 4091, kDownload = 4092, kUpload = 4093;
inline constexpr int kLeft = 4095, kRight = 4096, kStereo = 4097, kVolumeUp = 4098, kVolumeDown = 4099, kMute = 4100;
inline constexpr int kUseRegistry = 4105, kAutoRun = 4106, kTopmost = 4107, kArtistFirst = 4110, kTitleFirst = 4111;
inline constexpr int kUpdate = 4112, kHelp = 4113, kExit = 4114;
inline constexpr int kAdd = 4115, kInsert = 4116, kMoveUp = 4120, kMoveDown = 4121, kDelete = 4123;
}  // namespace menu_id

// One item: a command (id > 0), a separator (id 0, no children, empty text)
// or a submenu (children). Texts are GBK with "&" before the access key.
struct MenuEntry {
  int id = 0;
  std::string text;
  bool greyedAtStart = false;
  std::vector<MenuEntry> children;
  bool IsSeparator() const { return id == 0 && text.empty(); }
  bool IsSubmenu() const { return id == 0 && !text.empty(); }
};

std::vector<MenuEntry> MainMenuEntries();
std::vector<MenuEntry> PlaylistMenuEntries();

// What the main menu's preparation looks at.
struct MenuInputs {
  const PlayerState& player;
  const Playlist& playlist;
  bool lyricLoaded = false;
  int32_t offsetMs = 0;
  int32_t lyricMode = 0;
  bool connected = false;
  bool lyricFromSpace = false;  // a lyric-space lyric may be rated
  bool loggedIn = false;
  bool useRegistry = false;
  bool autoRun = false;
  bool topmost = false;
  int16_t fileNameOrder = 0;
};

struct ItemState {
  bool checked = false;
  bool greyed = false;
  bool operator==(const ItemState&) const = default;
};

struct MyMusicItem {
  int id = 0;
  std::string text;  // GBK, "&" doubled
  bool checked = false;
};

struct MenuPreparation {
  std::map<int, ItemState> states;  // every command item of the main menu
  std::string offsetText;           // the text of item 4075
  std::vector<MyMusicItem> myMusic;
};

MenuPreparation PrepareMainMenu(const MenuInputs& in);
// "01." + the path, every "&" doubled so that it shows.
std::string MyMusicItemText(int32_t k, std::string_view path);

}  // namespace htonal
