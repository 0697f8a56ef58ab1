/*
 * Builds the pieces of a lyric save from the edited GBK text and the three fields: the file name,
 * the file text under a header rewritten from the fields, the folder prompt and the joined path.
 * SavedLyricText reads each CR LF line through ReadableLine and UpToFirstBracket, then sorts it
 * into header or kept text. The functions keep no shared state.
 */
#include "authoring/lyric_save.h"

#include <vector>

#include "authoring/editor_tags.h"
#include "platform/codepage.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

// A line as the edit control hands it over: at most 32765 characters.
std::string_view ReadableLine(std::string_view line) {
  // chars counts characters and i counts bytes; CharSize steps over one or two bytes, so a
  // double-byte character is never split at the limit.
  std::size_t chars = 0, i = 0;
  while (i < line.size() && chars < kMaxEditorLineChars) {
    i += CharSize(line, i);
    ++chars;
  }
  return line.substr(0, i);
}

// The line up to and including its first "]", or "" when it has none.
std::string_view UpToFirstBracket(std::string_view line) {
  std::size_t close = FindAsciiChar(line, ']');
  // "[al:x] y" gives "[al:x]", so text after the bracket is dropped from a kept header.
  return close == kNotFound ? std::string_view() : line.substr(0, close + 1);
}

bool IsFieldHeader(std::string_view line) {
  return line.starts_with("[ar:") || line.starts_with("[ti:") || line.starts_with("[by:");
}

}  // namespace

std::string FileNamePart(std::string_view field) { return ReplaceAll(TrimSpaces(field), "/", "_"); }

std::string SavedLyricFileName(const EditorFields& fields) {
  return FileNamePart(fields.artist) + " - " + FileNamePart(fields.title) + ".lrc";
}

std::string SavedLyricText(std::string_view lyricText, const EditorFields& fields) {
  std::string album = "[al:]", offset = "[offset:0]";
  std::vector<std::string_view> kept;
  for (std::string_view raw : SplitCrLfLines(lyricText)) {
    std::string_view line = TrimSpaces(ReadableLine(raw));
    std::string_view upToBracket = UpToFirstBracket(line);
    // The line is trimmed first, so a header with leading blanks is matched too.
    if (IsFieldHeader(line)) continue;
    // An [al: or [offset: line without "]" falls through and stays as lyric text; a later matching
    // line overwrites an earlier one, so the last wins.
    if (line.starts_with("[al:") && !upToBracket.empty()) {
      album = upToBracket;
    } else if (line.starts_with("[offset:") && !upToBracket.empty()) {
      offset = upToBracket;
    } else {
      kept.push_back(line);
    }
  }
  std::string out = "[ti:" + std::string(TrimSpaces(fields.title)) + "]\r\n";
  out += "[ar:" + std::string(TrimSpaces(fields.artist)) + "]\r\n";
  out += album + "\r\n";
  out += "[by:" + std::string(TrimSpaces(fields.editor)) + "]\r\n";
  // Each kept line is preceded by CR LF, so the text never ends with a line break.
  out += offset;
  for (std::string_view line : kept) {
    out += "\r\n";
    out += line;
  }
  return out;
}

std::string SaveFolderPrompt(std::string_view fileName) {
  return Utf8ToGbk("选择歌词文件 ") + "\"" + ReplaceAll(fileName, "&", "&&") + "\"" + Utf8ToGbk(" 保存路径...");
}

std::string JoinFolder(std::string_view folder, std::string_view fileName) {
  std::string path(folder);
  // A folder already ending in "/" gets no second one: "d/" and "a.lrc" give "d/a.lrc".
  if (!path.ends_with('/')) path += '/';
  return path + std::string(fileName);
}

}  // namespace htonal
