// The audio player: one song at a time on the MCI-style device, the 100-ms
// position tick that drives the progress display and the lyric clock, the
// play modes at the end mark, partial (A-B) play, volume, mute and channels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lyrics/lyric_clock.h"
#include "lyrics/lyric_document.h"
#include "platform/mci.h"
#include "playback/playlist.h"
#include "playback/player_units.h"

namespace htonal {

enum PlayState : int16_t { kStateIdle = 0, kStatePlaying = 1, kStatePaused = 2, kStateFinished = 3 };
enum Channel : int16_t { kChannelBoth = 0, kChannelLeft = 1, kChannelRight = 2 };

struct PlayMode {
  bool listPlay = false;
  bool loopPlay = false;
  bool partialPlay = false;
};

inline constexpr const char* kPlayButtonPlaying = "||";
inline constexpr const char* kPlayButtonStopped = "\xA3\xBE";  // "＞"

struct PlayerState {
  bool open = false;
  PlayState playState = kStateIdle;
  int32_t lengthMs = 0;
  int32_t volume = 60;  // 0..100 in steps of 2; the device gets ten times it
  bool muted = false;
  Channel channel = kChannelBoth;
  PlayMode mode;
  int32_t startMark = 0;  // bar units
  int32_t endMark = kBarUnits;
  int32_t barPosition = 0;
  std::string lyricPath;
  std::string songKey;
  uint32_t lastResult = 0;
  int16_t openCounter = 0;  // 0..1000, then 0 again
};

// What the main window shows of the player.
class PlayerView {
 public:
  virtual ~PlayerView() = default;
  virtual void SetPlayButtonText(std::string_view text) = 0;
  virtual void MoveThumb(int32_t bar) = 0;
  virtual void SetTimeText(std::string_view text) = 0;
  virtual void SetSongName(std::string_view name) = 0;
  virtual void Repaint() = 0;
  virtual void StartPositionTimer() = 0;
  virtual void StopPositionTimer() = 0;
  virtual void ShowVolume(int32_t volume) = 0;  // knob at 190 + volume/2, fill volume/2 wide
  virtual void ShowMute(bool muted) = 0;         // the sound icon
  virtual void ShowRange(int32_t startMark, int32_t endMark) = 0;  // the partial-play strip
  virtual void HideDownloadStrips() = 0;
  // The playlist box: refill with the entries, select a row, show from a row.
  virtual void FillPlaylist(int32_t selectIndex) = 0;
  virtual void ScrollPlaylist(int32_t topIndex) = 0;
  virtual void RepaintPlaylist() = 0;
  // The row the playlist box shows at its top now (0-based): the user may
  // have scrolled it, or a refill may have moved it.
  virtual int32_t PlaylistTopRow() = 0;
};

// What the player needs from the rest of the program.
class PlayerHooks {
 public:
  virtual ~PlayerHooks() = default;
  // The lyric windows: their mode and switch, the current view, open and hide.
  virtual LyricDisplaySettings LyricDisplay() = 0;  // songLengthMs is filled in by the player
  virtual LyricView* CurrentLyricView() = 0;
  virtual void OpenLyricWindow() = 0;
  virtual void HideLyricWindow() = 0;
  // Settings.
  virtual std::string LyricSearchFolder() = 0;
  virtual int16_t FileNameOrder() = 0;
  // The lyric space.
  virtual bool IsConnected() = 0;
  virtual void StartSongLyricFetch(const std::string& songKey, int32_t lengthMs, int16_t openCounter) = 0;
  virtual void ForgetPendingRating() = 0;
};

class Player {
 public:
  Player(MciDevice& device, PlayerView& view, PlayerHooks& hooks, LyricState& lyrics, Playlist& playlist)
      : device_(device), view_(view), hooks_(hooks), lyrics_(lyrics), playlist_(playlist) {}

  PlayerState state;
  int64_t songParentWindow = 0;  // handed to the device with every open

  bool OpenSong(std::string_view path, int64_t parentWindow, bool autoPlay);
  void CloseSong(bool keepThumb);
  void TogglePause();
  void RestartAtStartMark();
  void JumpToEndMark();
  void Seek(int32_t ms);
  void Tick();
  void EndOfSongStep();
  void StopAndForget();

  void VolumeUp();
  void VolumeDown();
  void SetVolume(int32_t volume);  // from the volume strip, kept within 0..100
  void ToggleMute();
  void SelectChannel(Channel channel);

  // Play modes; switching list or loop play on at a finished song moves on at once.
  void SetListPlay(bool on);
  void SetLoopPlay(bool on);
  // Only with a song open: on; or, when on, off with the marks reset.
  void TogglePartialPlay();
  void SetStartMark(int32_t clickBar);  // bar unit of the click, may be outside 0..240
  void SetEndMark(int32_t clickBar);
  // A seek by the mouse to a bar value (kept within the marks), with the end-mark rule.
  void SeekToBar(int32_t bar);
  // Dragging the thumb: the timer stops and a playing song pauses (it stays
  // "playing" for the end-mark rule); the thumb and time follow the bar
  // (kept within the marks), and the lyric too except in the tooltip mode;
  // on release a moved thumb seeks with the end-mark rule, an unmoved one
  // lets a playing song resume. False when no song is open.
  bool BeginThumbDrag();
  void DragThumbTo(int32_t bar);
  void EndThumbDrag();
  bool thumbDragging() const { return dragging_; }
  // Dragging the scrolling lyric list: like the thumb, the timer stops and a
  // playing song pauses. False when no song is open.
  bool BeginListDrag();
  // The release of a list drag at a position. A moved list outside the
  // partial-play range stops the song at the nearer mark, finished, and runs
  // the end-of-song step; otherwise the song seeks there and a playing or
  // finished one plays on. An unmoved list lets a playing song resume.
  // Returns where the song now stands.
  int32_t EndListDrag(int32_t positionMs, bool moved);
  // The file-name order setting changed.
  void ReorderKey();

  // Plays playlist entry i (closes the current song, keeps the thumb).
  void PlayEntry(int32_t i);
  // Next and previous entry, wrapping at the ends; nothing with an empty list.
  void PlayNext();
  void PlayPrevious();

  // The lyric of the open song (association, drop): replaces the loaded one
  // when the file holds a lyric; false when it holds none.
  bool LoadLyricFile(std::string_view path);

  Playlist& playlist() { return playlist_; }
  PlayerView& view() { return view_; }
  LyricState& lyrics() { return lyrics_; }

 private:
  uint32_t Send(const std::string& command);
  int32_t ReadNumber(const std::string& command);
  void AdvanceOpenCounter();
  void ShowLyricAt(int32_t positionMs);
  void MoveTo(int32_t bar);  // thumb, time text, bar position (no device command)
  void SendVolume();
  void SendChannel();
  void ResetState();
  void AfterMouseSeek();  // the end-mark rule after a seek by the mouse
  // Pages the playlist box from the row it shows so that the current entry shows.
  void ShowCurrentRow();

  bool dragging_ = false;
  bool dragMoved_ = false;

  MciDevice& device_;
  PlayerView& view_;
  PlayerHooks& hooks_;
  LyricState& lyrics_;
  Playlist& playlist_;
};

// "Open " + short path + " Alias AudioMCI ...": the short form of a path is ""
// for a missing file, else the path, in double quotes when it holds a blank.
std::string ShortPath(std::string_view path);

}  // namespace htonal
