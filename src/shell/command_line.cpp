#include "shell/command_line.h"

#include "platform/file_system.h"
#include "platform/gbk_text.h"

namespace htonal {

std::string ArgumentText(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) {
    if (!text.empty()) text += ' ';
    text += a;
  }
  return text;
}

StartRequest ParseArgumentText(std::string_view text) {
  StartRequest r;
  std::string upper = ToUpperAscii(text);
  if (upper == "/UNREG" || upper == "/UNREGISTER") {
    r.unregister = true;
    return r;
  }
  // Made absolute here, before anything else sees it: the playlist, the
  // history and a hand-over to the first instance all carry the full path.
  r.filePath = AbsolutePath(RemoveAsciiChars(text, "\""));
  return r;
}

}  // namespace htonal
