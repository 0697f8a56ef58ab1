// htonal-mci: drives the audio device with command strings, one a line.
//
//   htonal-mci < commands.txt
//
// Each line of standard input (UTF-8; a trailing CR is dropped) is sent to the
// device as the player sends it, e.g.
//   Open "/music/my song.mp3" Alias AudioMCI Type MPEGVideo Parent 0 Style Child
//   Set AudioMCI Time Format MS
//   Play AudioMCI
//   Status AudioMCI Position
// and answered by one line "CODE REPLY" (a single blank even when the reply is
// empty; code 0 is success). One more command belongs to the tool itself:
//   Wait MS   sleeps MS milliseconds so the song can play, and answers "0 ".
// The output follows HTONAL_AUDIO_SINK: unset = the desktop's audio output,
// "null" = discarded in real time, "wav:PATH" = recorded to a WAV file.
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "platform/codepage.h"
#include "platform/gbk_text.h"
#include "platform/mci.h"
#include "platform/mci_command.h"
#include "platform/mci_gstreamer.h"

namespace {

constexpr std::string_view kWait = "wait";

// The tool's own "Wait MS"; nullopt for a line that goes to the device.
std::optional<htonal::MciReply> RunWait(std::string_view line) {
  std::string_view rest = htonal::TrimLeadingSpaces(line);
  if (!htonal::StartsWithNoCase(rest, kWait)) return std::nullopt;
  rest.remove_prefix(kWait.size());
  if (!rest.empty() && rest[0] != ' ') return std::nullopt;
  rest = htonal::TrimSpaces(rest);
  if (rest.empty()) return htonal::MciReply{htonal::kMciErrMissingParameter, ""};
  std::optional<int64_t> ms = htonal::ParseMciInteger(rest);
  if (!ms || *ms < 0) return htonal::MciReply{htonal::kMciErrBadInteger, ""};
  std::this_thread::sleep_for(std::chrono::milliseconds(*ms));
  return htonal::MciReply{0, ""};
}

}  // namespace

int main(int argc, char**) {
  if (argc > 1) {
    std::cerr << "usage: htonal-mci < commands (one command string a line; \"Wait MS\" sleeps)\n";
    return 2;
  }
  std::unique_ptr<htonal::MciDevice> device = htonal::CreateAudioDevice();
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::optional<htonal::MciReply> reply = RunWait(line);
    if (!reply) reply = device->SendString(htonal::Utf8ToGbk(line));
    std::cout << reply->code << ' ' << htonal::GbkToUtf8(reply->text) << std::endl;
  }
  return 0;
}
