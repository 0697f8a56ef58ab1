#include "shell/startup.h"

#include "playback/playlist_commands.h"

namespace htonal {

int RunStartup(const std::vector<std::string>& gbkArgs, StartupHost& host) {
  const std::string argumentText = ArgumentText(gbkArgs);
  if (!host.BecomeFirstInstance()) {
    StartRequest request = ParseArgumentText(argumentText);
    if (!request.unregister && IsPlayableFile(request.filePath)) host.HandOverToFirstInstance(request.filePath);
    return 0;
  }
  AppPaths paths = host.DeterminePaths();
  StartRequest request = ParseArgumentText(argumentText);
  if (request.unregister) {
    host.DeleteSettings();
    return 0;
  }
  return host.RunMainWindow(request, paths);
}

}  // namespace htonal
