// The player's audio device: its MCI command strings played with GStreamer.
// One alias is open at a time. Where the sound goes is the device's output:
// "" = the desktop's audio output, "null" = discarded but in real time,
// "wav:PATH" = what the user would hear, recorded to a WAV file in real time.
#pragma once

#include <memory>
#include <string_view>

#include "platform/mci.h"

namespace htonal {

// The output named by the environment variable HTONAL_AUDIO_SINK.
std::unique_ptr<MciDevice> CreateAudioDevice();
// An output of the same form given directly. A malformed one fails every open.
std::unique_ptr<MciDevice> CreateAudioDevice(std::string_view output);

}  // namespace htonal
