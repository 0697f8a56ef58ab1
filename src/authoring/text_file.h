// Writing a whole text file.
#pragma once

#include <string_view>

namespace htonal {

// Writes the text as the file's whole content, byte for byte (GBK, no
// conversion, no terminator), replacing a file of that name; with readOnly
// the file is left read-only. The text goes to a temporary file in the same
// folder that is then renamed over the old one, so a failed write (a full
// disk, a folder we may not write) leaves the old file whole. Errors are
// ignored: false tells the caller that nothing was replaced.
bool WriteTextFile(std::string_view gbkPath, std::string_view text, bool readOnly);

}  // namespace htonal
