// The program's argument text: "/UNREG" or "/UNREGISTER" (any case) removes
// the settings; anything else, with its double quotes removed, is one audio
// file to play, made absolute against the current folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace htonal {

struct StartRequest {
  bool unregister = false;
  std::string filePath;  // GBK, "" when none
};

// The argument text: the arguments after the program name joined by blanks.
std::string ArgumentText(const std::vector<std::string>& args);
StartRequest ParseArgumentText(std::string_view text);

}  // namespace htonal
