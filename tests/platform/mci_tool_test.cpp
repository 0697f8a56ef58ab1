// Drives the real htonal-mci binary through its standard input.
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace htonal {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  return lines;
}

TEST(MciTool, AnswersEachLineWithCodeAndReply) {
  test::TempDir dir;
  std::string song = (dir.path() / "歌曲 1.wav").string();
  std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=2 '" + song + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  dir.Write("in.txt",
            "Open \"" + song + "\" Alias AudioMCI Type MPEGVideo Parent 0 Style Child\r\n"
            "Set AudioMCI Time Format MS\r\n"
            "Status AudioMCI Length\n"
            "Play AudioMCI\n"
            "Wait 300\n"
            "Status AudioMCI Position\n"
            "Status AudioMCI Mode\n"
            "Wait soon\n"
            "Rewind AudioMCI\n"
            "Close AudioMCI\n"
            "Status AudioMCI Length\n");
  std::string run = "HTONAL_AUDIO_SINK=null " HTONAL_MCI_BINARY " <" + (dir.path() / "in.txt").string() + " >" +
                    (dir.path() / "out.txt").string();
  int status = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::vector<std::string> out = Lines(dir.path() / "out.txt");
  ASSERT_EQ(out.size(), 11u);
  std::vector<std::string> fixed = {"0 1", "0 ", "0 2000", "0 ", "0 "};
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 5), fixed);
  ASSERT_TRUE(out[5].starts_with("0 ")) << out[5];
  int position = std::stoi(out[5].substr(2));
  EXPECT_GE(position, 150);
  EXPECT_LE(position, 1000);
  std::vector<std::string> rest = {"0 playing", "270 ", "261 ", "0 ", "263 "};
  EXPECT_EQ(std::vector<std::string>(out.begin() + 6, out.end()), rest);
}

}  // namespace
}  // namespace htonal
