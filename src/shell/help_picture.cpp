/*
 * Decides when the help picture is downloaded and downloads it. StartHelpPictureRefresh checks for
 * a connection, for a temporary folder and for HelpPictureDue. It then runs FetchHelpPicture on a
 * detached thread that holds its own copies of the config and the path, because the caller's
 * copies may be gone before the thread ends.
 */
#include "shell/help_picture.h"

#include <sys/stat.h>

#include <ctime>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/inet.h"

namespace htonal {
namespace {

constexpr mode_t kPictureMode = 0600;

bool PictureExists(const std::string& tempPath) {
  struct stat st {};
  // lstat does not follow a symbolic link, so a link of that name counts as present even when it
  // points nowhere.
  return ::lstat(DiskPath(HelpPicturePath(tempPath)).c_str(), &st) == 0;
}

}  // namespace

std::string HelpPicturePath(std::string_view tempPath) { return std::string(tempPath) + std::string(kHelpPictureName); }

// Days 1, 4, ..., 31 leave remainder 1; on day 3 the remainder is 0, so an existing picture is
// kept.
bool HelpPictureDue(bool pictureExists, int dayOfMonth) { return !pictureExists || dayOfMonth % 3 == 1; }

int TodayDayOfMonth() {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  return local.tm_mday;
}

bool FetchHelpPicture(const SpaceConfig& config, const std::string& tempPath) {
  std::unique_ptr<FtpSession> session = FtpSession::Open(config.Endpoint());
  if (!session) return false;
  session->ChangeFolder("info/");
  std::optional<FtpFindData> found = session->FindFirst(kHelpPictureName);
  session->CloseFind();
  // An entry of that name that is a folder is not read.
  if (!found || found->folder) return false;
  std::optional<std::string> picture = session->ReadFile(kHelpPictureName);
  if (!picture) return false;
  const std::string disk = DiskPath(HelpPicturePath(tempPath));
  // Leftover temporaries from earlier writes beside the target are removed before the replace.
  RemoveStaleTemporaries(disk);
  return ReplaceFileAtomically(disk, *picture, kPictureMode);
}

bool StartHelpPictureRefresh(const SpaceConfig& config, const std::string& tempPath, int dayOfMonth) {
  if (ConnectionKind(config) == 0 || tempPath.empty()) return false;
  if (!HelpPictureDue(PictureExists(tempPath), dayOfMonth)) return false;
  std::thread([config, tempPath] { FetchHelpPicture(config, tempPath); }).detach();
  return true;
}

}  // namespace htonal
