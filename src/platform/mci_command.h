// The words of the audio device's command strings. The parser knows every
// command the player sends but nothing of devices, so it runs without audio.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace htonal {

enum class MciAction {
  kOpen,
  kSetTimeFormatMs,
  kStatusLength,
  kStatusPosition,
  kStatusMode,
  kSetVolume,  // value 0..1000
  kSoundOn,    // "setaudio ... on": unmute
  kSoundOff,
  kChannelOn,  // "set ... audio all|left|right on"
  kChannelOff,
  kPlay,
  kPause,
  kSeek,  // value in ms
  kSeekToStart,
  kSeekToEnd,
  kClose,
};

struct MciChannels {
  bool left = false;
  bool right = false;
};

struct MciCommand {
  MciAction action = MciAction::kPlay;
  // The alias the command is for; for an open, the alias it gives (the file
  // path itself when no alias is given).
  std::string alias;
  std::string path;  // open: the file, GBK, without quotes
  int64_t value = 0;
  MciChannels channels;
};

// A command, or the error code that MCI answers for it. `command.alias` is
// filled whenever the command names one, even on error, because a device
// reports an unknown alias before a bad argument.
struct MciParse {
  uint32_t error = 0;
  bool knownVerb = false;
  MciCommand command;
};

MciParse ParseMciCommand(std::string_view text);

// A decimal with an optional sign, as the player formats it.
std::optional<int64_t> ParseMciInteger(std::string_view text);

// Aliases are compared as MCI does: without regard to ASCII case.
bool SameAlias(std::string_view a, std::string_view b);

// Where the audio goes, from HTONAL_AUDIO_SINK: "" = the desktop's output,
// "null" = discarded in real time, "wav:PATH" = recorded to a WAV file.
struct AudioOutput {
  enum class Kind { kDesktop, kNull, kWav };
  Kind kind = Kind::kDesktop;
  std::string wavPath;  // on-disk path
};
std::optional<AudioOutput> ParseAudioOutput(std::string_view name);

}  // namespace htonal
