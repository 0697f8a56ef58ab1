/*
 * Runs TerminalPlayer over a two-song list against a recording device, with keystrokes fed through
 * a pipe, then checks the device commands and the printed text. Each list entry looks for a lyric
 * beside it, which is why a.lrc is written next to a.wav.
 */
#include "app/terminal_player.h"

#include <sstream>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "playback/player_fakes.h"
#include "test_support.h"

namespace htonal {
namespace {

using Commands = std::vector<std::string>;

class TerminalPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = ProgramPath(dir_.Write("a.wav", "x"));
    b_ = ProgramPath(dir_.Write("b.wav", "x"));
    dir_.Write("a.lrc", "[00:01.00]la la");
    // Every length query answers 100000 ms, so both songs open with a known length.
    device_.replies["Status AudioMCI Length"] = {0, "100000"};
  }
  test::TempDir dir_;
  std::string a_, b_;
  test::RecordingDevice device_;
  std::ostringstream out_;
  TerminalPlayer term_{device_, out_, false};
};

TEST_F(TerminalPlayerTest, KeysDriveThePlayer) {
  // The keys end with "q"; arrows arrive as raw escape sequences, just as a terminal sends them.
  std::string keys = " \x1b[A\x1b[B m[]\x1b[1;5D\x1b[1;5C0\x1b[C\x1b[Dnbq";
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  ::close(fds[1]);
  EXPECT_EQ(term_.Run({a_, b_}, fds[0]), 0);
  ::close(fds[0]);
  Commands c = device_.commands;
  auto has = [&](const std::string& s) { return std::find(c.begin(), c.end(), s) != c.end(); };
  EXPECT_TRUE(has("Pause AudioMCI"));
  EXPECT_TRUE(has("Setaudio AudioMCI Volume TO  620"));
  EXPECT_TRUE(has("Setaudio AudioMCI OFF"));
  EXPECT_TRUE(has("Seek AudioMCI To 5000"));
  // Quitting closes the device last, after all the other commands.
  EXPECT_EQ(c.back(), "Close AudioMCI");
  std::string out = out_.str();
  EXPECT_NE(out.find("song: a.wav"), std::string::npos) << out;
  EXPECT_NE(out.find("song: b.wav"), std::string::npos) << out;
  EXPECT_NE(out.find("歌词偏移量：提前0.50秒"), std::string::npos) << out;
  EXPECT_NE(out.find("歌词偏移量：提前0.20秒"), std::string::npos) << out;
  EXPECT_NE(out.find("歌词偏移量：0.00秒"), std::string::npos) << out;
  EXPECT_NE(out.find("volume 62"), std::string::npos) << out;
}

TEST_F(TerminalPlayerTest, NothingPlayableIsAnError) {
  // One entry is missing and the other is not audio, so Run returns 1 with -1 as its key source
  // and sends no command at all.
  EXPECT_EQ(term_.Run({dir_.path().string() + "/none.mp3", ProgramPath(dir_.Write("x.txt", "x"))}, -1), 1);
  EXPECT_TRUE(device_.commands.empty());
}

}  // namespace
}  // namespace htonal
