#include "shell/command_line.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "test_support.h"

namespace htonal {
namespace {

// The demo script passes "demo/demo.mid": the song's lyric is only found for
// an absolute path, and a hand-over must name the file wherever the first
// instance was started.
TEST(CommandLine, AFileIsMadeAbsoluteAndUnregisterIsRecognised) {
  const std::string here = ProgramPath(std::filesystem::current_path().string());
  struct Case {
    std::vector<std::string> args;
    bool unregister;
    std::string path;
  } cases[] = {
      {{"demo/demo.mid"}, false, here + "/demo/demo.mid"},
      {{"\"my", "song.mp3\""}, false, here + "/my song.mp3"},
      {{"/m/a.mp3"}, false, "/m/a.mp3"},
      {{"/unRegister"}, true, ""},
      {{"/UNREG"}, true, ""},
      {{}, false, ""},
  };
  for (const Case& c : cases) {
    StartRequest r = ParseArgumentText(ArgumentText(c.args));
    EXPECT_EQ(r.unregister, c.unregister) << ArgumentText(c.args);
    EXPECT_EQ(r.filePath, c.path) << ArgumentText(c.args);
  }
}

}  // namespace
}  // namespace htonal
