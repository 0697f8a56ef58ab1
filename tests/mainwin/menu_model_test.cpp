/*
 * Tests the menu model: the fixed layout of the main and playlist menus, and how PrepareMainMenu
 * turns a MenuInputs into each item's checked and greyed state, the lyric offset text and the My
 * Music entries. Each test starts from default player and playlist state in Inputs. It changes a
 * few fields, calls PrepareMainMenu and reads single items back by id. Between calls, only the
 * changed fields differ.
 */
#include "mainwin/menu_model.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace htonal {
namespace {

using namespace menu_id;
using test::G;

// Make builds a fresh MenuInputs from the player and playlist on each call, so fields set later on
// one MenuInputs (as lyricLoaded below) do not reach the next one.
struct Inputs {
  PlayerState player;
  Playlist playlist;
  MenuInputs Make() const { return MenuInputs{player, playlist}; }
};

// at() throws on an id the preparation holds no state for, so a missing item fails the test
// instead of reading as a default state.
ItemState State(const MenuPreparation& p, int id) { return p.states.at(id); }
// The first flag is checked and the second greyed, as the karaoke and partial-play checks below
// show.
constexpr ItemState kPlain{false, false}, kGrey{false, true}, kChecked{true, false}, kCheckedGrey{true, true};

TEST(MenuModel, MainMenuHasItsItemsInOrder) {
  std::vector<MenuEntry> main = MainMenuEntries();
  ASSERT_EQ(main.size(), 23u);
  EXPECT_EQ(main[0].id, kOpenFile);
  EXPECT_EQ(main[0].text, G("打开文件(&O)..."));
  EXPECT_TRUE(main[1].IsSeparator());
  EXPECT_TRUE(main[2].IsSubmenu());
  EXPECT_EQ(main[2].text, G("我的音乐(&A)"));
  EXPECT_EQ(main[22].id, kExit);
  // Entry 6 is the lyric window submenu; its tenth and last child, the karaoke mode, starts
  // greyed.
  const MenuEntry& lyricWindow = main[6];
  ASSERT_EQ(lyricWindow.children.size(), 10u);
  EXPECT_EQ(lyricWindow.children[9].text, G("卡拉ＯＫ模式"));
  EXPECT_TRUE(lyricWindow.children[9].greyedAtStart);
  // Entry 8 is a submenu of 18 children whose last one is kBrowseLyric.
  const MenuEntry& sync = main[8];
  EXPECT_EQ(sync.children.size(), 18u);
  EXPECT_EQ(sync.children[17].id, kBrowseLyric);
  std::vector<MenuEntry> list = PlaylistMenuEntries();
  std::vector<int> ids;
  for (const MenuEntry& e : list) ids.push_back(e.id);
  // The two 0s fall between the add/insert, move and delete groups.
  EXPECT_EQ(ids, (std::vector<int>{kAdd, kInsert, 0, kMoveUp, kMoveDown, 0, kDelete}));
}

// With default inputs no song is open and no lyric is loaded, so everything that needs either is
// greyed. Stereo and artist-first are checked by default, and the offset reads zero.
TEST(MenuModel, NoSongNoLyric) {
  Inputs in;
  MenuPreparation p = PrepareMainMenu(in.Make());
  EXPECT_EQ(State(p, kPartialPlay), kGrey);
  for (int id : {kEarlier, kLater, kResetOffset, kApplyOffset, kBrowseLyric, kAssociate, kConnect, kOffsetText}) {
    EXPECT_EQ(State(p, id), kGrey) << id;
  }
  for (int id : {kRateGood, kRateBad, kLogin, kDownload, kUpload}) EXPECT_EQ(State(p, id), kGrey) << id;
  EXPECT_EQ(State(p, kSearchFolder), kPlain);
  EXPECT_EQ(State(p, kStereo), kChecked);
  EXPECT_EQ(State(p, kArtistFirst), kChecked);
  EXPECT_EQ(State(p, kTitleFirst), kPlain);
  EXPECT_EQ(p.offsetText, G("歌词偏移量：0.00秒"));
  EXPECT_TRUE(p.myMusic.empty());
}

// An open song alone ungreys partial play, associate and connect. The offset items stay grey until
// a lyric is loaded.
TEST(MenuModel, SongWithAndWithoutLyric) {
  Inputs in;
  in.player.open = true;
  MenuInputs without = in.Make();
  MenuPreparation p = PrepareMainMenu(without);
  EXPECT_EQ(State(p, kPartialPlay), kPlain);
  EXPECT_EQ(State(p, kAssociate), kPlain);
  EXPECT_EQ(State(p, kConnect), kPlain);
  EXPECT_EQ(State(p, kEarlier), kGrey);

  MenuInputs with = in.Make();
  with.lyricLoaded = true;
  // Offsets show as seconds to two decimals with a direction word: -1230 ms gives 提前1.23秒 and 500
  // ms gives 滞后0.50秒.
  with.offsetMs = -1230;
  p = PrepareMainMenu(with);
  for (int id : {kEarlier, kLater, kResetOffset, kApplyOffset, kBrowseLyric}) EXPECT_EQ(State(p, id), kPlain) << id;
  EXPECT_EQ(p.offsetText, G("歌词偏移量：提前1.23秒"));
  with.offsetMs = 500;
  EXPECT_EQ(PrepareMainMenu(with).offsetText, G("歌词偏移量：滞后0.50秒"));
}

TEST(MenuModel, PlayModesAndPartialPlay) {
  Inputs in;
  in.player.mode = {true, true, true};
  MenuPreparation p = PrepareMainMenu(in.Make());
  EXPECT_EQ(State(p, kListPlay), kChecked);
  EXPECT_EQ(State(p, kLoopPlay), kChecked);
  // Partial play keeps its check from the mode flag and is only greyed for lacking a song; opening
  // one below leaves it checked and plain.
  EXPECT_EQ(State(p, kPartialPlay), kCheckedGrey);  // on without a song
  in.player.open = true;
  EXPECT_EQ(State(PrepareMainMenu(in.Make()), kPartialPlay), kChecked);
}

TEST(MenuModel, EachLyricModeChecksItsItem) {
  Inputs in;
  // Karaoke is checked for lyric modes 2 and 3 and greyed in every mode here, since no song or
  // lyric is present.
  const ItemState karaoke[] = {kGrey, kGrey, kCheckedGrey, kCheckedGrey};
  for (int mode = 0; mode < 4; ++mode) {
    MenuInputs m = in.Make();
    m.lyricMode = mode;
    MenuPreparation p = PrepareMainMenu(m);
    for (int item = 0; item < 4; ++item) {
      // The four mode items have consecutive ids from kTipMode, so kTipMode + mode is the one item
      // checked.
      EXPECT_EQ(State(p, kTipMode + item).checked, item == mode) << mode << " " << item;
    }
    EXPECT_EQ(State(p, kKaraoke), karaoke[mode]) << mode;
  }
}

TEST(MenuModel, SoundOptionsAndTheLyricSpace) {
  Inputs in;
  in.player.muted = true;
  in.player.channel = kChannelRight;
  MenuInputs m = in.Make();
  m.useRegistry = true;
  m.topmost = true;
  // A fileNameOrder of 1 moves the check from artist-first to title-first.
  m.fileNameOrder = 1;
  // Connected alone ungreys login, but rating stays grey until the lyric comes from the space.
  m.connected = true;
  MenuPreparation p = PrepareMainMenu(m);
  EXPECT_EQ(State(p, kMute), kChecked);
  EXPECT_EQ(State(p, kStereo), kPlain);
  EXPECT_EQ(State(p, kRight), kChecked);
  EXPECT_EQ(State(p, kUseRegistry), kChecked);
  EXPECT_EQ(State(p, kAutoRun), kPlain);
  EXPECT_EQ(State(p, kTopmost), kChecked);
  EXPECT_EQ(State(p, kTitleFirst), kChecked);
  EXPECT_EQ(State(p, kLogin), kPlain);
  EXPECT_EQ(State(p, kRateGood), kGrey);  // connected, but no lyric from the space
  m.lyricFromSpace = true;
  m.loggedIn = true;
  p = PrepareMainMenu(m);
  EXPECT_EQ(State(p, kRateBad), kPlain);
  EXPECT_EQ(State(p, kUpload), kPlain);
}

// Item text is the index padded to two digits, a dot and the path with each '&' doubled, so the
// menu shows a literal ampersand.
TEST(MenuModel, MyMusicItems) {
  EXPECT_EQ(MyMusicItemText(1, "/m/a.mp3"), "01./m/a.mp3");
  EXPECT_EQ(MyMusicItemText(12, "/m/R&B & me.mp3"), "12./m/R&&B && me.mp3");
  EXPECT_EQ(MyMusicItemText(3, G("/音乐/乚&.mp3")), G("03./音乐/乚&&.mp3"));
  Inputs in;
  // The trailing '|' adds no empty entry, leaving three songs.
  in.playlist.LoadHistoryText("/m/a.mp3|/m/b&c.mp3|/m/d.mp3|");
  in.playlist.currentIndex = 2;
  MenuPreparation p = PrepareMainMenu(in.Make());
  ASSERT_EQ(p.myMusic.size(), 3u);
  EXPECT_EQ(p.myMusic[1].text, "02./m/b&&c.mp3");
  // Ids run consecutively, so the first entry has 4035 and the third 4037.
  EXPECT_EQ(p.myMusic[1].id, 4036);
  EXPECT_EQ(p.myMusic[2].id, 4037);
  EXPECT_FALSE(p.myMusic[0].checked);
  // A currentIndex of 2 checks the second entry, the one numbered 02, so the index counts from 1.
  EXPECT_TRUE(p.myMusic[1].checked);
}

}  // namespace
}  // namespace htonal
