// The update check: the newest version named by the marker in the lyric
// space's "info/" folder ("1.3.udt"), and, when it is newer than the running
// program, its program file fetched into the program's folder as
// "Veka音乐" + version + ".exe". The file is only placed there: it is never
// started, never made executable, and nothing is reported.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "lyricspace/space_config.h"

namespace htonal {

// The version a marker's file title stands for: its leading digits and ".",
// nothing after the first other byte. A listed name is the server's data, so
// only this part of it may ever name a local file.
std::string CleanVersion(std::string_view markerTitle);

// True when the decimal number at the start of `version` (value(): "1.10"
// is 1.1) is greater than the running program's version 1.2. Compared on the
// digits, so no binary fraction decides.
bool IsNewerVersion(std::string_view version);

// The server's program file of a version: "hTonal" + version + ".exe".
std::string UpdateServerName(std::string_view version);
// The local file of a version (GBK): appPath, a "/" unless it ends in one,
// then "Veka音乐" + version + ".exe".
std::string UpdateLocalPath(std::string_view appPath, std::string_view version);

// The busy flag: set while a check runs, so that a second start while one
// runs does nothing. Shared with the running worker, which may outlive its
// owner.
class UpdateChecker {
 public:
  bool Busy() const { return busy_->load(); }

  // The whole check on the calling thread: the local GBK path written, ""
  // when nothing was (no folder, busy, no connection, no marker, not newer,
  // the file is there already, a failed transfer).
  std::string RunNow(const SpaceConfig& config, const std::string& appPath);
  // The check on a worker thread of its own, which touches no window. False
  // when nothing was started (no folder, or a check runs).
  bool Start(const SpaceConfig& config, const std::string& appPath);

 private:
  bool TakeBusy(const std::string& appPath);
  std::shared_ptr<std::atomic<bool>> busy_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace htonal
