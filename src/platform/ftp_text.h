// The parts of the FTP layer that need no server: the URL text of a folder
// and a name, the lines of an MLSD or LIST listing, and the "*"/"?" match.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inet.h"

namespace htonal::ftp {

// Every byte but the URL's unreserved ones (letters, digits, "-._~") as %XX;
// with keepSlash the "/" separators stay. curl sends the bytes unescaped.
std::string EscapeUrlBytes(std::string_view bytes, bool keepSlash);
// The URL path of a folder kept as "" (the login folder), "user/" (below it)
// or "/user/" (from the server root, whose leading "/" becomes %2F).
std::string FolderUrlPath(std::string_view folder);
// The folder reached from `current` by one change-directory request, ending
// in "/"; nullopt for "".
std::optional<std::string> JoinFolder(std::string_view current, std::string_view change);

// True when the bytes can name a file of the current folder: not empty, no
// "/", no control byte.
bool IsPlainName(std::string_view name);

// One entry of a listing; nullopt for lines that name no entry ("total",
// ".", "..", the folder itself, unreadable lines).
std::optional<FtpFindData> ParseMlsdLine(std::string_view line);
std::optional<FtpFindData> ParseListLine(std::string_view line);  // Unix "ls -l" or DOS form
std::vector<FtpFindData> ParseListing(std::string_view text, bool mlsd);

// "*" matches any run of bytes, "?" exactly one byte, any other byte itself.
// GBK's second bytes (0x40..0xFE) are never "*" or "?", so bytes are enough.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace htonal::ftp
