/*
 * Tests device paths and derives a path's file name, base name, upper-cased extension and a song's
 * lyric path by finding the last ASCII '/' and '.'. FileBaseName and FileExtension both split
 * FileName's result at ExtensionDot; FindLyricPath combines IsAudioFile, CheckPath on the search
 * folder and FileBaseName.
 */
#include "lyrics/lyric_paths.h"

#include "platform/file_system.h"
#include "platform/gbk_text.h"

namespace htonal {

std::string CheckPath(std::string_view path, bool wantFolder) {
  std::string_view p = TrimSpaces(path);
  // '"' only: the device's open command quotes the path with it. "|", "?",
  // "*", "<" and ">" are file-name characters here.
  if (p.empty() || p[0] != '/' || ContainsAnyAscii(p, "\"")) return "";
  FileAttributes a = GetFileAttributes(p);
  if (!a.exists || a.isFolder != wantFolder) return "";
  return std::string(p);
}

std::string FileName(std::string_view path) {
  std::size_t slash = FindLastAsciiChar(path, '/');
  return std::string(slash == kNotFound ? path : path.substr(slash + 1));
}

namespace {
// Position of the dot that starts the extension in a file name, or kNotFound.
std::size_t ExtensionDot(std::string_view name) {
  std::size_t dot = FindLastAsciiChar(name, '.');
  // A dot at position 0 is not an extension dot, so ".lrc" has base ".lrc" and extension "".
  return dot == 0 ? kNotFound : dot;
}
}  // namespace

std::string FileBaseName(std::string_view path) {
  std::string name = FileName(path);
  std::size_t dot = ExtensionDot(name);
  return dot == kNotFound ? name : name.substr(0, dot);
}

std::string FileExtension(std::string_view path) {
  std::string name = FileName(path);
  std::size_t dot = ExtensionDot(name);
  return dot == kNotFound ? "" : ToUpperAscii(std::string_view(name).substr(dot + 1));
}

bool IsAudioFile(std::string_view path) {
  // Framing with dots lets only whole entries match: "a.mp3" gives ".MP3.", found; "a.mp" gives
  // ".MP." and no extension gives "..", neither found.
  std::string framed = "." + FileExtension(path) + ".";
  return std::string_view(".MID.MP3.WAV.WMA.").find(framed) != std::string_view::npos;
}

std::string FindLyricPath(std::string_view audioPath, std::string_view searchFolder) {
  if (!IsAudioFile(audioPath)) return "";
  std::string folder = CheckPath(searchFolder, true);
  if (!folder.empty()) {
    if (folder.back() != '/') folder += '/';
    return folder + FileBaseName(audioPath) + ".lrc";
  }
  // IsAudioFile passed, so the file name's extension dot is the path's last dot: "/music/a.mp3"
  // becomes "/music/a.lrc".
  std::size_t dot = FindLastAsciiChar(audioPath, '.');
  return std::string(audioPath.substr(0, dot + 1)) + "lrc";
}

}  // namespace htonal
