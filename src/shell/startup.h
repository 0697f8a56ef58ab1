// The program's start: only one instance runs, a second start hands its file
// to the first and ends, "/UNREG" removes the settings and ends, otherwise the
// main window runs until it closes.
#pragma once

#include <string>
#include <vector>

#include "shell/app_paths.h"
#include "shell/command_line.h"

namespace htonal {

// What start-up needs from the platform and the windows.
class StartupHost {
 public:
  virtual ~StartupHost() = default;
  // The single-instance lock; false when another instance holds it.
  virtual bool BecomeFirstInstance() = 0;
  // Second instance: hands the path (an existing audio file) to the first.
  virtual void HandOverToFirstInstance(const std::string& gbkPath) = 0;
  virtual AppPaths DeterminePaths() = 0;
  virtual void DeleteSettings() = 0;
  // Runs the main window until it closes; its exit code. The request's file
  // (if any) is played by the window's initialisation.
  virtual int RunMainWindow(const StartRequest& request, const AppPaths& paths) = 0;
};

// Start-up in its fixed order; returns the process's exit code. A second
// instance never loads or saves settings.
int RunStartup(const std::vector<std::string>& gbkArgs, StartupHost& host);

}  // namespace htonal
