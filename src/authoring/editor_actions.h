// What the lyric editor's buttons do to the shared player and lyric: play
// the chosen song from the start or from the current line with the edited
// lyric, apply the edited lyric to the playing song, read the play position.
// No toolkit in here; the editor window hands over its texts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app_context.h"

namespace htonal {

// The main window's indicators that the editor's actions change.
struct EditorHost {
  std::function<void(bool loop)> showLoopColour;
  std::function<void()> showLyricIcon;  // the lyric switch back in its "CTL_LYRIC" state
};

// The chosen audio file names an existing file (the play buttons' precondition).
bool IsExistingAudioChoice(std::string_view audioPath);

// The set-tag and shift buttons' precondition: the chosen file is the open
// song, it plays, and there is lyric text.
bool CanTagWhilePlaying(const AppContext& app, std::string_view audioPath, std::string_view lyricText);

// The play position as the player's position poll reads it.
int32_t ReadPlayPosition(AppContext& app);

// "从开头播放" (no current line) and "从当前行播放" (the caret line's text):
// the chosen song opened afresh at the front of the list, list, loop and
// partial play off, played from the start or one second before the line's
// tag, with the edited lyric.
void PlayFromEditor(AppContext& app, const EditorHost& host, std::string_view audioPath,
                    std::string_view lyricText, std::optional<std::string_view> currentLine);

// "应用歌词": the edited lyric replaces the loaded one while a song is open.
void ApplyEditorLyric(AppContext& app, const EditorHost& host, std::string_view lyricText);

}  // namespace htonal
