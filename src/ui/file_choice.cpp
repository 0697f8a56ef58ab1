/*
 * Joins each chosen name to the folder, normalised to end in "/", and keeps at most
 * kMaxChosenFiles paths. It stops at the first name that is missing or a folder, e.g. a, missing,
 * b gives only a. The folder is returned only when a path was kept.
 */
#include "ui/file_choice.h"

#include "platform/file_system.h"

namespace htonal {

AudioChoice TakeChosenAudioFiles(std::string_view folder, const std::vector<std::string>& names) {
  AudioChoice choice;
  std::string base(folder);
  if (base.empty() || base.back() != '/') base += '/';
  for (const std::string& name : names) {
    if (choice.paths.size() == kMaxChosenFiles) break;
    std::string path = base + name;
    FileAttributes a = GetFileAttributes(path);
    if (!a.exists || a.isFolder) break;
    choice.paths.push_back(path);
  }
  if (!choice.paths.empty()) choice.folder = base;
  return choice;
}

}  // namespace htonal
