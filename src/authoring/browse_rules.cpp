/*
 * Derives the browse window's path label and its button rules from plain string rules. The first
 * label exists only when the lyric path names an existing file rather than a folder. Both buttons
 * act only when FileExtension gives "LRC". A chosen folder replaces everything before the label's
 * last "/".
 */
#include "authoring/browse_rules.h"

#include "lyrics/lyric_paths.h"
#include "lyrics/lyric_reader.h"
#include "platform/file_system.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

// Start of the name part: one past the last "/", or 0 without one, so "a/b/x.lrc" gives 4.
std::size_t NameStart(std::string_view label) {
  std::size_t slash = FindLastAsciiChar(label, '/');
  return slash == kNotFound ? 0 : slash + 1;
}

}  // namespace

std::string InitialBrowseLabel(std::string_view lyricPath) {
  if (lyricPath.empty()) return "";
  FileAttributes a = GetFileAttributes(lyricPath);
  return a.exists && !a.isFolder ? FileName(lyricPath) : "";
}

bool CanChooseBrowseFolder(std::string_view label) { return FileExtension(label) == "LRC"; }

std::string BrowseLabelFolder(std::string_view label) { return std::string(label.substr(0, NameStart(label))); }

std::string BrowseLabelInFolder(std::string_view label, std::string_view folder) {
  std::string out(folder);
  if (!out.empty() && !out.ends_with('/')) out += '/';
  return out + std::string(label.substr(NameStart(label)));
}

bool CanSaveBrowseLabel(std::string_view label) {
  return FindAsciiChar(label, '/') != kNotFound && FileExtension(label) == "LRC";
}

std::string BrowseSavedText(std::string_view text) {
  return std::string(text.substr(0, CharBoundaryPrefix(text, kMaxLyricFileBytes)));
}

}  // namespace htonal
