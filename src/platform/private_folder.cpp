#include "platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace htonal {
namespace {

constexpr int kSpareNames = 9;

bool IsOurs(const struct stat& st) { return st.st_uid == ::geteuid(); }

// Exactly what we create: a real folder of ours that only we may enter.
bool IsOwnPrivateFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && IsOurs(st) && (st.st_mode & 07777) == 0700;
}

// The folder made here, or one made earlier; "" when the name is taken by
// something that is not ours to trust.
std::string MakeOrCheck(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) {
    // The umask may have taken bits away; we made it, so we set them.
    ::chmod(path.c_str(), 0700);
  } else if (errno != EEXIST) {
    return "";
  }
  return IsOwnPrivateFolder(path) ? path : "";
}

std::string TempBase() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base == "/" ? "" : base;
}

}  // namespace

std::string UserRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return "";
  struct stat st {};
  // The session may hand us a link to the folder; what counts is the folder.
  if (::stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || !IsOurs(st)) return "";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || ::access(runtime, W_OK | X_OK) != 0) return "";
  return runtime;
}

std::string OwnTempFolder() {
  const std::string stem = TempBase() + "/htonal-" + std::to_string(::geteuid());
  for (int i = 0; i <= kSpareNames; ++i) {
    std::string folder = MakeOrCheck(i == 0 ? stem : stem + "." + std::to_string(i));
    if (!folder.empty()) return folder;
  }
  return "";
}

std::string PrivateTempFolder() {
  const std::string runtime = UserRuntimeFolder();
  std::string folder = runtime.empty() ? "" : MakeOrCheck(runtime + "/hTonal");
  return folder.empty() ? OwnTempFolder() : folder;
}

}  // namespace htonal
