// Files that must never crash or hang the audio device: a video inside an
// audio file, damaged MIDI, noise, an empty file, a FIFO, a device, a folder,
// and sources that stall. The fixtures are made here (ffmpeg, bytes, mkfifo).
// Every step that could hang runs under a watchdog, so a hang fails the test
// instead of stalling the run.
#include <fcntl.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/mci.h"
#include "platform/mci_audio_stream.h"
#include "platform/gst_watch.h"
#include "platform/mci_gstreamer.h"
#include "test_support.h"

namespace htonal {
namespace {

// Far beyond the device's own deadlines (a few seconds): only a hang gets here.
constexpr auto kHangLimit = std::chrono::seconds(30);
constexpr auto kPoll = std::chrono::milliseconds(50);

// Runs `work` on a thread of its own. If it does not end in time, the test
// fails and `release` unblocks what it is stuck on; if even that does not end
// it, the process ends, as the stuck thread holds objects of the test.
void ExpectNoHang(const std::function<void()>& work, const std::function<void()>& release = {}) {
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread thread(std::move(task));
  if (done.wait_for(kHangLimit) != std::future_status::ready) {
    ADD_FAILURE() << "hung";
    if (release) release();
    if (done.wait_for(kHangLimit) != std::future_status::ready) {
      std::fprintf(stderr, "still hung after its release: ending the test process\n");
      std::_Exit(1);
    }
  }
  thread.join();
}

// True while some process has the FIFO open for reading.
bool HasReader(const std::string& fifo) {
  int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno != ENXIO;
  ::close(fd);
  return true;
}

// A reader blocked in open() gets a writer, then the end of the data.
void ReleaseReader(const std::string& fifo) { HasReader(fifo); }

bool ReaderLeavesInTime(const std::string& fifo) {
  for (auto end = std::chrono::steady_clock::now() + kHangLimit; std::chrono::steady_clock::now() < end;) {
    if (!HasReader(fifo)) return true;
    std::this_thread::sleep_for(kPoll);
  }
  return false;
}

bool Ffmpeg(const std::string& args) {
  std::string cmd = "ffmpeg -nostdin -loglevel error -y " + args;
  return std::system(cmd.c_str()) == 0;
}

std::string Be32(uint32_t v) {
  return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

// A header and one track whose length field claims `trackLength` bytes: with
// 0xFFFFFFFF this is the 34-byte file that crashed GStreamer's MIDI parser.
std::string BrokenMidi(uint32_t trackLength) {
  std::string header("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14);
  return header + "MTrk" + Be32(trackLength) + std::string("\x00\x90\x3C\x64\x83\x60\x80\x3C\x00\x00\xFF\x2F", 12);
}

std::string Noise(std::size_t bytes) {
  std::mt19937 random(11);
  std::string noise(bytes, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  return noise;
}

// The largest sample of a 16-bit WAV file's data chunk; -1 without one.
int PeakOfRecording(const std::string& path) {
  std::string wav = ReadDiskFileBytes(path, 1 << 24).value_or("");
  auto le32 = [&](std::size_t at) {
    return uint32_t(uint8_t(wav[at])) | uint32_t(uint8_t(wav[at + 1])) << 8 | uint32_t(uint8_t(wav[at + 2])) << 16 |
           uint32_t(uint8_t(wav[at + 3])) << 24;
  };
  for (std::size_t at = 12; at + 8 <= wav.size(); at += 8 + le32(at + 4)) {
    if (wav.compare(at, 4, "data") != 0) continue;
    int peak = 0;
    std::size_t end = std::min<std::size_t>(wav.size(), at + 8 + le32(at + 4));
    for (std::size_t i = at + 8; i + 1 < end; i += 2) {
      peak = std::max(peak, std::abs(int(int16_t(uint8_t(wav[i]) | uint8_t(wav[i + 1]) << 8))));
    }
    return peak;
  }
  return -1;
}

// "factory (class)" of each element seen whose class names pictures or text.
std::vector<std::string> PictureOrTextElements(const std::vector<std::string>& elements) {
  std::vector<std::string> found;
  for (const std::string& s : elements) {
    if (s.find("Video") != std::string::npos || s.find("Image") != std::string::npos ||
        s.find("Subtitle") != std::string::npos)
      found.push_back(s);
  }
  return found;
}

class HostileFile : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (dir_.path() / name).string(); }

  static std::string OpenCommand(const std::string& diskPath) {
    std::string path = ProgramPath(diskPath);
    if (path.find(' ') != std::string::npos) path = "\"" + path + "\"";
    return "Open " + path + " Alias AudioMCI Type MPEGVideo Parent 4721 Style Child";
  }

  uint32_t Code(const std::string& command) { return device_->SendString(command).code; }

  int64_t Number(const std::string& command) {
    MciReply r = device_->SendString(command);
    EXPECT_EQ(r.code, 0u) << command;
    return r.code == 0 && !r.text.empty() ? std::atoll(r.text.c_str()) : -1;
  }

  // Audio in a video container: WMV2 beside WMA2 in ASF.
  std::string VideoInWma() {
    std::string path = PathOf("clip.wma");
    EXPECT_TRUE(Ffmpeg("-f lavfi -i testsrc=duration=2:size=64x48 -f lavfi -i sine=frequency=440:duration=2 "
                       "-c:v wmv2 -c:a wmav2 -f asf '" + path + "'"));
    return path;
  }

  test::TempDir dir_;
  std::unique_ptr<MciDevice> device_;
};

TEST_F(HostileFile, NeverCrashesOrHangsTheDevice) {
  std::string good = dir_.Write("good.wav", test::SineWav(1000, {440}));
  std::string fifo = PathOf("pipe.mp3");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir_.path() / "folder.mp3");
  constexpr uint32_t kAnyFailure = UINT32_MAX;
  struct Case {
    std::string path;
    uint32_t code;  // 0: plays
  } cases[] = {
      {VideoInWma(), 0},
      {dir_.Write("broken.mid", BrokenMidi(0xFFFFFFFF)), kMciErrInvalidFile},
      {dir_.Write("broken.mp3", BrokenMidi(0xFFFFFFFF)), kMciErrInvalidFile},
      {dir_.Write("wraps.mid", BrokenMidi(0xFFFFFFF8)), kMciErrInvalidFile},
      {dir_.Write("noise.mid", Noise(20000)), kMciErrInvalidFile},
      {dir_.Write("noise.wma", Noise(20000)), kAnyFailure},
      {dir_.Write("noise.mp3", Noise(20000)), kAnyFailure},
      {dir_.Write("empty.mid", ""), kMciErrInvalidFile},
      {fifo, kMciErrInvalidFile},
      {"/dev/null", kMciErrInvalidFile},
      {PathOf("folder.mp3"), kMciErrFileNotFound},
  };
  device_ = CreateAudioDevice("null");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ExpectNoHang(
        [&] {
          uint32_t code = Code(OpenCommand(c.path));
          if (c.code == kAnyFailure) EXPECT_NE(code, 0u);
          else EXPECT_EQ(code, c.code);
          if (code == 0) {
            EXPECT_GT(Number("Status AudioMCI Length"), 0);
            EXPECT_EQ(Code("Play AudioMCI"), 0u);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_GT(Number("Status AudioMCI Position"), 0);
            EXPECT_EQ(Code("Close AudioMCI"), 0u);
          }
          EXPECT_EQ(Code("Status AudioMCI Length"), kMciErrInvalidDeviceName);
          EXPECT_EQ(Code(OpenCommand(good)), 0u);
          EXPECT_EQ(Code("Close AudioMCI"), 0u);
        },
        [&] { ReleaseReader(fifo); });
  }
}

TEST_F(HostileFile, VideoBesideTheSoundIsNeverDecodedOrShown) {
  std::string wma = VideoInWma();
  // Matroska named .mp3: MPEG-4 video, MPEG audio and a subtitle track.
  std::string subtitles = dir_.Write("lines.srt", "1\n00:00:00,000 --> 00:00:01,500\nhello\n");
  std::string mkv = PathOf("clip.mp3");
  ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=duration=2:size=64x48 -f lavfi -i sine=frequency=440:duration=2 -i '" +
                     subtitles + "' -map 0 -map 1 -map 2 -c:v mpeg4 -c:a mp2 -c:s srt -f matroska '" + mkv + "'"));
  test::GstWatch& watch = test::GstWatch::Get();
  for (const std::string& path : {wma, mkv}) {
    SCOPED_TRACE(path);
    std::string heard = PathOf("heard.wav");
    device_ = CreateAudioDevice("wav:" + heard);
    watch.Clear();
    ExpectNoHang([&] {
      ASSERT_EQ(Code(OpenCommand(path)), 0u);
      EXPECT_NEAR(Number("Status AudioMCI Length"), 2000, 100);
      EXPECT_EQ(Code("Play AudioMCI"), 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      EXPECT_EQ(Code("Close AudioMCI"), 0u);
    });
    std::vector<std::string> elements = watch.Elements();
    EXPECT_GT(elements.size(), 0u) << "the element watch saw nothing";
    EXPECT_EQ(PictureOrTextElements(elements), std::vector<std::string>{});
    // The sound itself was heard: the recording holds more than silence.
    EXPECT_GT(PeakOfRecording(heard), 1000);
  }
}

// The stream on its own, below the device's file check, fed by a FIFO: a
// source that blocks in open() or read() is a pipeline that stops answering.
class StalledSource : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo_ = (dir_.path() / "stall.wav").string();
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override {
    if (writer_ >= 0) ::close(writer_);
  }

  // Holds the FIFO open for writing (without blocking) and puts bytes in it.
  void Feed(const std::string& bytes) {
    writer_ = ::open(fifo_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer_, 0);
    ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

  // Ends the stall: the reader sees the end of the data.
  void Release() {
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
    ReleaseReader(fifo_);
  }

  std::unique_ptr<AudioStream> Open(uint32_t& error) {
    return AudioStream::Open(fifo_, AudioOutput{AudioOutput::Kind::kNull, ""}, error);
  }

  test::TempDir dir_;
  std::string fifo_;
  int writer_ = -1;
};

TEST_F(StalledSource, AnOpenThatCannotPrerollFailsAndItsPipelineIsLetGoLater) {
  struct Case {
    const char* name;
    std::string bytes;  // what a writer puts in and then holds; none: nobody writes
    bool writer;
  } cases[] = {
      {"nobody writes: the source blocks in open()", "", false},
      {"a writer stops after a few bytes: the source blocks in read()", "RIFF", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.writer) Feed(c.bytes);
    ExpectNoHang(
        [&] {
          uint32_t error = 0;
          EXPECT_EQ(Open(error), nullptr);
          EXPECT_EQ(error, kMciErrInvalidFile);
        },
        [&] { Release(); });
    // The abandoned pipeline is torn down as soon as its source gives up.
    Release();
    EXPECT_TRUE(ReaderLeavesInTime(fifo_));
  }
}

TEST_F(StalledSource, ClosingAStreamWhoseSourceStalledReturns) {
  // A WAV header that promises 6 s, then a tenth of a second of sound.
  std::string song = test::SineWav(6000, {440, 660});
  Feed(song.substr(0, 44 + test::kSineRate / 10 * 4));
  uint32_t error = 0;
  std::unique_ptr<AudioStream> stream;
  ExpectNoHang([&] { stream = Open(error); }, [&] { Release(); });
  ASSERT_NE(stream, nullptr) << error;
  EXPECT_EQ(stream->LengthMs(), 6000);
  // The source now waits in read() for sound that never comes.
  ExpectNoHang([&] { stream.reset(); }, [&] { Release(); });
  Release();
  EXPECT_TRUE(ReaderLeavesInTime(fifo_));
}

}  // namespace
}  // namespace htonal
