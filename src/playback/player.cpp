/*
 * Drives a text-command media device under the alias AudioMCI and keeps the playing song's state
 * in `state`, echoing each change to `view_` and to the lyric display through `hooks_` and
 * `lyrics_`. Positions are bars from 0 to kBarUnits and are converted to milliseconds with
 * TimeFromBar and BarFromTime. The start and end marks bound playback. Whenever the bar reaches
 * the end mark, EndOfSongStep picks finish, loop, next entry or wrap-around from the list and loop
 * modes. `state.openCounter` is advanced on each open and stop, so a caller can tell that a call
 * in between moved on to another song.
 */
#include "playback/player.h"

#include <algorithm>

#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_compiler.h"
#include "lyrics/lyric_paths.h"
#include "lyrics/lyric_reader.h"
#include "platform/file_system.h"
#include "platform/gbk_text.h"
#include "playback/song_key.h"

namespace htonal {
namespace {

// Any channel other than left or right is named "All".
const char* ChannelName(Channel c) {
  switch (c) {
    case kChannelLeft: return "Left";
    case kChannelRight: return "Right";
    default: return "All";
  }
}

}  // namespace

// Returns "" for a missing path or a folder. A path containing a blank is quoted so the command
// string keeps it as one word.
std::string ShortPath(std::string_view path) {
  FileAttributes a = GetFileAttributes(path);
  if (!a.exists || a.isFolder) return "";
  std::string p(path);
  return p.find(' ') == std::string::npos ? p : "\"" + p + "\"";
}

// Every command's code is kept in state.lastResult; OpenSong treats 0 as success.
uint32_t Player::Send(const std::string& command) {
  state.lastResult = device_.SendString(command).code;
  return state.lastResult;
}

// The reply text goes through ReadTenMsReply, and the reply code is kept as in Send.
int32_t Player::ReadNumber(const std::string& command) {
  MciReply reply = device_.SendString(command);
  state.lastResult = reply.code;
  return ReadTenMsReply(reply.text);
}

// Wraps from 1000 back to 0, so the counter stays within 0..1000 and fits the int16_t copies taken
// in EndThumbDrag and EndListDrag.
void Player::AdvanceOpenCounter() { state.openCounter = state.openCounter >= 1000 ? 0 : state.openCounter + 1; }

// The display settings come from the hooks, but the song length is always the open song's.
void Player::ShowLyricAt(int32_t positionMs) {
  LyricDisplaySettings settings = hooks_.LyricDisplay();
  settings.songLengthMs = state.lengthMs;
  UpdateLyricDisplay(lyrics_, settings, hooks_.CurrentLyricView(), positionMs);
}

// barPosition is the value that EndOfSongStep and the mark setters compare against the marks.
void Player::MoveTo(int32_t bar) {
  view_.MoveThumb(bar);
  view_.SetTimeText(TimeText(TimeFromBar(bar, state.lengthMs), state.lengthMs));
  state.barPosition = bar;
}

// Volume 0..100 is sent scaled by ten, so 50 is sent as 500.
void Player::SendVolume() {
  // The number is written with a leading blank for its sign.
  Send("Setaudio AudioMCI Volume TO  " + std::to_string(10 * state.volume));
}

// All channels are switched off first; for "All" the second command turns every channel back on.
void Player::SendChannel() {
  Send("Set AudioMCI Audio All Off");
  Send(std::string("Set AudioMCI Audio ") + ChannelName(state.channel) + " On");
}

// The counter advances even when the open fails. On any failure the play button shows the stopped
// text and false is returned.
bool Player::OpenSong(std::string_view path, int64_t parentWindow, bool autoPlay) {
  AdvanceOpenCounter();
  std::string shortPath = ShortPath(path);
  if (shortPath.empty()) {
    view_.SetPlayButtonText(kPlayButtonStopped);
    return false;
  }
  // The device is opened as a child of parentWindow.
  if (Send("Open " + shortPath + " Alias AudioMCI Type MPEGVideo Parent " + std::to_string(parentWindow) +
           " Style Child") != 0) {
    view_.SetPlayButtonText(kPlayButtonStopped);
    return false;
  }
  // The time format is set before Length is read, and positions are read later in the same format.
  Send("Set AudioMCI Time Format MS");
  state.lengthMs = ReadNumber("Status AudioMCI Length");
  // A song without a positive length is closed again and counts as not open.
  if (state.lengthMs <= 0) {
    Send("Close AudioMCI");
    state.open = false;
    state.lengthMs = 0;
    view_.SetPlayButtonText(kPlayButtonStopped);
    return false;
  }
  // Volume, channel and mute are not reset by ResetState, so they are applied to each newly opened
  // song.
  SendVolume();
  SendChannel();
  // The lyric path is looked up whether or not the song plays now.
  state.lyricPath = FindLyricPath(path, hooks_.LyricSearchFolder());
  if (autoPlay) {
    // A local lyric is built only when none is loaded, and a network fetch starts only when that
    // still left none and the hooks report a connection; the fetch carries the open counter.
    if (!lyrics_.document.loaded) {
      BuildLyricDocumentFromText(lyrics_.document, ReadLyricFile(state.lyricPath), state.lengthMs, 1);
      hooks_.OpenLyricWindow();
    }
    state.songKey = SongKey(path, state.lengthMs, hooks_.FileNameOrder());
    if (!lyrics_.document.loaded && hooks_.IsConnected()) {
      hooks_.StartSongLyricFetch(state.songKey, state.lengthMs, state.openCounter);
    }
    Send("Play AudioMCI");
    state.playState = kStatePlaying;
  } else {
    state.songKey = SongKey(path, state.lengthMs, hooks_.FileNameOrder());
    state.playState = kStateIdle;
  }
  state.open = true;
  Send(state.muted ? "Setaudio AudioMCI Off" : "Setaudio AudioMCI On");
  view_.SetPlayButtonText(kPlayButtonPlaying);
  view_.SetSongName(FileName(path));
  view_.StartPositionTimer();
  return true;
}

// Resets the marks to the full range 0..kBarUnits and turns partial play off. Volume, channel,
// mute and the list and loop modes survive.
void Player::ResetState() {
  state.mode.partialPlay = false;
  state.startMark = 0;
  state.endMark = kBarUnits;
  state.barPosition = 0;
  state.open = false;
  state.playState = kStateIdle;
  state.lengthMs = 0;
  state.lyricPath.clear();
  state.songKey.clear();
  hooks_.ForgetPendingRating();
  hooks_.HideLyricWindow();
  ClearLyricState(lyrics_);
}

// Does nothing when no song is open. PlayEntry passes keepThumb true so the thumb does not jump
// between songs.
void Player::CloseSong(bool keepThumb) {
  if (!state.open) return;
  view_.HideDownloadStrips();
  view_.StopPositionTimer();
  Send("Close AudioMCI");
  if (state.mode.partialPlay) view_.ShowRange(0, kBarUnits);
  view_.SetSongName("");
  view_.SetTimeText("");
  ResetState();
  // startMark is already 0 here, because ResetState just cleared it.
  if (!keepThumb) view_.MoveThumb(state.startMark);
  view_.Repaint();
}

// Only switches between playing and paused; idle and finished songs are left as they are.
void Player::TogglePause() {
  if (state.playState == kStatePlaying) {
    Send("Pause AudioMCI");
    view_.SetPlayButtonText(kPlayButtonStopped);
    state.playState = kStatePaused;
  } else if (state.playState == kStatePaused) {
    Send("Play AudioMCI");
    view_.SetPlayButtonText(kPlayButtonPlaying);
    state.playState = kStatePlaying;
  }
}

void Player::Seek(int32_t ms) { Send("Seek AudioMCI To " + std::to_string(ms)); }

// Used by loop play: seeks to the start mark and plays, whatever the previous state.
void Player::RestartAtStartMark() {
  if (!state.open) return;
  int32_t position = TimeFromBar(state.startMark, state.lengthMs);
  Seek(position);
  MoveTo(state.startMark);
  view_.Repaint();
  ShowLyricAt(position);
  Send("Play AudioMCI");
  state.playState = kStatePlaying;
  view_.SetPlayButtonText(kPlayButtonPlaying);
}

// Acts only while playing or paused. After MoveTo, barPosition equals endMark, so EndOfSongStep
// always takes its end branch.
void Player::JumpToEndMark() {
  if (!state.open || (state.playState != kStatePlaying && state.playState != kStatePaused)) return;
  int32_t position = TimeFromBar(state.endMark, state.lengthMs);
  Seek(position);
  MoveTo(state.endMark);
  view_.Repaint();
  ShowLyricAt(position);
  EndOfSongStep();
}

// An idle song (opened without play) is not polled. The read position is clamped into the marks,
// so the thumb never leaves the range.
void Player::Tick() {
  if (!state.open || state.playState == kStateIdle) return;
  int32_t position = ReadNumber("Status AudioMCI Position");
  int32_t bar = BarFromTime(position, state.lengthMs);
  if (bar < state.startMark) {
    bar = state.startMark;
    position = TimeFromBar(state.startMark, state.lengthMs);
  } else if (bar > state.endMark) {
    bar = state.endMark;
    position = TimeFromBar(state.endMark, state.lengthMs);
  }
  MoveTo(bar);
  ShowLyricAt(position);
  EndOfSongStep();
}

// Returns while the end mark is still ahead of the bar. With neither list nor loop the song
// finishes, with loop only it restarts, with list only it advances, and with both it wraps through
// PlayNext.
void Player::EndOfSongStep() {
  if (state.endMark > state.barPosition) return;
  auto finish = [this] {
    state.playState = kStateFinished;
    Send("Pause AudioMCI");
    view_.SetPlayButtonText(kPlayButtonStopped);
  };
  const PlayMode& m = state.mode;
  if (!m.listPlay && !m.loopPlay) {
    finish();
  } else if (!m.listPlay) {
    RestartAtStartMark();
  } else if (!m.loopPlay) {
    // Entries are numbered from 1: with 3 entries, index 3 finishes instead of advancing.
    if (playlist_.currentIndex < playlist_.Count()) {
      PlayEntry(playlist_.currentIndex + 1);
    } else {
      finish();
    }
  } else {
    PlayNext();
  }
}

// Index 0 means no playlist entry is current; list play is turned off as well.
void Player::StopAndForget() {
  if (!state.open) return;
  AdvanceOpenCounter();
  CloseSong(false);
  playlist_.currentIndex = 0;
  state.mode.listPlay = false;
  view_.SetPlayButtonText(kPlayButtonStopped);
  view_.Repaint();
  view_.RepaintPlaylist();
  ShowCurrentRow();
}

// Steps of 2, refused above 98, so 99 stays 99 and 98 goes to 100.
void Player::VolumeUp() {
  if (state.volume > 98) return;
  SetVolume(state.volume + 2);
}

// Refused below 2, so 1 stays 1.
void Player::VolumeDown() {
  if (state.volume < 2) return;
  SetVolume(state.volume - 2);
}

// Clamped to 0..100; when no song is open the value is only stored, and OpenSong sends it later.
void Player::SetVolume(int32_t volume) {
  volume = std::clamp(volume, 0, 100);
  if (volume == state.volume) return;
  state.volume = volume;
  view_.ShowVolume(volume);
  if (state.open) SendVolume();
}

// The flag flips even with no song open; OpenSong applies it to the next one.
void Player::ToggleMute() {
  state.muted = !state.muted;
  if (state.open) Send(state.muted ? "Setaudio AudioMCI OFF" : "Setaudio AudioMCI ON");
  view_.ShowMute(state.muted);
}

void Player::SelectChannel(Channel channel) {
  if (channel == state.channel) return;
  state.channel = channel;
  if (state.open) SendChannel();
}

// Turning a mode on after a song has finished runs the end step at once, so playback continues.
void Player::SetListPlay(bool on) {
  state.mode.listPlay = on;
  if (on && state.playState == kStateFinished) EndOfSongStep();
}

void Player::SetLoopPlay(bool on) {
  state.mode.loopPlay = on;
  if (on && state.playState == kStateFinished) EndOfSongStep();
}

// Turning partial play on changes nothing else; SetStartMark and SetEndMark then move the marks.
// Turning it off restores the full range and resumes a finished song that had not reached the very
// end.
void Player::TogglePartialPlay() {
  if (!state.open) return;
  if (!state.mode.partialPlay) {
    state.mode.partialPlay = true;
    return;
  }
  state.mode.partialPlay = false;
  state.startMark = 0;
  state.endMark = kBarUnits;
  view_.ShowRange(0, kBarUnits);
  if (state.playState == kStateFinished && state.barPosition < kBarUnits) {
    Send("Play AudioMCI");
    state.playState = kStatePlaying;
    view_.SetPlayButtonText(kPlayButtonPlaying);
  }
}

// A negative click sets 0, and a click at or past the end mark is ignored (end 500, click 600:
// unchanged). The position jumps forward only when the new start mark is past the current bar.
void Player::SetStartMark(int32_t clickBar) {
  if (!state.open || !state.mode.partialPlay) return;
  if (clickBar < 0) {
    state.startMark = 0;
  } else if (clickBar < state.endMark) {
    state.startMark = clickBar;
  }
  view_.ShowRange(state.startMark, state.endMark);
  if (state.startMark <= state.barPosition) return;
  int32_t position = TimeFromBar(state.startMark, state.lengthMs);
  Seek(position);
  MoveTo(state.startMark);
  ShowLyricAt(position);
  if (state.playState == kStatePlaying) Send("Play AudioMCI");
}

// A click beyond kBarUnits sets kBarUnits, and a click at or before the start mark is ignored. If
// the end mark lands at or behind the bar, the song is moved there and the end step runs.
void Player::SetEndMark(int32_t clickBar) {
  if (!state.open || !state.mode.partialPlay) return;
  if (clickBar > kBarUnits) {
    state.endMark = kBarUnits;
  } else if (clickBar > state.startMark) {
    state.endMark = clickBar;
  }
  view_.ShowRange(state.startMark, state.endMark);
  if (state.endMark > state.barPosition) {
    if (state.playState == kStateFinished) {
      Send("Play AudioMCI");
      state.playState = kStatePlaying;
      view_.SetPlayButtonText(kPlayButtonPlaying);
    }
    return;
  }
  int32_t position = TimeFromBar(state.endMark, state.lengthMs);
  Seek(position);
  MoveTo(state.endMark);
  ShowLyricAt(position);
  state.playState = kStateFinished;
  view_.SetPlayButtonText(kPlayButtonStopped);
  EndOfSongStep();
}

// After a seek, Play is resent for a playing or finished song; a paused song stays paused.
// Reaching the end mark finishes the song and runs the end step.
void Player::AfterMouseSeek() {
  if (state.endMark > state.barPosition) {
    if (state.playState == kStatePlaying || state.playState == kStateFinished) {
      Send("Play AudioMCI");
      state.playState = kStatePlaying;
      view_.SetPlayButtonText(kPlayButtonPlaying);
    }
    return;
  }
  state.playState = kStateFinished;
  view_.SetPlayButtonText(kPlayButtonStopped);
  EndOfSongStep();
}

// The timer is held off during the seek and restarted only if a song is still open afterwards.
void Player::SeekToBar(int32_t bar) {
  if (!state.open) return;
  view_.StopPositionTimer();
  bar = std::clamp(bar, state.startMark, state.endMark);
  int32_t position = TimeFromBar(bar, state.lengthMs);
  Seek(position);
  MoveTo(bar);
  ShowLyricAt(position);
  AfterMouseSeek();
  if (state.open) view_.StartPositionTimer();
}

// The device is paused, but playState stays kStatePlaying so the end of the drag can resume it.
bool Player::BeginThumbDrag() {
  if (!state.open) return false;
  view_.StopPositionTimer();
  if (state.playState == kStatePlaying) Send("Pause AudioMCI");
  dragging_ = true;
  dragMoved_ = false;
  return true;
}

// dragMoved_ records whether any step of the drag changed the bar.
void Player::DragThumbTo(int32_t bar) {
  if (!dragging_) return;
  bar = std::clamp(bar, state.startMark, state.endMark);
  if (bar != state.barPosition) dragMoved_ = true;
  MoveTo(bar);
  // The tooltip mode has no place to follow a drag; its window clears the tip.
  if (hooks_.LyricDisplay().mode != kModeTooltip) ShowLyricAt(TimeFromBar(bar, state.lengthMs));
}

// A drag that never moved only resumes playback. The counter is saved first because AfterMouseSeek
// may open another song.
void Player::EndThumbDrag() {
  if (!dragging_) return;
  dragging_ = false;
  const int16_t openCounter = state.openCounter;
  int32_t position = TimeFromBar(state.barPosition, state.lengthMs);
  if (dragMoved_) {
    Seek(position);
    AfterMouseSeek();
  } else if (state.playState == kStatePlaying) {
    Send("Play AudioMCI");
  }
  // The end-mark rule may have moved on to another song, which runs its own timer.
  if (!state.open || state.openCounter != openCounter) return;
  ShowLyricAt(position);
  view_.StartPositionTimer();
}

// Pauses the device without changing playState, as BeginThumbDrag does.
bool Player::BeginListDrag() {
  if (!state.open) return false;
  view_.StopPositionTimer();
  if (state.playState == kStatePlaying) Send("Pause AudioMCI");
  return true;
}

// Returns the position the lyric should show. A position outside the marks is clamped to the
// nearer mark, finishes the song and runs the end step.
int32_t Player::EndListDrag(int32_t positionMs, bool moved) {
  if (!state.open) return positionMs;
  const int16_t openCounter = state.openCounter;
  const int32_t startMs = TimeFromBar(state.startMark, state.lengthMs);
  const int32_t endMs = TimeFromBar(state.endMark, state.lengthMs);
  if (!moved) {
    // The lyric stands where it stood; the next tick moves it on.
    if (state.playState == kStatePlaying) Send("Play AudioMCI");
    view_.StartPositionTimer();
    return lyrics_.clock.position;
  }
  if (positionMs < startMs || positionMs > endMs) {
    const int32_t bar = positionMs < startMs ? state.startMark : state.endMark;
    positionMs = positionMs < startMs ? startMs : endMs;
    Seek(positionMs);
    MoveTo(bar);
    state.playState = kStateFinished;
    view_.SetPlayButtonText(kPlayButtonStopped);
    EndOfSongStep();
  } else {
    MoveTo(BarFromTime(positionMs, state.lengthMs));
    Seek(positionMs);
    if (state.playState == kStatePlaying || state.playState == kStateFinished) {
      Send("Play AudioMCI");
      state.playState = kStatePlaying;
      view_.SetPlayButtonText(kPlayButtonPlaying);
    }
  }
  // The end-of-song step may have moved on to another song, which runs its own timer.
  if (!state.open || state.openCounter != openCounter) return positionMs;
  ShowLyricAt(positionMs);
  view_.StartPositionTimer();
  return positionMs;
}

// Only a key containing '-' is reordered.
void Player::ReorderKey() {
  if (FindAsciiChar(state.songKey, '-') != kNotFound) state.songKey = ReorderSongKey(state.songKey);
}

bool Player::LoadLyricFile(std::string_view path) {
  std::string compiled = CompileLyrics(ReadLyricFile(path));
  if (compiled.empty()) return false;
  if (lyrics_.document.loaded) {
    lyrics_.document.loaded = 0;
    hooks_.HideLyricWindow();
  }
  BuildLyricDocument(lyrics_.document, compiled, state.lengthMs, 1);
  lyrics_.clock.shownLine = 0;
  hooks_.OpenLyricWindow();
  return true;
}

// Starts from the row the view shows on top, so ScrollToCurrent scrolls relative to what the user
// sees.
void Player::ShowCurrentRow() {
  playlist_.topIndex = view_.PlaylistTopRow();
  playlist_.ScrollToCurrent();
  view_.ScrollPlaylist(playlist_.topIndex);
}

// The index is set before opening, so it points at the entry even when OpenSong fails.
void Player::PlayEntry(int32_t i) {
  CloseSong(true);
  playlist_.currentIndex = i;
  OpenSong(playlist_.Entry(i), songParentWindow, true);
  view_.RepaintPlaylist();
  ShowCurrentRow();
}

// An index outside 1..count-1 restarts at 1: with 4 entries, index 4 and index 0 both go to 1.
void Player::PlayNext() {
  if (playlist_.Empty()) return;
  int32_t i = playlist_.currentIndex;
  PlayEntry(i >= 1 && i < playlist_.Count() ? i + 1 : 1);
}

// Going back from entry 1 wraps to the last entry; an index of 0 or past the count goes to 1.
void Player::PlayPrevious() {
  if (playlist_.Empty()) return;
  int32_t i = playlist_.currentIndex;
  int32_t count = playlist_.Count();
  int32_t target = 1;
  if (i == 1) {
    target = count;
  } else if (i > 1 && i <= count) {
    target = i - 1;
  }
  PlayEntry(target);
}

}  // namespace htonal
