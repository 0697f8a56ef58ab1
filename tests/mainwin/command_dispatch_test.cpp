/*
 * Checks DispatchMainCommand and DispatchPlaylistCommand against a real AppContext that runs over
 * the recording device, with a fake UI answering the dialogs and recording lyric windows. Each
 * test gets a fresh fixture. It puts songs and lyrics into the temporary folder and opens them
 * through PlayHandedPath. Then it dispatches menu ids and checks the player state, the settings,
 * the playlist history text and the commands the device received. The context reaches the lyric
 * windows only through app->lyricWindows, so SetUp points that at the recorder before any command
 * runs.
 */
#include "mainwin/command_dispatch.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "mainwin/menu_model.h"
#include "playback/playlist_commands.h"

namespace htonal {
namespace {

using namespace menu_id;
using Commands = std::vector<std::string>;

class DispatchTest : public ::testing::Test, public test::AppFixture {
 protected:
  // Must run before any dispatch, since lyric-mode commands close and show windows through this
  // pointer.
  void SetUp() override { app->lyricWindows = &windows_; }
  void Main(int id) { DispatchMainCommand(*app, ui_, id); }
  void List(int id) { DispatchPlaylistCommand(*app, ui_, id); }
  Player& player() { return app->player; }

  test::RecordingLyricWindows windows_;
  test::FakeCommandUi ui_;
};

TEST_F(DispatchTest, PartialPlayNeedsASong) {
  // With no song open the toggle is ignored; once a song is open, each toggle flips the flag.
  Main(kPartialPlay);
  EXPECT_FALSE(player().state.mode.partialPlay);
  PlayHandedPath(player(), Song("a.mp3"));
  Main(kPartialPlay);
  EXPECT_TRUE(player().state.mode.partialPlay);
  Main(kPartialPlay);
  EXPECT_FALSE(player().state.mode.partialPlay);
}

TEST_F(DispatchTest, LyricModeChangesOnlyWhenDifferent) {
  PlayHandedPath(player(), Song("a.mp3", "[00:01.00]la"));
  app->settings.showLyricWindowFlag = 2;
  // Resets the counters, so only the commands below are measured and not what opening the lyric
  // did.
  windows_ = {};
  Main(kSingleMode);  // already mode 2
  EXPECT_EQ(windows_.closes, 0);
  EXPECT_TRUE(windows_.shown.empty());
  app->lyrics.clock.shownLine = 5;
  // A different mode closes the windows once, sets the shown line back to 0 and shows the windows
  // in the new mode 3.
  Main(kDoubleMode);
  EXPECT_EQ(app->settings.showLyricWindowFlag, 3);
  EXPECT_EQ(windows_.closes, 1);
  EXPECT_EQ(app->lyrics.clock.shownLine, 0);
  EXPECT_EQ(windows_.shown, (std::vector<int32_t>{3}));
  Main(kTipMode);
  EXPECT_EQ(app->settings.showLyricWindowFlag, 0);
}

TEST_F(DispatchTest, OffsetStepsStopAtTheLimitsAndNeedALyric) {
  Main(kLater);
  EXPECT_EQ(app->lyrics.document.offsetMs, 0);
  PlayHandedPath(player(), Song("a.mp3", "[00:01.00]la"));
  ASSERT_TRUE(app->lyrics.document.loaded);
  // Each step adds 500 ms, so 250 steps would reach 125000, but the offset stops at 100000.
  for (int i = 0; i < 250; ++i) Main(kLater);
  EXPECT_EQ(app->lyrics.document.offsetMs, 100000);
  Main(kEarlier);
  EXPECT_EQ(app->lyrics.document.offsetMs, 99500);
  // From 99500, 500 steps down would give -150500; the offset stops at -100000.
  for (int i = 0; i < 500; ++i) Main(kEarlier);
  EXPECT_EQ(app->lyrics.document.offsetMs, -100000);
  Main(kResetOffset);
  EXPECT_EQ(app->lyrics.document.offsetMs, 0);
}

TEST_F(DispatchTest, PlayModesSoundAndOptions) {
  Main(kLoopPlay);
  EXPECT_TRUE(player().state.mode.loopPlay);
  EXPECT_TRUE(ui_.loopColour);
  Main(kLoopPlay);
  EXPECT_FALSE(ui_.loopColour);
  Main(kListPlay);
  EXPECT_TRUE(player().state.mode.listPlay);
  // The volume moves by 2, so from 60 one step up gives 62 and two steps down give 58.
  Main(kVolumeUp);
  EXPECT_EQ(player().state.volume, 62);
  Main(kVolumeDown);
  Main(kVolumeDown);
  EXPECT_EQ(player().state.volume, 58);
  Main(kMute);
  EXPECT_TRUE(player().state.muted);
  Main(kLeft);
  EXPECT_EQ(player().state.channel, kChannelLeft);
  Main(kUseRegistry);
  Main(kAutoRun);
  EXPECT_EQ(app->settings.useRegistryFlag, 1);
  EXPECT_EQ(app->settings.autoRunFlag, 1);
  app->topmost = true;
  // Switching topmost off raises the lyric windows once, so they stay above; switching it back on
  // leaves the raise count at 1.
  Main(kTopmost);
  EXPECT_FALSE(app->topmost);
  EXPECT_FALSE(ui_.topmost);
  EXPECT_EQ(windows_.raises, 1);  // switched off: the lyric windows stay above
  Main(kTopmost);
  EXPECT_TRUE(ui_.topmost);
  EXPECT_EQ(windows_.raises, 1);
  Main(kExit);
  EXPECT_EQ(ui_.closes, 1);
}

TEST_F(DispatchTest, FileNameOrderReordersTheKey) {
  PlayHandedPath(player(), Song("Artist - Title.mp3"));
  // A key with the artist first carries a trailing number; choosing title first rebuilds the key
  // as "Title - Artist" without it.
  EXPECT_EQ(player().state.songKey, "Artist - Title - 183");
  Main(kArtistFirst);  // unchanged order: nothing
  EXPECT_EQ(player().state.songKey, "Artist - Title - 183");
  Main(kTitleFirst);
  EXPECT_EQ(app->settings.fileNameContFlag, 1);
  EXPECT_EQ(player().state.songKey, "Title - Artist");
}

TEST_F(DispatchTest, OpenFileMyMusicAndClear) {
  std::string a = Song("a.mp3"), b = Song("b.mp3");
  ui_.audioFiles = {a, b};
  // Open asks for several files, appends them and starts list play from entry 1.
  Main(kOpenFile);
  EXPECT_EQ(ui_.askedMulti, (std::vector<bool>{true}));
  EXPECT_EQ(app->playlist.HistoryText(), a + "|" + b + "|");
  EXPECT_TRUE(player().state.mode.listPlay);
  EXPECT_EQ(app->playlist.currentIndex, 1);
  // The My Music ids count from kFirstMyMusic, so +1 selects entry 2, and picking from that menu
  // turns list play off.
  Main(kFirstMyMusic + 1);  // entry 2, list play off
  EXPECT_EQ(app->playlist.currentIndex, 2);
  EXPECT_FALSE(player().state.mode.listPlay);
  // Empties the recording, so the last command seen is the one that clearing the list sends.
  device->Take();
  Main(kClearList);
  EXPECT_EQ(device->Take().back(), "Close AudioMCI");
  EXPECT_TRUE(app->playlist.Empty());
}

TEST_F(DispatchTest, LaterCommandsDoNothingYet) {
  PlayHandedPath(player(), Song("a.mp3", "[00:01.00]la"));
  device->Take();
  // These ids reach the dispatcher but produce no device command, dialog or window.
  for (int id : {kConnect, kRateGood, kRateBad, kDownload, kUpload, kUpdate, kHelp}) {
    Main(id);
  }
  EXPECT_TRUE(device->Take().empty());
  EXPECT_EQ(ui_.closes, 0);
  EXPECT_TRUE(ui_.askedMulti.empty());
  EXPECT_EQ(ui_.editors + ui_.browsers + ui_.logins, 0);
}

TEST_F(DispatchTest, LoginOpensTheLoginWindow) {
  Main(kLogin);
  EXPECT_EQ(ui_.logins, 1);
  EXPECT_TRUE(device->Take().empty());
}

TEST_F(DispatchTest, EditorAlwaysAndBrowserOnlyWithALyric) {
  Main(kBrowseLyric);
  Main(kEditor);
  EXPECT_EQ(ui_.browsers, 0);
  EXPECT_EQ(ui_.editors, 1);
  PlayHandedPath(player(), Song("a.mp3", "[00:01.00]la"));
  Main(kBrowseLyric);
  EXPECT_EQ(ui_.browsers, 1);
}

TEST_F(DispatchTest, AssociateAndSearchFolder) {
  std::string song = Song("a.mp3");
  // Without an open song the lyric dialog's answer is not used.
  Main(kAssociate);  // no song: no dialog result is used
  PlayHandedPath(player(), song);
  EXPECT_FALSE(app->lyrics.document.loaded);
  // A file with no time tags does not load; the one with a tag, written over the same name below,
  // does.
  ui_.lyricFile = ProgramPath(dir.Write("other.lrc", "no tags"));
  Main(kAssociate);
  EXPECT_FALSE(app->lyrics.document.loaded);
  ui_.lyricFile = ProgramPath(dir.Write("other.lrc", "[00:01.00]la"));
  Main(kAssociate);
  EXPECT_TRUE(app->lyrics.document.loaded);

  std::filesystem::create_directory(dir.path() / "lrc");
  dir.Write("lrc/a.lrc", "[00:02.00]lb");
  ui_.folder = ProgramPath((dir.path() / "lrc").string());
  // The folder search looks for the song's base name with .lrc in the chosen folder and stores
  // that folder in the settings.
  Main(kSearchFolder);
  EXPECT_EQ(app->settings.lyricFileFindPath, ui_.folder);
  EXPECT_EQ(player().state.lyricPath, ui_.folder + "/a.lrc");
  EXPECT_TRUE(app->lyrics.document.loaded);
}

TEST_F(DispatchTest, PlaylistMenu) {
  std::string a = Song("a.mp3"), b = Song("b.mp3"), c = Song("c.mp3");
  PlayHandedPath(player(), a);
  ui_.audioFiles = {b};
  // Add asks for several files (true) and appends; Insert below asks for one (false) and places it
  // at the selected index, ahead of b.
  List(kAdd);
  EXPECT_EQ(app->playlist.HistoryText(), a + "|" + b + "|");
  app->playlist.selectedIndex = 2;
  ui_.audioFiles = {c};
  List(kInsert);
  EXPECT_EQ(app->playlist.HistoryText(), a + "|" + c + "|" + b + "|");
  EXPECT_EQ(ui_.askedMulti, (std::vector<bool>{true, false}));
  app->listShown = true;
  app->playlist.selectedIndex = 2;
  // With the list shown, moves apply to the selected entry: c goes from 2 to 1, and the current
  // index follows the playing a to 2.
  List(kMoveUp);
  EXPECT_EQ(app->playlist.HistoryText(), c + "|" + a + "|" + b + "|");
  EXPECT_EQ(app->playlist.currentIndex, 2);
  // The selection follows c down twice, to the end, which leaves a at 1 again.
  List(kMoveDown);
  List(kMoveDown);
  EXPECT_EQ(app->playlist.HistoryText(), a + "|" + b + "|" + c + "|");
  app->playlist.selectedIndex = 1;
  // Deleting the entry that is playing stops the player before the entry is removed.
  List(kDelete);  // the playing entry: stopped
  EXPECT_FALSE(player().state.open);
  EXPECT_EQ(app->playlist.HistoryText(), b + "|" + c + "|");
}

}  // namespace
}  // namespace htonal
