// The program's start: only one instance runs, a second start hands its file
// to the first and ends, "/UNREG" removes the settings and ends, otherwise the
// main window runs until it closes.
#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "shell/app_paths.h"
#include "shell/command_line.h"

namespace htonal {

enum class InstanceRole {
  kFirst,
  kSecond,       // another instance runs
  kUnavailable,  // no single-instance lock could be had
};

struct InstanceStart {
  InstanceRole role = InstanceRole::kFirst;
  std::string problem;  // UTF-8, one line; "" when all went well
};

// What start-up needs from the platform and the windows.
class StartupHost {
 public:
  virtual ~StartupHost() = default;
  // Takes the single-instance lock and, when first, starts receiving
  // hand-overs at once (they wait until the window takes them).
  virtual InstanceStart BecomeFirstInstance() = 0;
  // Second instance: hands the path (an existing audio file) to the first;
  // true once the first one has taken it.
  virtual bool HandOverToFirstInstance(const std::string& gbkPath) = 0;
  virtual AppPaths DeterminePaths() = 0;
  virtual void DeleteSettings() = 0;
  // Runs the main window until it closes; its exit code. The request's file
  // (if any) is played by the window's initialisation.
  virtual int RunMainWindow(const StartRequest& request, const AppPaths& paths) = 0;
};

// Start-up in its fixed order; returns the process's exit code. A second
// instance never loads or saves settings. A start that cannot do what it was
// asked says so in one line on `errors` and ends with a non-zero code; a
// second start without a file to hand over ends quietly.
int RunStartup(const std::vector<std::string>& gbkArgs, StartupHost& host, std::ostream& errors = std::cerr);

}  // namespace htonal
