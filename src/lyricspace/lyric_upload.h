// Offering a lyric to the space: the upload window's form, its checks and
// the worker that writes the lyric and its counter file into "ulrc/". No
// toolkit: the window runs UploadLyric on a worker thread and shows the
// message it returns as a balloon at "上传".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lyricspace/operation.h"
#include "lyricspace/space_config.h"

namespace htonal {

// The upload window's edits and path fields as they stand (GBK, untrimmed).
struct UploadForm {
  std::string artist, title, seconds;
  std::string audioPath, lyricPath;
};
// "选择音频文件" chose a file: its path, artist and title from its name
// (NamesFromAudioPath with the file-name order setting), seconds emptied.
void ChooseUploadAudio(UploadForm& form, std::string_view audioPath, int16_t fileNameContFlag);

// What the upload sends: the server name (ServerLyricName with the user's
// name) and the lyric text as ReadLyricFile gives it.
struct UploadRequest {
  std::string name;  // without extension
  std::string text;
};
// "上传"'s checks: nullopt (nothing happens, no message) when an edit is
// empty, the lyric path names no existing file or the lyric is longer than
// 32768 bytes. Reads the lyric file; no network.
std::optional<UploadRequest> PrepareUpload(const UploadForm& form, std::string_view userName);

// The worker: one session, "ulrc/"; unless name + ".lrc" is there already,
// writes it (capacity 102400) and name + ".vek" = "0-0-0". Widths 0, 16, 32,
// 48, 54, 64. The message (GBK) is "上传成功！", "上传失败！",
// "您上传的歌词文件已存在！" or "" (the counter file could not be made).
// A lyric whose bytes did not all arrive is "上传失败！", never a success.
// nullopt when cancelled after a step: nothing may be shown.
std::optional<std::string> UploadLyric(const SpaceConfig& config, const UploadRequest& request,
                                       const OperationGeneration::Ticket& ticket, const ProgressReport& progress);

}  // namespace htonal
