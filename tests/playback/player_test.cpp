/*
 * Drives a Player wired to the recording device, view and hooks, and checks the exact command
 * strings it sends along with the state and view changes. The areas covered are opening, ticking,
 * end of song, volume, mute, channels, partial-play marks, seeks, and thumb and list drags. Each
 * test opens the fixture's dummy song, whose length comes from the faked 183040 ms reply, and
 * calls Take before the step under test so the expectation holds only that step's commands. Bar
 * units map to milliseconds as bar × 183040 / 240, truncated: bar 60 gives 45760 and bar 10 gives
 * 7626.
 */
#include "playback/player.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "player_fakes.h"
#include "test_support.h"

namespace htonal {
namespace {

using Commands = std::vector<std::string>;

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file holds only "x" because the faked device never reads it. It must still exist, since
    // a missing file is refused before any command is sent.
    song_ = ProgramPath(dir_.Write("Artist - Title.mp3", "x"));
    // The device commands carry the path in double quotes, as the expected Open string shows.
    spaced_ = "\"" + song_ + "\"";
  }
  // Opens the song and forgets the commands it took.
  void OpenPlaying() {
    ASSERT_TRUE(player_.OpenSong(song_, 77, true));
    device_.Take();
  }
  // Sets what the next position query answers; every Tick reads it.
  void ReplyPosition(const std::string& text) { device_.replies["Status AudioMCI Position"] = {0, text}; }

  test::TempDir dir_;
  std::string song_, spaced_;
  test::RecordingDevice device_;
  test::RecordingView view_;
  test::RecordingHooks hooks_;
  LyricState lyrics_;
  Playlist playlist_;
  Player player_{device_, view_, hooks_, lyrics_, playlist_};
};

TEST_F(PlayerTest, OpenWithAutoPlaySendsTheSequence) {
  dir_.Write("Artist - Title.lrc", "[00:01.00]la");
  ASSERT_TRUE(player_.OpenSong(song_, 77, true));
  // The All Off then All On pair applies the both-channels setting. The level sent is ten times
  // the state's volume, as the volume test shows.
  EXPECT_EQ(device_.Take(), (Commands{"Open " + spaced_ + " Alias AudioMCI Type MPEGVideo Parent 77 Style Child",
                                      "Set AudioMCI Time Format MS", "Status AudioMCI Length",
                                      "Setaudio AudioMCI Volume TO  600", "Set AudioMCI Audio All Off",
                                      "Set AudioMCI Audio All On", "Play AudioMCI", "Setaudio AudioMCI On"}));
  EXPECT_EQ(player_.state.lengthMs, 183040);
  EXPECT_EQ(player_.state.playState, kStatePlaying);
  EXPECT_TRUE(player_.state.open);
  EXPECT_EQ(player_.state.openCounter, 1);
  // The key is the file name without its extension plus the length in whole seconds, 183040 ms
  // giving 183.
  EXPECT_EQ(player_.state.songKey, "Artist - Title - 183");
  EXPECT_EQ(player_.state.lyricPath, ProgramPath((dir_.path() / "Artist - Title.lrc").string()));
  EXPECT_EQ(lyrics_.document.loaded, 1);
  // A lyric file was found beside the song, so the lyric window opens and no online fetch starts.
  EXPECT_EQ(hooks_.windowOpens, 1);
  EXPECT_TRUE(hooks_.fetches.empty());
  EXPECT_EQ(view_.button, "||");
  EXPECT_EQ(view_.songName, "Artist - Title.mp3");
  EXPECT_TRUE(view_.timer);
}

TEST_F(PlayerTest, OpenWithoutLyricFetchesOnlineWhenConnected) {
  hooks_.connected = true;
  hooks_.order = 1;
  player_.state.muted = true;
  player_.state.channel = kChannelRight;
  ASSERT_TRUE(player_.OpenSong(song_, 5, true));
  Commands c = device_.Take();
  // With the right channel chosen, the sixth command enables only the right side. Because the
  // player is muted, the open ends by switching audio off.
  EXPECT_EQ(c[5], "Set AudioMCI Audio Right On");
  EXPECT_EQ(c.back(), "Setaudio AudioMCI Off");
  // Order 1 puts the title before the artist in the key; the counter 1 is the open counter after
  // this first open.
  EXPECT_EQ(hooks_.fetches, (std::vector<std::string>{"Title - Artist - 183|183040|1"}));
}

TEST_F(PlayerTest, OpenWithoutAutoPlayStaysIdle) {
  ASSERT_TRUE(player_.OpenSong(song_, 1, false));
  Commands c = device_.Take();
  // Without auto play no Play is sent and the state stays idle, and a TogglePause from idle sends
  // nothing either.
  EXPECT_EQ(std::count(c.begin(), c.end(), "Play AudioMCI"), 0);
  EXPECT_EQ(player_.state.playState, kStateIdle);
  EXPECT_EQ(player_.state.songKey, "Artist - Title - 183");
  EXPECT_EQ(view_.button, "||");
  player_.TogglePause();
  EXPECT_TRUE(device_.Take().empty());
}

TEST_F(PlayerTest, FailedOpensLeaveThePlayerClosed) {
  EXPECT_FALSE(player_.OpenSong(song_ + ".missing", 1, true));
  EXPECT_TRUE(device_.Take().empty());  // caught at the short path
  EXPECT_EQ(view_.button, "\xA3\xBE");

  // A nonzero code in the Open reply makes the open fail after that single command, so nothing
  // else reaches the device.
  device_.replies["Open " + spaced_ + " Alias AudioMCI Type MPEGVideo Parent 1 Style Child"] = {275, ""};
  EXPECT_FALSE(player_.OpenSong(song_, 1, true));
  EXPECT_EQ(device_.Take().size(), 1u);
  EXPECT_FALSE(player_.state.open);

  // Clearing the replies also drops the default length, so the loop below sets the length reply
  // each time.
  device_.replies.clear();
  for (const char* length : {"0", "7", ""}) {  // one character reads as 0
    device_.replies["Status AudioMCI Length"] = {0, length};
    EXPECT_FALSE(player_.OpenSong(song_, 1, true));
    // Each rejected length closes the device again and leaves the length at 0.
    EXPECT_EQ(device_.Take().back(), "Close AudioMCI") << length;
    EXPECT_FALSE(player_.state.open);
    EXPECT_EQ(player_.state.lengthMs, 0);
  }
  // Five calls were made, failed ones included, so every OpenSong call advances the counter.
  EXPECT_EQ(player_.state.openCounter, 5);
}

TEST_F(PlayerTest, TickMovesTheBarAndKeepsWithinTheMarks) {
  OpenPlaying();
  ReplyPosition("91527");  // read at 10 ms: 91520
  player_.Tick();
  EXPECT_EQ(device_.Take(), (Commands{"Status AudioMCI Position"}));
  EXPECT_EQ(view_.thumb, 120);  // 91520 / 183040 x 240
  // 91520 ms shows as 1:31 and 183040 ms as 3:03.
  EXPECT_EQ(view_.timeText, "1:31/3:03");
  EXPECT_EQ(player_.state.barPosition, 120);

  player_.state.mode.partialPlay = true;
  player_.state.startMark = 130;
  // The position still reads as bar 120, which is below the start mark 130, so the thumb is held
  // at 130.
  player_.Tick();
  EXPECT_EQ(view_.thumb, 130);
  player_.state.startMark = 0;
  player_.state.endMark = 100;
  player_.Tick();  // beyond the end mark: the finished state
  EXPECT_EQ(view_.thumb, 100);
  // Only the last tick sends Pause, because bar 120 is past the end mark 100.
  EXPECT_EQ(device_.Take(), (Commands{"Status AudioMCI Position", "Status AudioMCI Position", "Pause AudioMCI"}));
  EXPECT_EQ(player_.state.playState, kStateFinished);
}

TEST_F(PlayerTest, EndOfSongFollowsThePlayModes) {
  std::string second = ProgramPath(dir_.Write("b.mp3", "x"));
  // Without list play the song pauses, or restarts from 0 with loop play. With list play the next
  // entry opens; at the last entry it pauses unless loop play wraps back to entry 1.
  struct Case {
    bool list, loop;
    int32_t current;
    Commands expected;
    PlayState state;
    int32_t currentAfter;
  } cases[] = {
      {false, false, 1, {"Pause AudioMCI"}, kStateFinished, 1},
      {false, true, 1, {"Seek AudioMCI To 0", "Play AudioMCI"}, kStatePlaying, 1},
      {true, false, 1, {"Close AudioMCI", "Open"}, kStatePlaying, 2},
      {true, false, 2, {"Pause AudioMCI"}, kStateFinished, 2},
      {true, true, 2, {"Close AudioMCI", "Open"}, kStatePlaying, 1},
  };
  for (const auto& c : cases) {
    // Reloads a two-entry list for each case; the current index counts from 1.
    playlist_.LoadHistoryText(song_ + "|" + second + "|");
    playlist_.currentIndex = c.current;
    OpenPlaying();
    player_.state.mode = {c.list, c.loop, false};
    // Moves the bar to kBarUnits so that EndOfSongStep acts as at the song's end.
    player_.state.barPosition = kBarUnits;
    player_.EndOfSongStep();
    Commands got = device_.Take();
    // Only the first commands are compared, and any Open is cut to "Open" because its path differs
    // by case.
    got.resize(std::min(got.size(), c.expected.size()));
    for (std::string& g : got) {
      if (g.starts_with("Open ")) g = "Open";
    }
    EXPECT_EQ(got, c.expected) << c.list << c.loop << c.current;
    EXPECT_EQ(player_.state.playState, c.state) << c.list << c.loop << c.current;
    EXPECT_EQ(playlist_.currentIndex, c.currentAfter) << c.list << c.loop << c.current;
    // Closing between cases lets the next OpenPlaying start fresh.
    player_.CloseSong(false);
  }
}

TEST_F(PlayerTest, ListPlaySwitchedOnAtAFinishedSongMovesOn) {
  playlist_.LoadHistoryText(song_ + "|" + song_ + "2|");
  // The second entry is the song's path with 2 appended, so this write makes that file exist.
  dir_.Write("Artist - Title.mp32", "x");
  playlist_.currentIndex = 1;
  OpenPlaying();
  player_.state.barPosition = kBarUnits;
  player_.EndOfSongStep();
  ASSERT_EQ(player_.state.playState, kStateFinished);
  // Switching loop play off does not move on. Switching list play on at a finished song then opens
  // the next entry.
  player_.SetLoopPlay(false);
  EXPECT_EQ(playlist_.currentIndex, 1);
  device_.Take();
  player_.SetListPlay(true);
  EXPECT_EQ(playlist_.currentIndex, 2);
}

TEST_F(PlayerTest, RestartAndJump) {
  OpenPlaying();
  player_.state.startMark = 60;
  player_.state.endMark = 180;
  player_.RestartAtStartMark();
  // Start mark 60 is 45760 ms, shown as 0:45.
  EXPECT_EQ(device_.Take(), (Commands{"Seek AudioMCI To 45760", "Play AudioMCI"}));
  EXPECT_EQ(view_.thumb, 60);
  EXPECT_EQ(view_.timeText, "0:45/3:03");
  player_.JumpToEndMark();
  // End mark 180 is 137280 ms, and the song pauses there as finished.
  EXPECT_EQ(device_.Take(), (Commands{"Seek AudioMCI To 137280", "Pause AudioMCI"}));
  EXPECT_EQ(player_.state.playState, kStateFinished);
  player_.JumpToEndMark();  // only while playing or paused
  EXPECT_TRUE(device_.Take().empty());
}

TEST_F(PlayerTest, VolumeMuteAndChannels) {
  player_.state.volume = 98;
  player_.VolumeUp();  // without a song: shown, not sent
  EXPECT_EQ(view_.volume, 100);
  EXPECT_TRUE(device_.commands.empty());
  OpenPlaying();
  // At 100 VolumeUp sends nothing, and at 0 VolumeDown sends nothing, as the empty log below
  // shows.
  player_.VolumeUp();
  player_.state.volume = 0;
  player_.VolumeDown();
  EXPECT_TRUE(device_.Take().empty());
  player_.VolumeUp();
  // One step up from 0 gives 2, sent as 20; 250 is held at 100, sent as 1000.
  player_.SetVolume(250);
  EXPECT_EQ(device_.Take(), (Commands{"Setaudio AudioMCI Volume TO  20", "Setaudio AudioMCI Volume TO  1000"}));

  player_.ToggleMute();
  player_.ToggleMute();
  EXPECT_EQ(device_.Take(), (Commands{"Setaudio AudioMCI OFF", "Setaudio AudioMCI ON"}));
  EXPECT_FALSE(view_.muted);

  player_.SelectChannel(kChannelBoth);
  // Choosing the channel already in use sends nothing. Another channel turns all audio off, then
  // that side on.
  EXPECT_TRUE(device_.Take().empty());
  player_.SelectChannel(kChannelLeft);
  EXPECT_EQ(device_.Take(), (Commands{"Set AudioMCI Audio All Off", "Set AudioMCI Audio Left On"}));
}

TEST_F(PlayerTest, PartialPlayMarks) {
  OpenPlaying();
  player_.SetStartMark(50);  // partial play off: nothing
  EXPECT_EQ(player_.state.startMark, 0);
  player_.TogglePartialPlay();
  // The bar is set by hand so the marks below are judged against position 40.
  player_.state.barPosition = 40;

  player_.SetStartMark(60);  // beyond the position: jump there and keep playing
  EXPECT_EQ(device_.Take(), (Commands{"Seek AudioMCI To 45760", "Play AudioMCI"}));
  EXPECT_EQ(player_.state.barPosition, 60);
  // The range shown runs from the new start mark to the end mark at 240.
  EXPECT_EQ(view_.range, (std::pair<int32_t, int32_t>{60, 240}));
  player_.SetStartMark(-3);  // left of the bar: 0, before the position: nothing else
  EXPECT_EQ(player_.state.startMark, 0);
  EXPECT_TRUE(device_.Take().empty());
  player_.SetStartMark(240);  // not below the end mark: stays
  EXPECT_EQ(player_.state.startMark, 0);

  player_.SetEndMark(30);  // at or before the position: finished there
  // Bar 30 is 22880 ms.
  EXPECT_EQ(device_.Take(), (Commands{"Seek AudioMCI To 22880", "Pause AudioMCI"}));
  EXPECT_EQ(player_.state.playState, kStateFinished);
  EXPECT_EQ(view_.thumb, 30);
  player_.SetEndMark(300);  // right of the bar: 240, beyond the position: play again
  EXPECT_EQ(player_.state.endMark, 240);
  // Only Play is sent, since the song stays at bar 30, which now lies inside the range.
  EXPECT_EQ(device_.Take(), (Commands{"Play AudioMCI"}));
  EXPECT_EQ(player_.state.playState, kStatePlaying);

  player_.SetEndMark(100);
  player_.SetEndMark(30);  // at or before the position again
  device_.Take();
  player_.TogglePartialPlay();  // off: marks reset and play resumes
  EXPECT_EQ(player_.state.startMark, 0);
  EXPECT_EQ(player_.state.endMark, 240);
  // The end mark had stopped the song at bar 30, and dropping the marks lets it play again without
  // a seek.
  EXPECT_EQ(device_.Take(), (Commands{"Play AudioMCI"}));
}

TEST_F(PlayerTest, MouseSeekFollowsTheEndMarkRule) {
  OpenPlaying();
  player_.TogglePause();
  device_.Take();
  player_.SeekToBar(120);  // paused stays paused
  // While paused, a seek moves the position but sends no Play.
  EXPECT_EQ(device_.Take(), (Commands{"Seek AudioMCI To 91520"}));
  player_.TogglePause();
  device_.Take();
  player_.SeekToBar(500);  // kept at the end mark: finished
  EXPECT_EQ(device_.Take(), (Commands{"Seek AudioMCI To 183040", "Pause AudioMCI"}));
  EXPECT_EQ(player_.state.playState, kStateFinished);
  player_.SeekToBar(10);  // before the end mark: playing again
  // Bar 10 is 7626.67 ms, truncated to 7626, and the position timer runs again.
  EXPECT_EQ(device_.Take(), (Commands{"Seek AudioMCI To 7626", "Play AudioMCI"}));
  EXPECT_EQ(player_.state.playState, kStatePlaying);
  EXPECT_TRUE(view_.timer);
}

TEST_F(PlayerTest, CloseResetsEverything) {
  OpenPlaying();
  player_.TogglePartialPlay();
  player_.SetEndMark(200);
  player_.CloseSong(false);
  EXPECT_EQ(device_.Take().back(), "Close AudioMCI");
  EXPECT_FALSE(player_.state.open);
  // Closing switches partial play off and restores the end mark to 240. It also hides the lyric
  // window once and forgets the pending rating once.
  EXPECT_EQ(player_.state.endMark, 240);
  EXPECT_FALSE(player_.state.mode.partialPlay);
  EXPECT_EQ(player_.state.songKey, "");
  EXPECT_EQ(view_.range, (std::pair<int32_t, int32_t>{0, 240}));
  EXPECT_EQ(view_.thumb, 0);
  EXPECT_EQ(view_.songName, "");
  EXPECT_FALSE(view_.timer);
  EXPECT_EQ(hooks_.windowHides, 1);
  EXPECT_EQ(hooks_.ratingsForgotten, 1);
  player_.CloseSong(false);  // only when open
  EXPECT_TRUE(device_.Take().empty());
}

TEST_F(PlayerTest, OpenCounterWrapsAfterAThousand) {
  player_.state.openCounter = 1000;
  player_.OpenSong(song_, 1, true);
  // The counter goes from 1000 back to 0 on the next open, and StopAndForget also advances it by
  // one.
  EXPECT_EQ(player_.state.openCounter, 0);
  player_.StopAndForget();
  EXPECT_EQ(player_.state.openCounter, 1);
}

// Thumb drags: what the device hears from grab to release, by start state and where the thumb ends.
TEST_F(PlayerTest, ThumbDragFollowsTheEndMarkRule) {
  // Moves are the bars passed to DragThumbTo; bar is where both the thumb and the position end.
  struct Case {
    const char* name;
    bool pauseFirst;
    std::vector<int32_t> moves;
    Commands expected;
    PlayState after;
    int32_t bar;
  };
  // Grabbing a playing song sends Pause and the release sends Play, with a Seek between only if
  // the thumb moved; a paused song receives only the Seek. A release on the end mark, 240 here,
  // ends with Pause and the finished state instead.
  const Case cases[] = {
      {"playing, moved", false, {100, 120}, {"Pause AudioMCI", "Seek AudioMCI To 91520", "Play AudioMCI"},
       kStatePlaying, 120},
      {"playing, not moved", false, {}, {"Pause AudioMCI", "Play AudioMCI"}, kStatePlaying, 0},
      {"playing, moved back to the start", false, {50, 0}, {"Pause AudioMCI", "Seek AudioMCI To 0", "Play AudioMCI"},
       kStatePlaying, 0},
      {"paused, moved", true, {60}, {"Seek AudioMCI To 45760"}, kStatePaused, 60},
      {"paused, not moved", true, {}, {}, kStatePaused, 0},
      {"playing, dragged past the end", false, {999},
       {"Pause AudioMCI", "Seek AudioMCI To 183040", "Pause AudioMCI"}, kStateFinished, 240},
      {"paused, dragged to the end", true, {240}, {"Seek AudioMCI To 183040", "Pause AudioMCI"}, kStateFinished, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closing first makes each case start from a fresh open at bar 0.
    player_.CloseSong(false);
    OpenPlaying();
    if (c.pauseFirst) player_.TogglePause();
    device_.Take();
    ASSERT_TRUE(player_.BeginThumbDrag());
    // The position timer is stopped for the drag and started again on release.
    EXPECT_FALSE(view_.timer);
    for (int32_t bar : c.moves) player_.DragThumbTo(bar);
    EXPECT_EQ(view_.thumb, c.bar);
    player_.EndThumbDrag();
    EXPECT_EQ(device_.Take(), c.expected);
    EXPECT_EQ(player_.state.playState, c.after);
    EXPECT_EQ(player_.state.barPosition, c.bar);
    EXPECT_TRUE(view_.timer);
  }
}

TEST_F(PlayerTest, ThumbDragStaysWithinTheMarksAndNeedsASong) {
  // Without a song the drag cannot begin, and the later move and release send nothing.
  EXPECT_FALSE(player_.BeginThumbDrag());
  player_.DragThumbTo(50);
  player_.EndThumbDrag();
  EXPECT_TRUE(device_.Take().empty());
  OpenPlaying();
  player_.TogglePartialPlay();
  player_.SetEndMark(200);
  player_.SetStartMark(40);
  device_.Take();
  ASSERT_TRUE(player_.BeginThumbDrag());
  // Moves are held between the start mark 40 and the end mark 200.
  player_.DragThumbTo(10);
  EXPECT_EQ(view_.thumb, 40);
  player_.DragThumbTo(230);
  EXPECT_EQ(view_.thumb, 200);
  EXPECT_EQ(view_.timeText, TimeText(TimeFromBar(200, 183040), 183040));
  player_.EndThumbDrag();  // on the end mark: finished
  EXPECT_EQ(player_.state.playState, kStateFinished);
}

// List drags: what the device hears from grab to release, by start state and release position.
TEST_F(PlayerTest, ListDragSeeksWithThePartialPlayRules) {
  // releaseMs is where the list drop lands in milliseconds; moved says whether the list was
  // dragged at all.
  struct Case {
    const char* name;
    bool pauseFirst;
    bool moved;
    int32_t releaseMs;
    Commands expected;
    PlayState after;
    int32_t position;  // where the song stands afterwards
    int32_t bar;
  };
  // The marks stand at bars 60 and 180: 45760 and 137280 ms.
  const Case cases[] = {
      {"playing, inside the range", false, true, 91520, {"Pause AudioMCI", "Seek AudioMCI To 91520", "Play AudioMCI"},
       kStatePlaying, 91520, 120},
      {"paused, inside the range", true, true, 91520, {"Seek AudioMCI To 91520"}, kStatePaused, 91520, 120},
      {"playing, before the start mark", false, true, 10000, {"Pause AudioMCI", "Seek AudioMCI To 45760"},
       kStateFinished, 45760, 60},
      {"playing, after the end mark", false, true, 150000,
       {"Pause AudioMCI", "Seek AudioMCI To 137280", "Pause AudioMCI"}, kStateFinished, 137280, 180},
      {"playing, not moved", false, false, 10000, {"Pause AudioMCI", "Play AudioMCI"}, kStatePlaying, -1, 60},
      {"paused, not moved", true, false, 10000, {}, kStatePaused, -1, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player_.CloseSong(false);
    OpenPlaying();
    player_.TogglePartialPlay();
    player_.SetEndMark(180);
    // SetStartMark(60) also jumps the position to bar 60, which is why the unmoved cases end
    // there.
    player_.SetStartMark(60);
    if (c.pauseFirst) player_.TogglePause();
    device_.Take();
    ASSERT_TRUE(player_.BeginListDrag());
    EXPECT_FALSE(view_.timer);
    const int32_t at = player_.EndListDrag(c.releaseMs, c.moved);
    EXPECT_EQ(device_.Take(), c.expected);
    EXPECT_EQ(player_.state.playState, c.after);
    if (c.position >= 0) {
      EXPECT_EQ(at, c.position);
    }
    EXPECT_EQ(player_.state.barPosition, c.bar);
    // The play button shows "||" only while playing.
    EXPECT_EQ(view_.button, c.after == kStatePlaying ? "||" : kPlayButtonStopped);
    EXPECT_TRUE(view_.timer);
  }
  player_.CloseSong(false);
  device_.Take();
  EXPECT_FALSE(player_.BeginListDrag());  // no song
  EXPECT_TRUE(device_.Take().empty());
}

TEST_F(PlayerTest, ThumbDragAtTheEndWithListPlayMovesOn) {
  std::string second = ProgramPath(dir_.Write("second.mp3", "x"));
  // Adding to the front twice leaves the song at entry 1 and the second file at entry 2.
  playlist_.AddToFront(second);
  playlist_.AddToFront(song_);
  player_.state.mode.listPlay = true;
  player_.PlayEntry(1);
  device_.Take();
  ASSERT_TRUE(player_.BeginThumbDrag());
  player_.DragThumbTo(240);
  // Releasing on the end with list play on opens the next entry and plays it from bar 0.
  player_.EndThumbDrag();
  EXPECT_EQ(playlist_.currentIndex, 2);
  EXPECT_EQ(player_.state.playState, kStatePlaying);
  EXPECT_EQ(player_.state.barPosition, 0);
}

}  // namespace
}  // namespace htonal
