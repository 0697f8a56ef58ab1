/*
 * Checks the upload window's form and sends a lyric with a fresh counter file into the server's
 * "ulrc/" folder. ChooseUploadAudio fills the form from an audio path. PrepareUpload turns the
 * form into an UploadRequest without touching the network. UploadLyric runs on a worker through
 * OperationSteps and returns nullopt whenever a step reports cancellation. The lyric is written
 * before its ".vek" file, so this code only makes a counter once the lyric went through whole.
 */
#include "lyricspace/lyric_upload.h"

#include "authoring/editor_tags.h"
#include "lyricspace/lyric_stats.h"
#include "lyricspace/operation_steps.h"
#include "lyrics/lyric_paths.h"
#include "lyrics/lyric_reader.h"
#include "platform/codepage.h"

namespace htonal {
namespace {

// The text is cut to capacity minus one, 102399 bytes, before WriteAll.
constexpr std::size_t kUploadCapacity = 102400;

// Turns the UTF-8 message literals into the GBK text the window shows.
std::string G(std::string_view utf8) { return Utf8ToGbk(utf8); }

// The find matches "*" and "?": a typed name holding them must not be taken
// for another lyric that the pattern happens to match.
bool ExactFileExists(FtpSession& session, const std::string& fileName) {
  bool exists = false;
  // The loop stops at the first entry that is a file with exactly this name; CloseFind runs
  // whether or not one was found.
  for (auto found = session.FindFirst(fileName); found && !exists; found = session.FindNext()) {
    exists = !found->folder && found->name == fileName;
  }
  session.CloseFind();
  return exists;
}

}  // namespace

void ChooseUploadAudio(UploadForm& form, std::string_view audioPath, int16_t fileNameContFlag) {
  SongNames names = NamesFromAudioPath(audioPath, fileNameContFlag);
  form.audioPath = std::string(audioPath);
  form.artist = std::move(names.artist);
  form.title = std::move(names.title);
  form.seconds.clear();
}

std::optional<UploadRequest> PrepareUpload(const UploadForm& form, std::string_view userName) {
  if (form.artist.empty() || form.title.empty() || form.seconds.empty()) return std::nullopt;
  if (CheckPath(form.lyricPath, false).empty()) return std::nullopt;
  UploadRequest request;
  request.text = ReadLyricFile(form.lyricPath);
  if (request.text.size() > kMaxLyricFileBytes) return std::nullopt;
  request.name = MakeServerLyricName(form.artist, form.title, form.seconds, userName);
  return request;
}

std::optional<std::string> UploadLyric(const SpaceConfig& config, const UploadRequest& request,
                                       const OperationGeneration::Ticket& ticket, const ProgressReport& progress) {
  const std::string failed = G("上传失败！");
  OperationSteps steps(ticket, progress);
  if (!steps.Done(0)) return std::nullopt;
  OperationSession s = OpenOperationSession(config, steps, 16, 32);
  if (s.cancelled) return std::nullopt;
  // A session that could not open gives the failure message, not the silent nullopt of
  // cancellation.
  if (!s.session) return failed;
  s.session->ChangeFolder("ulrc/");
  const std::string lyricFile = request.name + ".lrc";
  const bool exists = ExactFileExists(*s.session, lyricFile);
  // The existence check runs before this step, so a cancellation here leaves the server untouched.
  if (!steps.Done(48)) return std::nullopt;
  if (exists) return G("您上传的歌词文件已存在！");
  // A file the server has accepted is sent whole before the ticket is
  // tested: a cancelled upload never leaves an empty or cut lyric behind.
  const bool opened = s.session->OpenWrite(lyricFile);
  const bool whole = opened && s.session->WriteAll(std::string_view(request.text).substr(0, kUploadCapacity - 1));
  s.session->CloseFile();
  if (!steps.Done(54)) return std::nullopt;
  if (!whole) return failed;
  // When OpenWrite fails, && skips WriteAll, but CloseFile below still runs.
  const bool counted = s.session->OpenWrite(request.name + ".vek") && s.session->WriteAll("0-0-0");
  s.session->CloseFile();
  if (!steps.Done(64)) return std::nullopt;
  // An empty message means the lyric is on the server but its counter file is missing.
  return counted ? G("上传成功！") : std::string();
}

}  // namespace htonal
