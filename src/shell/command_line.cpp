#include "shell/command_line.h"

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
  r.filePath = RemoveAsciiChars(text, "\"");
  return r;
}

}  // namespace htonal
