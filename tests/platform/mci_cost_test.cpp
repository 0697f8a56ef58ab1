// What playing costs the machine, checked through what GStreamer does: the
// MP3 decoder chosen, the size of the pieces the real-time output wakes up
// for, and the queries a position status asks of the pipeline.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/gst_watch.h"
#include "platform/mci.h"
#include "platform/mci_gstreamer.h"
#include "test_support.h"

namespace htonal {
namespace {

constexpr int kSongMs = 3000;

bool Ffmpeg(const std::string& args) {
  std::string cmd = "ffmpeg -nostdin -loglevel error -y " + args;
  return std::system(cmd.c_str()) == 0;
}

bool HasElement(const std::vector<std::string>& elements, const std::string& prefix) {
  for (const std::string& e : elements) {
    if (e.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

class PlayingCost : public ::testing::Test {
 protected:
  void SetUp() override {
    wav_ = dir_.Write("song.wav", test::SineWav(kSongMs, {440, 660}));
    ASSERT_TRUE(Ffmpeg("-i '" + wav_ + "' -b:a 128k '" + PathOf("song.mp3") + "'"));
  }

  std::string PathOf(const std::string& name) const { return (dir_.path() / name).string(); }

  uint32_t Code(const std::string& command) { return device_->SendString(command).code; }

  // Opens the song on the null output and plays it for `ms`.
  void Play(const std::string& path, int ms) {
    device_ = CreateAudioDevice("null");
    ASSERT_EQ(Code("Open " + ProgramPath(path) + " Alias AudioMCI"), 0u);
    ASSERT_EQ(Code("Play AudioMCI"), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  test::TempDir dir_;
  std::string wav_;
  std::unique_ptr<MciDevice> device_;
  test::GstWatch& watch_ = test::GstWatch::Get();
};

// libav's decoder maps libavcodec with every codec of the system, nearly 40 MB
// more memory than mpg123's, which decodes MP3 as well.
TEST_F(PlayingCost, Mp3IsDecodedByMpg123) {
  watch_.Clear();
  Play(PathOf("song.mp3"), 300);
  EXPECT_EQ(Code("Close AudioMCI"), 0u);
  std::vector<std::string> elements = watch_.Elements();
  EXPECT_TRUE(HasElement(elements, "mpg123audiodec ")) << ::testing::PrintToString(elements);
  EXPECT_FALSE(HasElement(elements, "avdec_")) << ::testing::PrintToString(elements);
}

// Each piece wakes the streaming threads and the real-time output once: a
// decoder hands on a tenth of a second at least, not one frame of 26 ms (MP3)
// or 23 ms (Ogg Vorbis).
TEST_F(PlayingCost, TheOutputGetsTheSoundInPiecesOfATenthOfASecond) {
  ASSERT_TRUE(Ffmpeg("-i '" + wav_ + "' -c:a libvorbis '" + PathOf("song.ogg") + "'"));
  for (const std::string& song : {PathOf("song.mp3"), PathOf("song.ogg")}) {
    SCOPED_TRACE(song);
    watch_.Clear();
    Play(song, 1000);
    EXPECT_EQ(Code("Close AudioMCI"), 0u);
    std::vector<GstClockTime> pieces = watch_.SinkBufferDurations();
    ASSERT_GE(pieces.size(), 5u);
    // The last piece of the song may be shorter; a second of it has no last piece.
    for (GstClockTime duration : pieces) EXPECT_GE(duration, 100 * GST_MSECOND);
  }
}

// The player asks for the position ten times a second; the length, whose
// query travels up the whole pipeline, is known from the open.
TEST_F(PlayingCost, APositionStatusAsksNoLength) {
  Play(PathOf("song.mp3"), 100);
  watch_.Clear();
  int64_t last = -1;
  for (int i = 0; i < 10; ++i) {
    MciReply reply = device_->SendString("Status AudioMCI Position");
    ASSERT_EQ(reply.code, 0u);
    int64_t position = std::stoll(reply.text);
    EXPECT_GE(position, last);
    last = position;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GT(watch_.Queries(GST_QUERY_POSITION), 0u);
  EXPECT_EQ(watch_.Queries(GST_QUERY_DURATION), 0u);
  EXPECT_EQ(Code("Close AudioMCI"), 0u);
}

}  // namespace
}  // namespace htonal
