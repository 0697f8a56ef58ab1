// What the open-audio dialog hands back, and the folder it starts in next.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace htonal {

inline constexpr std::size_t kMaxChosenFiles = 20;

struct AudioChoice {
  std::vector<std::string> paths;  // GBK, in dialog order
  std::string folder;              // the new AudioFileInitPath, with a final "/"; "" when nothing was taken
};

// The names chosen in one folder: at most 20, stopping at the first that is
// not an existing file.
AudioChoice TakeChosenAudioFiles(std::string_view folder, const std::vector<std::string>& names);

}  // namespace htonal
