// Drives the real htonal-mci binary through its standard input.
#include <sys/stat.h>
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

// The worst files given to the real tool, which must answer each and go on.
TEST(MciTool, AnswersHostileFilesWithoutCrashingOrHanging) {
  test::TempDir dir;
  std::string video = (dir.path() / "clip.wma").string();
  std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=duration=2:size=64x48 -f lavfi -i "
                     "sine=duration=2 -c:v wmv2 -c:a wmav2 -f asf '" + video + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  // A MIDI header, then a track that claims 0xFFFFFFFF bytes: 34 bytes in all.
  std::string brokenMidi = dir.Write("broken.mid", std::string("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk\xFF\xFF\xFF\xFF", 22) +
                                                        std::string(12, '\0'));
  std::string fifo = (dir.path() / "pipe.mp3").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder.mp3");
  std::string song = dir.Write("song.wav", test::SineWav(1000, {440}));
  std::string in;
  for (const std::string& path : {video, brokenMidi, fifo, (dir.path() / "folder.mp3").string(),
                                  dir.Write("empty.mp3", ""), song}) {
    in += "Open \"" + path + "\" Alias AudioMCI Type MPEGVideo Parent 0 Style Child\n";
    in += "Status AudioMCI Length\nClose AudioMCI\n";
  }
  dir.Write("in.txt", in);
  // Far beyond the device's own deadlines: a hang shows as status 124.
  std::string run = "HTONAL_AUDIO_SINK=null timeout 60 " HTONAL_MCI_BINARY " <" + (dir.path() / "in.txt").string() +
                    " >" + (dir.path() / "out.txt").string() + " 2>/dev/null";
  int status = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::vector<std::string> out = Lines(dir.path() / "out.txt");
  ASSERT_EQ(out.size(), 18u);
  // The video's sound plays; the rest fail to open and leave nothing open.
  EXPECT_EQ(out[0], "0 1");
  EXPECT_TRUE(out[1].starts_with("0 20")) << out[1];
  EXPECT_EQ(out[2], "0 ");
  std::vector<std::string> failures(out.begin() + 3, out.begin() + 15);
  std::vector<std::string> expected = {"296 ", "263 ", "263 ", "296 ", "263 ", "263 ",
                                       "275 ", "263 ", "263 ", "296 ", "263 ", "263 "};
  EXPECT_EQ(failures, expected);
  EXPECT_EQ(std::vector<std::string>(out.begin() + 15, out.end()), (std::vector<std::string>{"0 2", "0 1000", "0 "}));
}

}  // namespace
}  // namespace htonal
