// The real audio device, on the null output and on the wav: output whose
// recording is measured. The songs are made here at run time: WAV and MIDI by
// this code, MP3 and WMA by ffmpeg from the WAV.
#include "platform/mci_gstreamer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/mci.h"
#include "test_support.h"

namespace htonal {
namespace {

using Clock = std::chrono::steady_clock;

// Expected sample rate of the wav: output's recording. Level converts milliseconds to frames with
// the recording's own rate, not with this constant.
constexpr int kRate = 44100;
// Level divides by this sine's RMS at full scale, kAmplitude × 32767 / √2, so a level of 1 means
// the sine as it was written.
constexpr double kAmplitude = test::kSineAmplitude;  // of full scale
// The 1 % tolerance comes to 60 ms here; the seek tests also expect the position to rest at
// exactly this value at the end.
constexpr int kSongMs = 6000;       // long enough that a 1 % length tolerance covers encoder delay
// Each measured span starts this long after the position read when a step's commands were sent, so
// the old setting's tail still in the pipeline stays out of the level.
constexpr int64_t kTransitionMs = 100;

// Appends the low `bytes` bytes of v, most significant first, as MIDI's header fields are stored;
// PutBe(out, 480, 2) appends 0x01 0xE0.
void PutBe(std::string& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Type 0, 480 ticks a beat at 120 beats a minute: six quarter notes, 3 s.
std::string ScaleMidi() {
  // The explicit length 10 keeps the embedded zero bytes, where the plain C-string constructor
  // would stop at the first one.
  std::string track("\x00\xFF\x51\x03\x07\xA1\x20" "\x00\xC0\x00", 10);  // tempo 500000 us, piano
  // Each note is held for one beat; six beats of 0.5 s make the 3000 ms that
  // EveryFormatOpensWithItsLengthAndPlays expects as the length.
  for (int note : {60, 62, 64, 65, 67, 69}) {
    // The static_cast<char> makes += append one byte for the note rather than a number.
    track += std::string("\x00\x90", 2) + static_cast<char>(note) + '\x64';
    track += std::string("\x83\x60\x80", 3) + static_cast<char>(note) + '\0';  // 480 ticks later
  }
  track += std::string("\x00\xFF\x2F\x00", 4);
  std::string midi = "MThd";
  // The header body is six bytes: format 0, one track and 480 ticks a beat, each a big-endian
  // 16-bit field.
  PutBe(midi, 6, 4);
  PutBe(midi, 0, 2);
  PutBe(midi, 1, 2);
  PutBe(midi, 480, 2);
  midi += "MTrk";
  // The length is written once the track is complete, so it counts every event appended above.
  PutBe(midi, static_cast<uint32_t>(track.size()), 4);
  return midi + track;
}

// Runs ffmpeg through the shell and is true only on exit status 0; -y overwrites an earlier output
// and -nostdin keeps ffmpeg off the test's standard input.
bool Ffmpeg(const std::string& args) {
  std::string cmd = "ffmpeg -nostdin -loglevel error -y " + args;
  return std::system(cmd.c_str()) == 0;
}

// Builds the value from the last byte down, so the bytes 0x44 0xAC 0x00 0x00 give 44100; the
// caller must keep at + bytes within s.
uint32_t GetLe(const std::string& s, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// Keeps only the fields the tests check; format, channels, rate and bits stay 0 when no fmt chunk
// was read.
struct Recording {
  uint32_t format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;  // interleaved
  // Whole frames times 1000 over the rate, truncated: 88200 interleaved stereo samples at 44100 Hz
  // are 44100 frames, 1000 ms. With no channels it returns 0.
  int64_t DurationMs() const { return channels ? int64_t(samples.size() / channels) * 1000 / rate : 0; }
};

// Reads the chunks by the sizes in the header, so a header left unfinished fails.
Recording ReadRecording(const std::string& path) {
  // A missing file reads as an empty string, which fails the RIFF check below and yields an empty
  // Recording.
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string s = ss.str();
  Recording r;
  // Anything other than RIFF/WAVE returns a default Recording, whose 0 channels fail the tests'
  // channel checks.
  if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return r;
  // Chunks are walked from offset 12; the loop ends when fewer than 8 bytes remain for a chunk
  // header, so a short tail is ignored.
  for (std::size_t at = 12; at + 8 <= s.size();) {
    std::string id = s.substr(at, 4);
    std::size_t size = GetLe(s, at + 4, 4);
    // Returning an empty Recording instead of the part already read makes a size that runs past
    // the end fail the channel and duration checks too.
    if (at + 8 + size > s.size()) return Recording{};
    if (id == "fmt ") {
      // Offsets within the fmt body: format tag at 0, channels at 2, sample rate at 4, bits per
      // sample at 14.
      r.format = GetLe(s, at + 8, 2);
      r.channels = GetLe(s, at + 10, 2);
      r.rate = GetLe(s, at + 12, 4);
      r.bits = GetLe(s, at + 22, 2);
    } else if (id == "data") {
      // Samples are read as 16-bit little-endian whatever bits says; an odd last byte is left out
      // by the i + 1 < size bound.
      for (std::size_t i = 0; i + 1 < size; i += 2) r.samples.push_back(static_cast<int16_t>(GetLe(s, at + 8 + i, 2)));
    }
    // RIFF pads an odd-sized chunk to an even length, so a 7-byte chunk moves the walk on by 16
    // bytes.
    at += 8 + size + (size & 1);
  }
  return r;
}

// RMS of one channel between two times, relative to the source's sine.
double Level(const Recording& r, uint32_t channel, int64_t fromMs, int64_t toMs) {
  std::size_t frames = r.samples.size() / r.channels;
  // Both ends are turned into frames with the recording's rate and clamped to the frames present:
  // 100 ms at 44100 Hz is frame 4410.
  std::size_t from = std::min<std::size_t>(frames, fromMs * r.rate / 1000);
  std::size_t to = std::min<std::size_t>(frames, toMs * r.rate / 1000);
  // An empty or reversed span gives -1, far from every expected level, so the caller's EXPECT_NEAR
  // fails instead of dividing by zero.
  if (to <= from) return -1;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) {
    double v = r.samples[i * r.channels + channel];
    sum += v * v;
  }
  // With this divisor a channel carrying the source's sine unchanged reads about 1 and a silenced
  // one about 0.
  return std::sqrt(sum / double(to - from)) / (kAmplitude * 32767 / std::sqrt(2.0));
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Uses the steady clock, so the elapsed time is not moved by changes to the wall clock.
int64_t MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Every command helper dereferences device_, so each test must set it with CreateAudioDevice
// before sending its first command.
class AudioDevice : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (dir_.path() / name).string(); }

  // The player's own open command; the path is GBK, quoted when it holds a blank.
  static std::string OpenCommand(const std::string& diskPath) {
    // Only a path holding a blank is quoted; OpensPathsWithBlanksAndChineseNames sends both a
    // blank and non-ASCII names through this helper.
    std::string path = ProgramPath(diskPath);
    if (path.find(' ') != std::string::npos) path = "\"" + path + "\"";
    return "Open " + path + " Alias AudioMCI Type MPEGVideo Parent 4721 Style Child";
  }

  // Only the status code is kept; the reply text is dropped.
  uint32_t Code(const std::string& command) { return device_->SendString(command).code; }

  // A nonzero code is recorded as a failure naming the command, but the text is still returned so
  // the test goes on.
  std::string Text(const std::string& command) {
    MciReply r = device_->SendString(command);
    EXPECT_EQ(r.code, 0u) << command;
    return r.text;
  }

  int64_t Number(const std::string& command) {
    std::optional<int64_t> n;
    std::string text = Text(command);
    // Only an all-digit reply is parsed: "4000" gives 4000, while "", "-5" or " 4000" fail the
    // check below and give -1.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) n = std::stoll(text);
    EXPECT_TRUE(n.has_value()) << command << " -> \"" << text << "\"";
    return n.value_or(-1);
  }

  // Read in whatever time format the device is set to; the tests that compare it with milliseconds
  // either set MS or rely on the open's default.
  int64_t Position() { return Number("Status AudioMCI Position"); }

  test::TempDir dir_;
  std::unique_ptr<htonal::MciDevice> device_;
};

TEST_F(AudioDevice, EveryFormatOpensWithItsLengthAndPlays) {
  std::string wav = dir_.Write("song.wav", test::SineWav(kSongMs, {440, 660}));
  ASSERT_TRUE(Ffmpeg("-i '" + wav + "' -b:a 128k '" + PathOf("song.mp3") + "'"));
  ASSERT_TRUE(Ffmpeg("-i '" + wav + "' -c:a wmav2 '" + PathOf("song.wma") + "'"));
  struct Case {
    std::string path;
    int64_t lengthMs;
  } cases[] = {
      {wav, kSongMs},
      {PathOf("song.mp3"), kSongMs},
      {PathOf("song.wma"), kSongMs},
      {dir_.Write("song.mid", ScaleMidi()), 3000},
  };
  // One device serves all four songs, so each Close must leave it able to open the next under the
  // same alias.
  device_ = CreateAudioDevice("null");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(Code(OpenCommand(c.path)), 0u);
    // Set after each Open, so that the length and positions below are read in milliseconds.
    EXPECT_EQ(Code("Set AudioMCI Time Format MS"), 0u);
    // The tolerance is 1 % of the expected length: 60 ms for the 6 s songs and 30 ms for the 3 s
    // MIDI scale.
    EXPECT_NEAR(Number("Status AudioMCI Length"), c.lengthMs, c.lengthMs / 100.0);
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(Code("Play AudioMCI"), 0u);
    SleepMs(300);
    // After 300 ms of playing the position must be past 100 ms, which leaves time for the pipeline
    // to start.
    EXPECT_GT(Position(), 100);
    EXPECT_EQ(Code("Close AudioMCI"), 0u);
  }
}

TEST_F(AudioDevice, PositionFollowsPlayPauseSeekAndTheEnd) {
  device_ = CreateAudioDevice("null");
  ASSERT_EQ(Code(OpenCommand(dir_.Write("song.wav", test::SineWav(kSongMs, {440, 660})))), 0u);
  EXPECT_EQ(Text("Status AudioMCI Mode"), "stopped");

  Clock::time_point start = Clock::now();
  EXPECT_EQ(Code("Play AudioMCI"), 0u);
  SleepMs(1000);
  int64_t played = Position();
  // After a second of playing, the position must agree with the wall-clock time since Play within
  // 150 ms.
  EXPECT_NEAR(played, MsSince(start), 150);
  EXPECT_EQ(Text("Status AudioMCI Mode"), "playing");

  EXPECT_EQ(Code("Pause AudioMCI"), 0u);
  // Read right after Pause; the position must then stay exactly the same over 300 ms.
  int64_t paused = Position();
  SleepMs(300);
  EXPECT_EQ(Position(), paused);
  EXPECT_EQ(Text("Status AudioMCI Mode"), "paused");

  // A seek reads its target at once and leaves the device stopped there.
  EXPECT_EQ(Code("Seek AudioMCI To 4000"), 0u);
  EXPECT_EQ(Position(), 4000);
  EXPECT_EQ(Text("Status AudioMCI Mode"), "stopped");
  start = Clock::now();
  EXPECT_EQ(Code("Play AudioMCI"), 0u);
  // Read at once after Play, the position must lie between the target and the target plus the time
  // since Play, each with 50 ms slack.
  int64_t landed = Position();
  EXPECT_GE(landed, 4000 - 50);
  EXPECT_LE(landed, 4000 + MsSince(start) + 50);

  // Playing through the end stays at the end, and Play does not leave it.
  EXPECT_EQ(Code("Seek AudioMCI To 5700"), 0u);
  EXPECT_EQ(Code("Play AudioMCI"), 0u);
  // From 5700 only 300 ms remain, so 600 ms covers the end and the position must then read exactly
  // the song's length.
  SleepMs(600);
  EXPECT_EQ(Position(), kSongMs);
  EXPECT_EQ(Text("Status AudioMCI Mode"), "stopped");
  EXPECT_EQ(Code("Play AudioMCI"), 0u);
  SleepMs(50);
  EXPECT_EQ(Position(), kSongMs);

  // 6001 lies 1 ms past the 6000 ms length and must be refused with kMciErrOutOfRange.
  EXPECT_EQ(Code("Seek AudioMCI To 6001"), kMciErrOutOfRange);
  // The word Start is taken in place of a number and brings the position back to 0.
  EXPECT_EQ(Code("Seek AudioMCI To Start"), 0u);
  EXPECT_EQ(Position(), 0);
}

// A change is heard within kTransitionMs, whether the song's pieces come
// from a file of samples or from a decoder.
TEST_F(AudioDevice, RecordingHoldsVolumeMuteAndChannelChoice) {
  std::string wav = dir_.Write("song.wav", test::SineWav(kSongMs, {440, 660}));
  ASSERT_TRUE(Ffmpeg("-i '" + wav + "' -b:a 128k '" + PathOf("song.mp3") + "'"));
  // Each step's commands are sent and the state then held for 300 ms; settings carry over, so each
  // step starts from what the one before left. Volume 500 expects half the level, on a scale whose
  // top, per OneAliasAtATime, is 1000.
  struct Step {
    std::vector<std::string> commands;
    double left, right;  // level heard, relative to the source
  } steps[] = {
      {{}, 1, 1},
      {{"Set AudioMCI Audio All Off", "Set AudioMCI Audio Left On"}, 1, 0},
      {{"Set AudioMCI Audio All Off", "Set AudioMCI Audio Right On"}, 0, 1},
      {{"Setaudio AudioMCI Off"}, 0, 0},
      {{"Setaudio AudioMCI On", "Set AudioMCI Audio All On", "Setaudio AudioMCI Volume TO  500"}, 0.5, 0.5},
      {{"Set AudioMCI Audio All Off"}, 0, 0},
  };
  for (const std::string& song : {wav, PathOf("song.mp3")}) {
    SCOPED_TRACE(song);
    std::string out = PathOf("heard.wav");
    // One entry per step: the position read right after that step's commands were sent.
    std::vector<int64_t> startMs;
    // A new device for each song, which writes everything it plays to `out`.
    device_ = CreateAudioDevice("wav:" + out);
    ASSERT_EQ(Code(OpenCommand(song)), 0u);
    EXPECT_EQ(Code("Play AudioMCI"), 0u);
    for (const Step& step : steps) {
      for (const std::string& c : step.commands) EXPECT_EQ(Code(c), 0u) << c;
      // The position, not the wall clock, marks where the step begins, because the recording's
      // timeline follows what was played.
      startMs.push_back(Position());
      SleepMs(300);
    }
    int64_t endMs = Position();
    EXPECT_EQ(Code("Close AudioMCI"), 0u);

    // Read after Close, so the recording's header must be complete by then.
    Recording heard = ReadRecording(out);
    ASSERT_EQ(heard.channels, 2u);
    EXPECT_EQ(heard.rate, uint32_t{kRate});
    EXPECT_EQ(heard.bits, 16u);
    // Written in real time: as long as what was played.
    EXPECT_NEAR(heard.DurationMs(), endMs, 150);
    // Levels relative to the song at full volume: the WAV's is the source's,
    // the MP3 comes out of its encoder a little quieter.
    double full = song == wav ? 1.0 : Level(heard, 0, kTransitionMs, startMs[1] - 20);
    // Either way the reference must be within 10 % of the source's level.
    EXPECT_NEAR(full, 1, 0.1);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      // Each span starts kTransitionMs after its step began and ends 20 ms before the next one, so
      // neither change's edge falls inside; the last span ends at endMs.
      int64_t from = startMs[i] + kTransitionMs;
      int64_t to = (i + 1 < std::size(steps) ? startMs[i + 1] : endMs) - 20;
      SCOPED_TRACE("step " + std::to_string(i) + " from " + std::to_string(from) + " to " + std::to_string(to));
      // A tolerance of 0.03 tells a silenced channel from 0.5 and 0.5 from 1.
      EXPECT_NEAR(Level(heard, 0, from, to), steps[i].left * full, 0.03);
      EXPECT_NEAR(Level(heard, 1, from, to), steps[i].right * full, 0.03);
    }
  }
}

TEST_F(AudioDevice, MonoSourceSoundsOnTheChosenSideOnly) {
  std::string out = PathOf("heard.wav");
  device_ = CreateAudioDevice("wav:" + out);
  // A one-channel source: the recording must still be stereo, with the sine on the chosen side
  // only.
  ASSERT_EQ(Code(OpenCommand(dir_.Write("mono.wav", test::SineWav(kSongMs, {440})))), 0u);
  // Chosen before playing: the very first sample obeys.
  EXPECT_EQ(Code("Set AudioMCI Audio All Off"), 0u);
  EXPECT_EQ(Code("Set AudioMCI Audio Left On"), 0u);
  EXPECT_EQ(Code("Play AudioMCI"), 0u);
  SleepMs(400);
  EXPECT_EQ(Code("Set AudioMCI Audio All Off"), 0u);
  EXPECT_EQ(Code("Set AudioMCI Audio Right On"), 0u);
  // Read after the switch, so the span before it ends 20 ms early and the span after it begins
  // kTransitionMs late.
  int64_t switchMs = Position();
  SleepMs(400);
  int64_t endMs = Position();
  EXPECT_EQ(Code("Close AudioMCI"), 0u);

  Recording heard = ReadRecording(out);
  ASSERT_EQ(heard.channels, 2u);
  // The left side carries the sine at full level while the right stays within 0.01 of silence.
  EXPECT_NEAR(Level(heard, 0, 0, switchMs - 20), 1, 0.03);
  EXPECT_NEAR(Level(heard, 1, 0, switchMs - 20), 0, 0.01);
  EXPECT_NEAR(Level(heard, 0, switchMs + kTransitionMs, endMs - 20), 0, 0.01);
  EXPECT_NEAR(Level(heard, 1, switchMs + kTransitionMs, endMs - 20), 1, 0.03);
}

// What is heard reaches the recording at once, even at a low rate where
// little is written: a song played to its end and left open (as the player
// leaves it) is wholly in the file before it is closed.
TEST_F(AudioDevice, RecordingKeepsUpWithWhatIsHeard) {
  // 8000 Hz against the 44100 Hz of the other tests; ffmpeg resamples the source to it below.
  constexpr int64_t kLowRate = 8000, kLowSongMs = 3000;
  const std::string out = PathOf("heard.wav"), song = PathOf("low.wav");
  const std::string source = dir_.Write("source.wav", test::SineWav(kLowSongMs, {440}));
  ASSERT_TRUE(Ffmpeg("-i '" + source + "' -ar " + std::to_string(kLowRate) + " '" + song + "'"));
  device_ = CreateAudioDevice("wav:" + out);
  ASSERT_EQ(Code(OpenCommand(song)), 0u);
  EXPECT_EQ(Code("Play AudioMCI"), 0u);
  const auto playEnd = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < playEnd && Text("Status AudioMCI Mode") != "stopped") SleepMs(50);
  // At the end the position must equal the song's length exactly.
  ASSERT_EQ(Position(), kLowSongMs);
  // Stereo frames of 16 bits after the 44-byte header.
  const std::uintmax_t whole = 44 + kLowSongMs * kLowRate / 1000 * 2 * 2;
  // The file's size on disk is read while the device is still open; 3000 ms at 8000 Hz is 24000
  // stereo 16-bit frames, so whole is 44 + 96000 = 96044 bytes.
  auto written = [&] {
    std::error_code ec;
    std::uintmax_t n = std::filesystem::file_size(out, ec);
    // A failed size read counts as 0 bytes, so the wait goes on rather than throwing.
    return ec ? 0 : n;
  };
  // Gives the writer up to 2 s to catch up, polling every 20 ms.
  const auto writeEnd = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < writeEnd && written() < whole) SleepMs(20);
  EXPECT_GE(written(), whole) << "what was heard is not all in the recording";
  EXPECT_EQ(Code("Close AudioMCI"), 0u);
  Recording heard = ReadRecording(out);
  EXPECT_EQ(heard.rate, uint32_t{kLowRate});
  // 24000 frames × 1000 / 8000 must come to exactly 3000 ms.
  EXPECT_EQ(heard.DurationMs(), kLowSongMs);
}

TEST_F(AudioDevice, NothingPlayedRecordsAnEmptyWav) {
  std::string out = PathOf("heard.wav");
  device_ = CreateAudioDevice("wav:" + out);
  ASSERT_EQ(Code(OpenCommand(dir_.Write("song.wav", test::SineWav(1000, {440, 660})))), 0u);
  // Closed without a Play, so nothing reaches the output.
  EXPECT_EQ(Code("Close AudioMCI"), 0u);
  Recording heard = ReadRecording(out);
  // ReadRecording reports 0 channels for a missing or unfinished header, so two channels with no
  // samples means a complete header over an empty data chunk.
  EXPECT_EQ(heard.channels, 2u);
  EXPECT_TRUE(heard.samples.empty());
}

TEST_F(AudioDevice, AMissingOrBrokenFileFailsToOpenAndLeavesNothingOpen) {
  std::string good = dir_.Write("good.wav", test::SineWav(1000, {440}));
  // A fixed seed makes the noise the same on every run.
  std::mt19937 random(7);
  std::string noise(20000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // A folder named like a song must read as not found, the same as a missing file.
  std::filesystem::create_directory(dir_.path() / "folder.mp3");
  struct Case {
    std::string path;
    uint32_t code;  // 0: any failure
  } cases[] = {
      {PathOf("missing.mp3"), kMciErrFileNotFound},
      {PathOf("folder.mp3"), kMciErrFileNotFound},
      {dir_.Write("noise.mp3", noise), 0},
      {dir_.Write("cut.wav", test::SineWav(1000, {440}).substr(0, 30)), 0},
      {dir_.Write("empty.mp3", ""), 0},
      {dir_.Write("text.wma", "not a song\r\n"), 0},
  };
  device_ = CreateAudioDevice("null");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    uint32_t code = Code(OpenCommand(c.path));
    if (c.code != 0) EXPECT_EQ(code, c.code);
    else EXPECT_NE(code, 0u);
    // After a failed open the alias must not exist, so a status on it reports an invalid device
    // name.
    EXPECT_EQ(Code("Status AudioMCI Length"), kMciErrInvalidDeviceName);
    // A good file must then open under the same alias, so the failed open left nothing behind on
    // the device.
    EXPECT_EQ(Code(OpenCommand(good)), 0u);
    EXPECT_EQ(Code("Close AudioMCI"), 0u);
  }
}

TEST_F(AudioDevice, OneAliasAtATime) {
  std::string song = dir_.Write("song.wav", test::SineWav(1000, {440}));
  device_ = CreateAudioDevice("null");
  // Before any Open the alias is unknown to the device.
  EXPECT_EQ(Code("Play AudioMCI"), kMciErrInvalidDeviceName);
  ASSERT_EQ(Code(OpenCommand(song)), 0u);
  // The cases run in order and depend on each other: while one alias is open any further Open
  // fails as a duplicate, after the first Close AudioMCI is gone and Second can open, and
  // "audiomci" and "SECOND" show that alias matching ignores case.
  struct Case {
    std::string command;
    uint32_t code;
  } cases[] = {
      {"Play Other", kMciErrInvalidDeviceName},
      {"Status Other Bogus", kMciErrInvalidDeviceName},
      {"status audiomci length", 0},
      {"Status AudioMCI Bogus", kMciErrUnrecognizedCommand},
      {"Setaudio AudioMCI Volume TO  1001", kMciErrOutOfRange},
      {"Setaudio AudioMCI Volume TO  abc", kMciErrBadInteger},
      {"Seek AudioMCI To 1001", kMciErrOutOfRange},
      {"Seek AudioMCI", kMciErrMissingParameter},
      {OpenCommand(song), kMciErrDuplicateAlias},
      {"Open " + song + " Alias Second", kMciErrDuplicateAlias},
      {"Close AudioMCI", 0},
      {"Status AudioMCI Length", kMciErrInvalidDeviceName},
      {"Close AudioMCI", kMciErrInvalidDeviceName},
      {"Open " + song + " Alias Second", 0},
      {"Status SECOND Length", 0},
      {"Close second", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.command), c.code) << c.command;
}

TEST_F(AudioDevice, OpensPathsWithBlanksAndChineseNames) {
  std::string song = test::SineWav(1000, {440});
  device_ = CreateAudioDevice("null");
  // The third name puts the song in a subfolder whose name holds both a blank and Chinese
  // characters.
  for (const char* name : {"my song.wav", "歌曲.wav", "新 歌/歌曲 2.wav"}) {
    SCOPED_TRACE(name);
    std::filesystem::path path = dir_.path() / name;
    // The parent folder has to exist before dir_.Write can put the file in it.
    std::filesystem::create_directories(path.parent_path());
    dir_.Write(std::filesystem::relative(path, dir_.path()).string(), song);
    ASSERT_EQ(Code(OpenCommand(path.string())), 0u);
    // A WAV's length is expected exactly, with no tolerance.
    EXPECT_EQ(Number("Status AudioMCI Length"), 1000);
    EXPECT_EQ(Code("Close AudioMCI"), 0u);
  }
}

TEST_F(AudioDevice, OutputComesFromTheEnvironment) {
  std::string out = PathOf("env.wav");
  const char* before = std::getenv("HTONAL_AUDIO_SINK");
  // Saves the variable's value so it can be restored after the device is made.
  std::string saved = before ? before : "";
  setenv("HTONAL_AUDIO_SINK", ("wav:" + out).c_str(), 1);
  // The variable is restored right after this call, so the test relies on the output being chosen
  // when the device is created.
  device_ = CreateAudioDevice();
  before ? setenv("HTONAL_AUDIO_SINK", saved.c_str(), 1) : unsetenv("HTONAL_AUDIO_SINK");
  ASSERT_EQ(Code(OpenCommand(dir_.Write("song.wav", test::SineWav(1000, {440})))), 0u);
  EXPECT_EQ(Code("Play AudioMCI"), 0u);
  SleepMs(300);
  EXPECT_EQ(Code("Close AudioMCI"), 0u);
  // More than 200 ms of the 300 ms played must be in the recording.
  EXPECT_GT(ReadRecording(out).DurationMs(), 200);

  device_ = CreateAudioDevice("speakers");
  // With the "speakers" output the device is still created, and Open reports
  // kMciErrCannotLoadDriver instead.
  EXPECT_EQ(Code(OpenCommand(PathOf("song.wav"))), kMciErrCannotLoadDriver);
}

}  // namespace
}  // namespace htonal
