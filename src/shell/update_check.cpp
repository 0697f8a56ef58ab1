#include "shell/update_check.h"

#include <sys/stat.h>

#include <optional>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/gbk_text.h"
#include "platform/inet.h"
#include "shell/app_paths.h"

namespace htonal {
namespace {

// Readable by all, executable by none: the new version is only placed.
constexpr mode_t kProgramFileMode = 0644;

// The decimal number at the start of a text as digits: the whole part
// without leading zeros, the fraction without trailing zeros.
struct LeadingDecimal {
  std::string whole;
  std::string fraction;
};

std::string_view LeadingDigits(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
  return s.substr(0, n);
}

LeadingDecimal ReadLeadingDecimal(std::string_view s) {
  LeadingDecimal d;
  std::string_view whole = LeadingDigits(s);
  d.whole = std::string(whole.substr(std::min(whole.find_first_not_of('0'), whole.size())));
  s.remove_prefix(whole.size());
  if (!s.empty() && s.front() == '.') {
    std::string_view fraction = LeadingDigits(s.substr(1));
    d.fraction = std::string(fraction.substr(0, fraction.find_last_not_of('0') + 1));
  }
  return d;
}

// <0, 0, >0 as a is less than, equal to or greater than b.
int CompareDecimals(const LeadingDecimal& a, const LeadingDecimal& b) {
  if (a.whole.size() != b.whole.size()) return a.whole.size() < b.whole.size() ? -1 : 1;
  if (int c = a.whole.compare(b.whole); c != 0) return c;
  // Fractions compare digit by digit; a missing digit counts as 0.
  return a.fraction.compare(b.fraction);
}

// The name without its last extension.
std::string_view FileTitle(std::string_view name) {
  std::size_t dot = FindLastAsciiChar(name, '.');
  return dot == kNotFound ? name : name.substr(0, dot);
}

bool LocalFileExists(const std::string& diskPath) {
  struct stat st {};
  return ::lstat(diskPath.c_str(), &st) == 0;
}

// The check itself: the local GBK path written, or "".
std::string CheckForUpdate(const SpaceConfig& config, const std::string& appPath) {
  if (ConnectionKind(config) == 0) return "";
  std::unique_ptr<FtpSession> session = FtpSession::Open(config.Endpoint());
  if (!session) return "";
  session->ChangeFolder("info/");
  std::optional<FtpFindData> marker = session->FindFirst("*.udt");
  if (!marker) return "";
  const std::string version = CleanVersion(FileTitle(marker->name));
  if (!IsNewerVersion(version)) return "";
  const std::string local = UpdateLocalPath(appPath, version);
  const std::string disk = DiskPath(local);
  if (LocalFileExists(disk)) return "";
  std::optional<std::string> program = session->ReadFile(UpdateServerName(version));
  session->CloseFind();
  if (!program) return "";
  // Written beside and renamed once whole: a cut transfer or a crash leaves
  // no file under the version's name to block the next check.
  RemoveStaleTemporaries(disk);
  return ReplaceFileAtomically(disk, *program, kProgramFileMode) ? local : "";
}

}  // namespace

std::string CleanVersion(std::string_view markerTitle) {
  std::size_t n = 0;
  while (n < markerTitle.size() && ((markerTitle[n] >= '0' && markerTitle[n] <= '9') || markerTitle[n] == '.')) ++n;
  return std::string(markerTitle.substr(0, n));
}

bool IsNewerVersion(std::string_view version) {
  return CompareDecimals(ReadLeadingDecimal(version), ReadLeadingDecimal(VersionText())) > 0;
}

std::string UpdateServerName(std::string_view version) { return "hTonal" + std::string(version) + ".exe"; }

std::string UpdateLocalPath(std::string_view appPath, std::string_view version) {
  std::string path(appPath);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + Utf8ToGbk("Veka音乐") + std::string(version) + ".exe";
}

bool UpdateChecker::TakeBusy(const std::string& appPath) {
  if (appPath.empty()) return false;
  bool idle = false;
  return busy_->compare_exchange_strong(idle, true);
}

std::string UpdateChecker::RunNow(const SpaceConfig& config, const std::string& appPath) {
  if (!TakeBusy(appPath)) return "";
  std::string written = CheckForUpdate(config, appPath);
  busy_->store(false);
  return written;
}

bool UpdateChecker::Start(const SpaceConfig& config, const std::string& appPath) {
  if (!TakeBusy(appPath)) return false;
  std::thread([busy = busy_, config, appPath] {
    CheckForUpdate(config, appPath);
    busy->store(false);
  }).detach();
  return true;
}

}  // namespace htonal
