/*
 * Start-up takes the single-instance lock before it reads the request. It then leads to one of
 * four ends: a one-line failure, a hand-over of the file to the running instance, removal of the
 * settings, or a run of the main window.
 */
#include "shell/startup.h"

#include "platform/file_system.h"
#include "playback/playlist_commands.h"

namespace htonal {
namespace {

// The exit code of a start that could not do what it was asked.
constexpr int kNotDone = 1;

// The file named as the user typed it: the on-disk (UTF-8) spelling.
std::string FileNotOpened(const std::string& gbkPath) { return "\"" + DiskPath(gbkPath) + "\" was not opened: "; }

}  // namespace

int RunStartup(const std::vector<std::string>& gbkArgs, StartupHost& host, std::ostream& errors) {
  const std::string argumentText = ArgumentText(gbkArgs);
  const InstanceStart start = host.BecomeFirstInstance();
  const StartRequest request = ParseArgumentText(argumentText);
  // With "/UNREG", a second start has no file, so it ends with 0 and removes nothing.
  const bool hasFile = !request.unregister && IsPlayableFile(request.filePath);
  if (start.role == InstanceRole::kUnavailable) {
    // Without the lock the line reads, for example: htonal: "a.mp3" was not opened: followed by
    // the problem.
    errors << "htonal: " << (hasFile ? FileNotOpened(request.filePath) : "") << start.problem << std::endl;
    return kNotDone;
  }
  if (start.role == InstanceRole::kSecond) {
    if (!hasFile || host.HandOverToFirstInstance(request.filePath)) return 0;
    errors << "htonal: " << FileNotOpened(request.filePath) << "the running hTonal did not take it" << std::endl;
    return kNotDone;
  }
  // The first instance runs even when later starts cannot reach it.
  if (!start.problem.empty()) errors << "htonal: " << start.problem << std::endl;
  AppPaths paths = host.DeterminePaths();
  if (request.unregister) {
    host.DeleteSettings();
    return 0;
  }
  return host.RunMainWindow(request, paths);
}

}  // namespace htonal
