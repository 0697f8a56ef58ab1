/*
 * Checks the parser for the MCI command strings the player sends, with its integer reader, its
 * alias comparison and the audio-output name parser. ParseMciCommand returns an MciParse holding
 * the parsed command, an MCI error code and whether the verb was known. The command carries
 * action, alias, value, channels and path. Each test runs a table of strings through one function
 * and compares field by field.
 */
#include "platform/mci_command.h"

#include <gtest/gtest.h>

#include "platform/mci.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::G;

// Verbs, keywords and aliases match regardless of case, and extra blanks and tabs around words are
// ignored. Each row leaves value and channels at their defaults unless it sets them. "All" selects
// both channels, while "Left" and "Right" select one each. Seek takes a number or "start" and
// "end".
TEST(MciCommand, ParsesEveryCommandThePlayerSends) {
  struct Case {
    std::string text;
    MciAction action;
    int64_t value = 0;
    MciChannels channels{};
  } cases[] = {
      {"Set AudioMCI Time Format MS", MciAction::kSetTimeFormatMs},
      {"set audiomci time format milliseconds", MciAction::kSetTimeFormatMs},
      {"Status AudioMCI Length", MciAction::kStatusLength},
      {"Status AudioMCI Position", MciAction::kStatusPosition},
      {"STATUS AudioMCI MODE", MciAction::kStatusMode},
      // The player formats the volume with a blank for its sign.
      {"Setaudio AudioMCI Volume TO  600", MciAction::kSetVolume, 600},
      {"Setaudio AudioMCI Volume TO  0", MciAction::kSetVolume, 0},
      {"Setaudio AudioMCI Volume to +1000", MciAction::kSetVolume, 1000},
      {"Setaudio AudioMCI OFF", MciAction::kSoundOff},
      {"Setaudio AudioMCI On", MciAction::kSoundOn},
      {"Set AudioMCI Audio All Off", MciAction::kChannelOff, 0, {true, true}},
      {"Set AudioMCI Audio All On", MciAction::kChannelOn, 0, {true, true}},
      {"Set AudioMCI Audio Left On", MciAction::kChannelOn, 0, {true, false}},
      {"Set AudioMCI Audio Right On", MciAction::kChannelOn, 0, {false, true}},
      {"Set AudioMCI Audio Left Off", MciAction::kChannelOff, 0, {true, false}},
      {"Set AudioMCI Audio Right Off", MciAction::kChannelOff, 0, {false, true}},
      {"Play AudioMCI", MciAction::kPlay},
      {"Pause AudioMCI", MciAction::kPause},
      {"Seek AudioMCI To 183040", MciAction::kSeek, 183040},
      {"Seek AudioMCI To 0", MciAction::kSeek, 0},
      {"seek AudioMCI to start", MciAction::kSeekToStart},
      {"Seek AudioMCI To End", MciAction::kSeekToEnd},
      {"\tClose   AudioMCI  ", MciAction::kClose},
  };
  for (const Case& c : cases) {
    MciParse p = ParseMciCommand(c.text);
    EXPECT_EQ(p.error, 0u) << c.text;
    EXPECT_EQ(p.command.action, c.action) << c.text;
    EXPECT_TRUE(SameAlias(p.command.alias, "AudioMCI")) << c.text;
    EXPECT_EQ(p.command.value, c.value) << c.text;
    EXPECT_EQ(p.command.channels.left, c.channels.left) << c.text;
    EXPECT_EQ(p.command.channels.right, c.channels.right) << c.text;
  }
}

// Open keeps the path's bytes exactly, and a quoted path may hold blanks. Without an Alias
// keyword, the alias is the path itself. Type, Parent and Style may follow the alias.
TEST(MciCommand, OpenTakesThePathWithItsBytesAndTheAlias) {
  struct Case {
    std::string text, path, alias;
  } cases[] = {
      {"Open /m/a.mp3 Alias AudioMCI Type MPEGVideo Parent 4721 Style Child", "/m/a.mp3", "AudioMCI"},
      {"Open \"/m/my song.wma\" Alias AudioMCI Type MPEGVideo Parent 0 Style Child", "/m/my song.wma", "AudioMCI"},
      {"open /m/b.mid type mpegvideo alias Song", "/m/b.mid", "Song"},
      {"Open /m/c.wav", "/m/c.wav", "/m/c.wav"},
      // Second bytes that look like marks, and upper-case letters, stay as they are.
      {"Open " + G("/歌/乗乚ABC.MP3") + " Alias AudioMCI", G("/歌/乗乚ABC.MP3"), "AudioMCI"},
      {"Open \"" + G("/新 歌/儈.mp3") + "\" Alias AudioMCI", G("/新 歌/儈.mp3"), "AudioMCI"},
  };
  for (const Case& c : cases) {
    MciParse p = ParseMciCommand(c.text);
    EXPECT_EQ(p.error, 0u) << c.text;
    EXPECT_EQ(p.command.action, MciAction::kOpen) << c.text;
    EXPECT_EQ(p.command.path, c.path) << c.text;
    EXPECT_EQ(p.command.alias, c.alias) << c.text;
  }
}

// Each malformed string maps to one MCI error code. knownVerb is false for an empty string, an
// unknown verb and an unclosed quote, so that quote is rejected before the verb is read. Missing
// words give the missing-parameter code and unknown or extra words the unrecognized one.
// Non-numbers and overflow give the bad-integer code. A volume above 1000 or below 0, or a
// negative seek, gives the range code. Type Cdaudio gives the driver code.
TEST(MciCommand, AnswersMalformedCommandsWithMciCodes) {
  struct Case {
    std::string text;
    uint32_t error;
    bool knownVerb;
  } cases[] = {
      {"", kMciErrUnrecognizedCommand, false},
      {"   ", kMciErrUnrecognizedCommand, false},
      {"Rewind AudioMCI", kMciErrUnrecognizedCommand, false},
      {"Play", kMciErrMissingParameter, true},
      {"Play AudioMCI Now", kMciErrUnrecognizedCommand, true},
      {"Status AudioMCI", kMciErrMissingParameter, true},
      {"Status AudioMCI Volume", kMciErrUnrecognizedCommand, true},
      {"Set AudioMCI Time Format", kMciErrMissingParameter, true},
      {"Set AudioMCI Time Format Frames", kMciErrUnrecognizedCommand, true},
      {"Set AudioMCI Audio Left", kMciErrMissingParameter, true},
      {"Set AudioMCI Audio Middle On", kMciErrUnrecognizedCommand, true},
      {"Setaudio AudioMCI Volume TO", kMciErrMissingParameter, true},
      {"Setaudio AudioMCI Volume TO  6OO", kMciErrBadInteger, true},
      {"Setaudio AudioMCI Volume TO  1001", kMciErrOutOfRange, true},
      {"Setaudio AudioMCI Volume TO -1", kMciErrOutOfRange, true},
      {"Setaudio AudioMCI Volume 600", kMciErrUnrecognizedCommand, true},
      {"Seek AudioMCI", kMciErrMissingParameter, true},
      {"Seek AudioMCI To", kMciErrMissingParameter, true},
      {"Seek AudioMCI To 1.5", kMciErrBadInteger, true},
      {"Seek AudioMCI To -5", kMciErrOutOfRange, true},
      {"Seek AudioMCI To 99999999999999999999", kMciErrBadInteger, true},
      {"Open", kMciErrMissingParameter, true},
      {"Open /m/a.mp3 Alias", kMciErrMissingParameter, true},
      {"Open /m/a.mp3 Alias AudioMCI Parent x12", kMciErrBadInteger, true},
      {"Open /m/a.mp3 Alias AudioMCI Type Cdaudio", kMciErrCannotLoadDriver, true},
      {"Open /m/a.mp3 Alias AudioMCI Colour Red", kMciErrUnrecognizedCommand, true},
      {"Open /m/a.mp3 Alias AudioMCI Shareable", kMciErrUnrecognizedCommand, true},
      {"Open \"/m/a b.mp3 Alias AudioMCI", kMciErrUnrecognizedCommand, false},
  };
  for (const Case& c : cases) {
    MciParse p = ParseMciCommand(c.text);
    EXPECT_EQ(p.error, c.error) << c.text;
    EXPECT_EQ(p.knownVerb, c.knownVerb) << c.text;
  }
}

TEST(MciCommand, KeepsTheAliasOfACommandWithABadArgument) {
  // The device must answer "unknown alias" before it looks at the arguments.
  MciParse p = ParseMciCommand("Status Other Bogus");
  // The alias stays in the result even though the argument fails.
  EXPECT_EQ(p.error, kMciErrUnrecognizedCommand);
  EXPECT_EQ(p.command.alias, "Other");
}

// Only an optional sign followed by digits is accepted, with no blanks. 999999999999999999,
// eighteen digits, is the largest value, and 10^18 is refused. SameAlias ignores ASCII case but
// compares the second byte of a GBK pair exactly.
TEST(MciCommand, IntegersAndAliases) {
  EXPECT_EQ(ParseMciInteger(" 600"), std::nullopt);  // blanks are the tokenizer's business
  EXPECT_EQ(ParseMciInteger("600"), 600);
  EXPECT_EQ(ParseMciInteger("+7"), 7);
  EXPECT_EQ(ParseMciInteger("-7"), -7);
  EXPECT_EQ(ParseMciInteger("-"), std::nullopt);
  EXPECT_EQ(ParseMciInteger("12a"), std::nullopt);
  EXPECT_EQ(ParseMciInteger("999999999999999999"), 999999999999999999);
  EXPECT_EQ(ParseMciInteger("1000000000000000000"), std::nullopt);
  EXPECT_TRUE(SameAlias("AudioMCI", "audiomci"));
  EXPECT_FALSE(SameAlias("AudioMCI", "AudioMC"));
  // A second byte that looks like "A" is no letter and keeps its case.
  EXPECT_FALSE(SameAlias("\x81\x41", "\x81\x61"));
}

// An empty name selects the desktop output and "null" the null output. "wav:" followed by a path
// writes to that file, blanks kept. An empty wav path or an unknown name gives nullopt.
TEST(MciCommand, AudioOutputs) {
  struct Case {
    std::string name;
    std::optional<AudioOutput::Kind> kind;
    std::string path;
  } cases[] = {
      {"", AudioOutput::Kind::kDesktop, ""},
      {"null", AudioOutput::Kind::kNull, ""},
      {"wav:/tmp/out put.wav", AudioOutput::Kind::kWav, "/tmp/out put.wav"},
      {"wav:", std::nullopt, ""},
      {"pulse", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    std::optional<AudioOutput> out = ParseAudioOutput(c.name);
    ASSERT_EQ(out.has_value(), c.kind.has_value()) << c.name;
    if (!out) continue;
    EXPECT_EQ(out->kind, *c.kind) << c.name;
    EXPECT_EQ(out->wavPath, c.path) << c.name;
  }
}

}  // namespace
}  // namespace htonal
