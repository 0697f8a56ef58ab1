/*
 * Plays songs from a terminal. The player calls back into this class with the button text, time,
 * song name, volume and lyric frames. The class keeps them in fields, and Draw paints those fields
 * as a status row and a lyric row. Run opens the files, then loops on poll with a 100 ms tick:
 * bytes from the input descriptor become keys for HandleKey, and when no input arrives the player
 * ticks and the rows are redrawn. Without a terminal, notes and new lyric lines are written as
 * plain output lines instead.
 */
#include "app/terminal_player.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ostream>

#include "app/karaoke_line.h"
#include "lyrics/lyric_offset.h"
#include "platform/codepage.h"
#include "playback/playlist_commands.h"

namespace htonal {
namespace {

constexpr auto kTick = std::chrono::milliseconds(100);
// Left and right arrows seek by this step, 5000 ms.
constexpr int32_t kSeekStepMs = 5000;

}  // namespace

// The player gets *this for both of its callback interfaces, along with the lyrics_ and playlist_
// members.
TerminalPlayer::TerminalPlayer(MciDevice& device, std::ostream& out, bool terminal)
    : out_(out), terminal_(terminal), player_(device, *this, *this, lyrics_, playlist_) {}

void TerminalPlayer::SetPlayButtonText(std::string_view text) { button_ = text; }
void TerminalPlayer::SetTimeText(std::string_view text) { timeText_ = text; }

void TerminalPlayer::SetSongName(std::string_view name) {
  songName_ = GbkToUtf8(name);
  if (!name.empty()) Note("song: " + songName_);
}

void TerminalPlayer::ShowVolume(int32_t volume) { Note("volume " + std::to_string(volume)); }
void TerminalPlayer::ShowMute(bool muted) { Note(muted ? "muted" : "sound on"); }

void TerminalPlayer::HideLyricWindow() {
  // Clearing the row and the fill empties the lyric row on the next Draw.
  row_ = DesktopRow{};
  fillPx_ = 0;
}

void TerminalPlayer::ShowLyricFrame(const LyricFrame& frame) {
  // On a line change in a terminal, the previous line is printed once more on its own row so that
  // it stays above. drawn_ is cleared so the next Draw does not move the cursor up over that line.
  if (frame.lineChanged && frame.fillRow >= 0) {
    if (terminal_ && row_.line > 1) {
      out_ << "\r\x1b[2K" << KaraokeLine(row_, 0, true) << "\n";  // the finished line stays above
      drawn_ = false;
    }
    row_ = frame.rows[frame.fillRow];
    // Off a terminal, each new non-empty lyric line is written as one output line.
    if (!terminal_ && !row_.text.empty()) out_ << "lyric: " << GbkToUtf8(row_.text) << "\n" << std::flush;
  }
  fillPx_ = frame.fillPx;
}

void TerminalPlayer::Note(const std::string& utf8) {
  if (terminal_) {
    // In a terminal, the note is shown on the status row until the next note replaces it.
    message_ = utf8;
  } else {
    out_ << utf8 << "\n" << std::flush;
  }
}

void TerminalPlayer::Draw() {
  if (!terminal_) return;
  // Two rows: the status, then the lyric line.
  if (drawn_) out_ << "\x1b[1A";
  char offset[48];
  // Seconds with a sign and two decimals: an offsetMs of 1500 shows "offset +1.50s".
  std::snprintf(offset, sizeof offset, "offset %+.2fs", lyrics_.document.offsetMs / 1000.0);
  out_ << "\r\x1b[2K" << (button_ == kPlayButtonPlaying ? "> " : "||") << ' ' << songName_ << "  " << timeText_
       << "  vol " << player_.state.volume << (player_.state.muted ? " (muted)" : "") << "  "
       << (lyrics_.document.loaded ? offset : "no lyric") << (message_.empty() ? "" : "  " + message_) << "\n"
       << "\r\x1b[2K" << (row_.line > 1 ? KaraokeLine(row_, fillPx_, false) : "") << std::flush;
  drawn_ = true;
}

void TerminalPlayer::ShiftOffset(int32_t deltaMs) {
  if (!lyrics_.document.loaded) return;
  ShiftLyricOffset(lyrics_.document, deltaMs);
  Note(GbkToUtf8(OffsetMenuText(lyrics_.document.offsetMs)));
}

void TerminalPlayer::SeekBy(int32_t deltaMs) {
  if (!player_.state.open) return;
  // Converts the bar position to milliseconds, adds the step and clamps at 0, so from 3000 ms a
  // back-step seeks to 0.
  int32_t now = TimeFromBar(player_.state.barPosition, player_.state.lengthMs);
  player_.SeekToBar(BarFromTime(std::max(0, now + deltaMs), player_.state.lengthMs));
}

bool TerminalPlayer::HandleKey(std::string_view key) {
  // A lone ESC ends the run; an arrow key arrives as a longer ESC [ sequence and so is a different
  // key.
  if (key == "q" || key == "\x1b") return false;
  if (key == " ") player_.TogglePause();
  if (key == "n") player_.PlayNext();
  if (key == "b") player_.PlayPrevious();
  if (key == "\x1b[C") SeekBy(kSeekStepMs);
  if (key == "\x1b[D") SeekBy(-kSeekStepMs);
  if (key == "\x1b[A") player_.VolumeUp();
  if (key == "\x1b[B") player_.VolumeDown();
  if (key == "m") player_.ToggleMute();
  // Ctrl+Left and Ctrl+Right move the offset by 200 ms, and the brackets by 500 ms.
  if (key == "\x1b[1;5D") ShiftOffset(-200);
  if (key == "\x1b[1;5C") ShiftOffset(200);
  if (key == "[") ShiftOffset(-500);
  if (key == "]") ShiftOffset(500);
  if (key == "0" && lyrics_.document.loaded) {
    ResetLyricOffset(lyrics_.document);
    Note(GbkToUtf8(OffsetMenuText(0)));
  }
  return true;
}

int TerminalPlayer::Run(const std::vector<std::string>& files, int inputFd) {
  std::vector<std::string> playable;
  for (const std::string& f : files) {
    if (IsPlayableFile(f)) {
      playable.push_back(f);
    } else {
      Note("skipped (not a playable file): " + GbkToUtf8(f));
    }
  }
  // With no playable file the run ends with 1 before anything is opened.
  if (playable.empty()) return 1;
  OpenChosenFiles(player_, playable);
  player_.state.mode.listPlay = true;  // a single file ends the list too
  bool inputOpen = inputFd >= 0;
  std::string pending;
  auto next = std::chrono::steady_clock::now() + kTick;
  for (;;) {
    // A song that failed to open is passed over.
    if (!player_.state.open && playlist_.currentIndex < playlist_.Count()) {
      player_.PlayEntry(playlist_.currentIndex + 1);
      continue;
    }
    // The loop ends once nothing is open or the last song has finished.
    if (!player_.state.open || player_.state.playState == kStateFinished) break;
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
    // poll ignores a negative descriptor, so after end of input the call only sleeps until the
    // next tick.
    pollfd p{inputOpen ? inputFd : -1, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(wait.count(), 0))) > 0 && inputOpen) {
      char buf[64];
      ssize_t n = ::read(inputFd, buf, sizeof buf);
      // A read of 0 or an error closes the input; keys already pending are still handled below.
      if (n <= 0) {
        inputOpen = false;
      } else {
        pending.append(buf, static_cast<std::size_t>(n));
      }
      // Keys: one byte, or an escape sequence ESC [ ... final letter.
      while (!pending.empty()) {
        std::size_t len = 1;
        // len grows until the byte before it is a letter. For "\x1b[1;5C" it stops at 6; with no
        // letter yet, the partial sequence waits for more bytes.
        if (pending[0] == '\x1b' && pending.size() > 1 && pending[1] == '[') {
          len = 2;
          while (len < pending.size() && !std::isalpha(static_cast<unsigned char>(pending[len - 1]))) ++len;
          if (!std::isalpha(static_cast<unsigned char>(pending[len - 1]))) break;  // incomplete
        }
        std::string key = pending.substr(0, len);
        pending.erase(0, len);
        // Enter keys are dropped.
        if (key == "\n" || key == "\r") continue;
        if (!HandleKey(key)) {
          player_.CloseSong(false);
          if (terminal_) out_ << "\n";
          return 0;
        }
      }
      // Input does not advance the deadline, so the next poll waits only the time left until the
      // tick.
      continue;
    }
    // The deadline moves by a fixed step, so ticks keep a 100 ms cadence even when input has cut a
    // wait short.
    next += kTick;
    player_.Tick();
    Draw();
  }
  // Moves off the lyric row before the song is closed.
  if (terminal_) out_ << "\n";
  player_.CloseSong(false);
  return 0;
}

}  // namespace htonal
