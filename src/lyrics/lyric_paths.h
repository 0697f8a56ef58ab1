// Path tests and the lookup of a song's lyric file. Paths are GBK, "/" is the
// folder separator.
#pragma once

#include <string>
#include <string_view>

namespace htonal {

// The trimmed path if it is absolute (begins with "/"), holds no double quote
// (the one character the device's open command cannot carry) and names an
// existing folder (wantFolder) or an existing non-folder; otherwise "".
std::string CheckPath(std::string_view path, bool wantFolder);

// True when the extension, without regard to case, is MID, MP3, WAV or WMA.
bool IsAudioFile(std::string_view path);
// The file name without folder and without its last extension; a name that
// begins with its only dot keeps it.
std::string FileBaseName(std::string_view path);
// The upper-cased extension of the file name, "" without one.
std::string FileExtension(std::string_view path);
// The last path component.
std::string FileName(std::string_view path);

// The candidate lyric file of a song: in the search folder when that folder
// exists, else beside the song with the extension "lrc". "" for a non-audio
// path. It does not check that the lyric file exists.
std::string FindLyricPath(std::string_view audioPath, std::string_view searchFolder);

}  // namespace htonal
