// The lyric editor's save: the file name, the file text with its header
// lines, and the folder prompt. Texts are GBK, lines CR LF separated.
#pragma once

#include <string>
#include <string_view>

namespace htonal {

struct EditorFields {
  std::string artist;
  std::string title;
  std::string editor;
};

// A field trimmed of blanks, with every "/" made "_" so that a name such as
// "AC/DC" names a file and not a folder.
std::string FileNamePart(std::string_view field);
// Artist + " - " + title + ".lrc", both as file-name parts; artist first
// whatever the file-name order setting says.
std::string SavedLyricFileName(const EditorFields& fields);

// The file text: [ti:], [ar:], [al:], [by:] and [offset:] lines first, then
// the lyric's other lines trimmed of blanks. Header lines of the text give way
// to the fields; its last [al:...] and [offset:...] lines are kept.
std::string SavedLyricText(std::string_view lyricText, const EditorFields& fields);

// "选择歌词文件 "<file name>" 保存路径..." with every "&" doubled, so the
// dialog shows it rather than taking it for an access key.
std::string SaveFolderPrompt(std::string_view fileName);

// The folder and the file name joined by one "/".
std::string JoinFolder(std::string_view folder, std::string_view fileName);

}  // namespace htonal
