/*
 * Tests the Playlist alone, then the playlist commands through a Player wired to recording fakes.
 * The Playlist tests cover its 30-entry cap, the '|'-terminated history text, paging and index
 * bookkeeping. Entries count from 1 and 0 means none. The command tests write real files, because
 * missing and non-audio paths are expected to be skipped.
 */
#include "playback/playlist.h"

#include <gtest/gtest.h>

#include "lyrics/lyric_builder.h"
#include "platform/file_system.h"
#include "playback/playlist_commands.h"
#include "player_fakes.h"
#include "test_support.h"

namespace htonal {
namespace {

std::string Numbered(int i) { return "/m/" + std::to_string(i) + ".mp3"; }

TEST(Playlist, HistoryTextKeepsAtMostThirtyEntries) {
  Playlist list;
  // Each add pushes older entries down, so after 35 adds entry 1 is 35.mp3 and entry 30 is 35 − 29
  // = 6.mp3.
  for (int i = 1; i <= 35; ++i) list.AddToFront(Numbered(i));
  EXPECT_EQ(list.Count(), 30);
  EXPECT_EQ(list.Entry(1), Numbered(35));
  EXPECT_EQ(list.Entry(30), Numbered(6));
  list.AddToFront(Numbered(20));  // already there: moves to the top, no duplicate
  EXPECT_EQ(list.Count(), 30);
  EXPECT_EQ(list.Entry(1), Numbered(20));
  EXPECT_EQ(list.Find(Numbered(20)), 1);
  // '|' ends each entry in the history text, so a path that contains it cannot be written there.
  list.AddToFront("/m/a|b.mp3");  // listed like any other, left out of the history text
  EXPECT_EQ(list.Find("/m/a|b.mp3"), 1);
  EXPECT_EQ(list.HistoryText().find("a|b"), std::string::npos);
  EXPECT_EQ(list.HistoryText().rfind(Numbered(20) + "|", 0), 0u);

  Playlist again;
  again.LoadHistoryText(list.HistoryText());
  EXPECT_EQ(again.HistoryText(), list.HistoryText());
  // The empty field between the two bars is skipped rather than loaded as an entry.
  again.LoadHistoryText("/a.mp3||/b.mp3|");
  EXPECT_EQ(again.Count(), 2);
  EXPECT_EQ(again.HistoryText(), "/a.mp3|/b.mp3|");
  again.LoadHistoryText("");
  EXPECT_EQ(again.HistoryText(), "");
}

TEST(Playlist, EqualityIsExactOnLinux) {
  Playlist list;
  list.AddToFront("/m/Song.mp3");
  list.AddToFront("/m/song.mp3");
  EXPECT_EQ(list.Count(), 2);
  // Append refuses an exact duplicate but accepts a name that differs only in case.
  EXPECT_FALSE(list.Append("/m/Song.mp3"));
  EXPECT_TRUE(list.Append("/m/SONG.mp3"));
}

TEST(Playlist, RowTextAndPaging) {
  Playlist list;
  for (int i = 12; i >= 1; --i) list.AddToFront(Numbered(i));
  EXPECT_EQ(list.RowText(1), "01.1.mp3");
  EXPECT_EQ(list.RowText(12), "12.12.mp3");
  struct Case {
    int32_t current, topBefore, topAfter;
  } cases[] = {{3, 0, 0}, {5, 0, 0}, {6, 0, 5}, {12, 0, 10}, {7, 5, 5}, {4, 5, 0}, {11, 10, 10}};
  // Every expected top equals (current − 1) / 5 × 5, for example 6 → 5, 12 → 10 and 4 → 0, which
  // matches paging by five rows.
  for (const auto& c : cases) {
    list.currentIndex = c.current;
    list.topIndex = c.topBefore;
    list.ScrollToCurrent();
    EXPECT_EQ(list.topIndex, c.topAfter) << c.current;
  }
}

TEST(Playlist, MovesAndRemovalsKeepTheCurrentEntry) {
  Playlist list;
  list.LoadHistoryText("/1|/2|/3|/4|");
  list.currentIndex = 2;
  // Moving entry 2 up swaps it with entry 1, and the current entry travels along and becomes
  // selected. The first row cannot move up and the last cannot move down.
  EXPECT_TRUE(list.MoveUp(2));
  EXPECT_EQ(list.currentIndex, 1);
  EXPECT_EQ(list.selectedIndex, 1);
  EXPECT_FALSE(list.MoveUp(1));
  EXPECT_TRUE(list.MoveDown(3));
  EXPECT_EQ(list.HistoryText(), "/2|/1|/4|/3|");
  EXPECT_FALSE(list.MoveDown(4));
  bool removedCurrent = true;
  // The list is now /2 /1 /4 /3 with /2 current. Removing /1 leaves /2 at row 1, so the current
  // index is unchanged.
  EXPECT_TRUE(list.Remove(2, removedCurrent));
  EXPECT_FALSE(removedCurrent);
  EXPECT_EQ(list.currentIndex, 1);
  EXPECT_TRUE(list.Remove(3, removedCurrent));
  EXPECT_EQ(list.selectedIndex, 2);  // the new last row
  // Removing /2, the current entry, reports that and resets the current index to 0.
  EXPECT_TRUE(list.Remove(1, removedCurrent));
  EXPECT_TRUE(removedCurrent);
  EXPECT_EQ(list.currentIndex, 0);
}

TEST(Playlist, InsertBeforeTheSelection) {
  Playlist list;
  for (int i = 30; i >= 1; --i) list.AddToFront(Numbered(i));
  list.currentIndex = 30;
  bool droppedCurrent = false;
  EXPECT_FALSE(list.InsertBefore(3, Numbered(5), droppedCurrent));  // already there
  // Inserting at row 3 shifts rows 3–30 down. The list stays capped at 30, and the new row is
  // selected.
  EXPECT_TRUE(list.InsertBefore(3, "/m/new.mp3", droppedCurrent));
  EXPECT_EQ(list.Entry(3), "/m/new.mp3");
  EXPECT_EQ(list.Count(), 30);
  EXPECT_TRUE(droppedCurrent);  // the current entry was pushed out as the 31st
  EXPECT_EQ(list.currentIndex, 0);
  EXPECT_EQ(list.selectedIndex, 3);
}

class PlaylistCommandsTest : public ::testing::Test {
 protected:
  std::string Song(const std::string& name) { return ProgramPath(dir_.Write(name, "x")); }
  test::TempDir dir_;
  test::RecordingDevice device_;
  test::RecordingView view_;
  test::RecordingHooks hooks_;
  LyricState lyrics_;
  Playlist list_;
  // Declared last because members are built in declaration order, so each reference it takes is
  // already constructed.
  Player player_{device_, view_, hooks_, lyrics_, list_};
};

TEST_F(PlaylistCommandsTest, NextAndPreviousWrap) {
  std::string a = Song("a.mp3"), b = Song("b.mp3"), c = Song("c.mp3");
  player_.PlayNext();  // empty: nothing
  EXPECT_TRUE(device_.commands.empty());
  list_.LoadHistoryText(a + "|" + b + "|" + c + "|");
  // From index 0, Previous starts at entry 1. From 1 it wraps to the last entry, and Next from the
  // last wraps back to 1.
  player_.PlayPrevious();  // no current song: the first
  EXPECT_EQ(list_.currentIndex, 1);
  player_.PlayPrevious();
  EXPECT_EQ(list_.currentIndex, 3);
  player_.PlayNext();
  EXPECT_EQ(list_.currentIndex, 1);
  player_.PlayNext();
  EXPECT_EQ(list_.currentIndex, 2);
  EXPECT_EQ(player_.state.playState, kStatePlaying);
  EXPECT_EQ(view_.songName, "b.mp3");
}

TEST_F(PlaylistCommandsTest, DroppedFilesGoToTheFront) {
  std::string a = Song("a.mp3"), b = Song("b.WAV"), text = Song("c.txt");
  // Only the two existing audio files are kept. Each goes to the front in drop order, so b,
  // dropped last, leads and plays.
  DropFiles(player_, {a, text, dir_.path().string() + "/missing.mp3", b});
  EXPECT_EQ(list_.HistoryText(), b + "|" + a + "|");
  EXPECT_TRUE(player_.state.mode.listPlay);
  EXPECT_EQ(list_.currentIndex, 1);
  EXPECT_EQ(view_.songName, "b.WAV");
  EXPECT_EQ(view_.filledSelecting, 1);

  // A single dropped file turns list play off. a is already listed, so it moves to the front
  // instead of being added twice.
  DropFiles(player_, {a});
  EXPECT_FALSE(player_.state.mode.listPlay);
  EXPECT_EQ(list_.HistoryText(), a + "|" + b + "|");

  std::vector<std::string> many;
  for (int i = 0; i < 25; ++i) many.push_back(Song("s" + std::to_string(i) + ".mid"));
  DropFiles(player_, many);
  EXPECT_EQ(list_.Count(), 22);  // at most 20 per drop
  // The first 20 go to the front one by one, so many[19] leads and the count is 20 + a + b = 22.
  EXPECT_EQ(list_.Entry(1), many[19]);
}

TEST_F(PlaylistCommandsTest, FileNameCharactersOfLinuxPlayTheirOwnSong) {
  std::string a = Song("a.mp3");
  OpenChosenFiles(player_, {a});
  // These characters are legal in Linux file names. Even 'x|y', which the history text cannot
  // hold, must be the song that plays.
  for (const char* name : {"x|y.mp3", "why?.mp3", "<a*b>.wav"}) {
    std::string odd = Song(name);
    DropFiles(player_, {odd});
    EXPECT_EQ(list_.CurrentPath(), odd) << name;
    EXPECT_EQ(view_.songName, name) << "the dropped song plays, not entry 1 of before";
  }
  std::string quoted = Song("say \"hi\".mp3");  // the open command cannot carry it
  DropFiles(player_, {quoted});
  EXPECT_EQ(list_.Find(quoted), 0);
  EXPECT_EQ(list_.HistoryText().find("x|y"), std::string::npos);
}

TEST_F(PlaylistCommandsTest, ADroppedLyricFileBecomesTheSongsLyric) {
  std::string a = Song("a.mp3");
  std::string lrc = ProgramPath(dir_.Write("other.lrc", "[00:01]hello"));
  std::string empty = ProgramPath(dir_.Write("empty.lrc", "no tags"));
  DropFiles(player_, {lrc});  // no song open: nothing
  EXPECT_EQ(lyrics_.document.loaded, 0);
  PlayHandedPath(player_, a);
  ASSERT_TRUE(player_.state.open);
  DropFiles(player_, {lrc});
  EXPECT_EQ(lyrics_.document.loaded, 1);
  EXPECT_EQ(lyrics_.document.Text(2).displayText, "hello");
  DropFiles(player_, {empty});  // without time tags: the lyric stays
  EXPECT_EQ(lyrics_.document.Text(2).displayText, "hello");
}

TEST_F(PlaylistCommandsTest, HandedPathsAndMenuEntries) {
  std::string a = Song("a.mp3"), b = Song("b.mp3");
  PlayHandedPath(player_, dir_.path().string() + "/none.mp3");
  PlayHandedPath(player_, Song("x.lrc"));
  EXPECT_TRUE(list_.Empty());
  // Unlike a drop, which ends reversed, chosen files keep their dialog order at the top.
  OpenChosenFiles(player_, {a, b});
  EXPECT_EQ(list_.HistoryText(), a + "|" + b + "|");  // in dialog order at the top
  EXPECT_TRUE(player_.state.mode.listPlay);
  // Playing a menu entry turns list play off, and playing a row turns it back on.
  PlayMyMusicEntry(player_, 2);
  EXPECT_FALSE(player_.state.mode.listPlay);
  EXPECT_EQ(view_.songName, "b.mp3");
  PlayRow(player_, 1);
  EXPECT_TRUE(player_.state.mode.listPlay);
  EXPECT_EQ(view_.songName, "a.mp3");
}

TEST_F(PlaylistCommandsTest, DeletingThePlayingEntryStopsIt) {
  std::string a = Song("a.mp3"), b = Song("b.mp3"), c = Song("c.mp3");
  OpenChosenFiles(player_, {a, b, c});
  player_.PlayEntry(3);
  list_.selectedIndex = 1;
  // c is playing as entry 3. Deleting a at row 1 shifts c to 2 and keeps it open.
  DeleteSelected(player_);
  EXPECT_TRUE(player_.state.open);
  EXPECT_EQ(list_.currentIndex, 2);
  list_.selectedIndex = 2;
  // Deleting the playing row closes the song and clears both the current index and list play.
  DeleteSelected(player_);
  EXPECT_FALSE(player_.state.open);
  EXPECT_EQ(list_.currentIndex, 0);
  EXPECT_FALSE(player_.state.mode.listPlay);
  EXPECT_EQ(view_.button, "\xA3\xBE");
  ClearPlaylist(player_);
  EXPECT_TRUE(list_.Empty());
}

TEST_F(PlaylistCommandsTest, MovingThePlayingEntryWithTheListHidden) {
  std::string a = Song("a.mp3"), b = Song("b.mp3");
  OpenChosenFiles(player_, {a, b});
  list_.selectedIndex = 2;
  MoveSelectedDown(player_, false);  // hidden list: the playing entry (1) moves
  EXPECT_EQ(list_.HistoryText(), b + "|" + a + "|");
  EXPECT_EQ(list_.currentIndex, 2);
  AddFiles(player_, {a, Song("c.mp3")});
  EXPECT_EQ(list_.Count(), 3);
}

}  // namespace
}  // namespace htonal
