// The program's own folder and name, the temporary folder and the version,
// worked out once at start-up. Paths are GBK and end in "/".
#pragma once

#include <string>
#include <string_view>

namespace htonal {

inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 2;

struct AppPaths {
  std::string appPath;     // folder of the running executable, with its final "/"
  std::string appExeName;  // the executable's file name
  std::string tempPath;    // our private temporary folder with a final "/"; appPath when there is none
};

// From a module path (GBK) and the system's temporary folder ("" for none).
AppPaths MakeAppPaths(std::string_view modulePath, std::string_view systemTempFolder);
// For the running process: /proc/self/exe and a private temporary folder of
// ours (PrivateTempFolder: in the runtime folder, else a 0700 folder under
// $TMPDIR or /tmp); the program's folder when there is none.
AppPaths CurrentAppPaths();

// The program file a /proc/PID/exe link names (on-disk path). A program
// replaced while it runs (an upgrade) shows as "PATH (deleted)": the new one
// is at PATH, which is what the autostart entry must start.
std::string InstalledProgramPath(const std::string& exeLink);

// AppPath + AppExeName, with a "/" between them if AppPath lacks one.
std::string ExecutablePath(const AppPaths& paths);

// "1.2"
std::string VersionText();

}  // namespace htonal
