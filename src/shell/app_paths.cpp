/*
 * Works out where the running program lives and which temporary folder it uses. MakeAppPaths
 * splits a module path on its own. CurrentAppPaths gives it the target of /proc/self/exe,
 * corrected by InstalledProgramPath, and a private temporary folder, both turned from disk paths
 * into program paths.
 */
#include "shell/app_paths.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/file_system.h"
#include "platform/gbk_text.h"
#include "platform/private_folder.h"

namespace htonal {

AppPaths MakeAppPaths(std::string_view modulePath, std::string_view systemTempFolder) {
  AppPaths p;
  std::size_t slash = FindLastAsciiChar(modulePath, '/');
  // A bare name leaves appPath empty: "hTonal" gives appPath "" and appExeName "hTonal".
  if (slash == kNotFound) {
    p.appExeName = std::string(modulePath);
  } else {
    p.appPath = std::string(modulePath.substr(0, slash + 1));
    p.appExeName = std::string(modulePath.substr(slash + 1));
  }
  // Without a temporary folder the program's own folder is used. The final "/" is only added to a
  // non-empty path, so an empty appPath stays empty.
  p.tempPath = systemTempFolder.empty() ? p.appPath : std::string(systemTempFolder);
  if (!p.tempPath.empty() && p.tempPath.back() != '/') p.tempPath += '/';
  return p;
}

AppPaths CurrentAppPaths() {
  std::error_code ec;
  // On failure ec is set and exe is empty rather than an exception being thrown, so the program's
  // own paths come out empty.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Files another user could plant in a shared folder (the help picture) are
  // read from here, so only a folder of ours will do.
  const std::string temp = PrivateTempFolder();
  return MakeAppPaths(ProgramPath(InstalledProgramPath(exe.string())), ProgramPath(temp));
}

std::string InstalledProgramPath(const std::string& exeLink) {
  constexpr std::string_view kDeleted = " (deleted)";
  std::error_code ec;
  // A link that ends in " (deleted)" but names a file that exists is kept as it is, and so is any
  // other link. "/opt/x (deleted)" with no such file becomes "/opt/x".
  if (!exeLink.ends_with(kDeleted) || std::filesystem::exists(exeLink, ec)) return exeLink;
  return exeLink.substr(0, exeLink.size() - kDeleted.size());
}

std::string ExecutablePath(const AppPaths& paths) {
  if (paths.appPath.empty() || paths.appPath.back() == '/') return paths.appPath + paths.appExeName;
  return paths.appPath + "/" + paths.appExeName;
}

std::string VersionText() { return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor); }

}  // namespace htonal
