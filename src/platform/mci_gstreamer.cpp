/*
 * Turns the player's MCI command strings into calls on a single GStreamer audio stream and answers
 * each with a code and an optional text. SendString parses the string and handles open on its own.
 * For any other command it checks the alias against the open stream, then passes the command to
 * Run. Open fills stream_ and alias_, close empties them, and a second open before a close is
 * refused. A malformed output leaves output_ empty, so every open fails.
 */
#include "platform/mci_gstreamer.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/gbk_text.h"
#include "platform/mci_audio_stream.h"
#include "platform/mci_command.h"
#include "platform/mci_file_check.h"

namespace htonal {
namespace {

constexpr std::size_t kMaxReplyBytes = 1023;  // the player's buffer holds 1024 with the NUL

MciReply Reply(uint32_t code, std::string text = {}) {
  // Cuts at a character boundary rather than at a byte, so a long text never ends in half a
  // character.
  text.resize(CharBoundaryPrefix(text, kMaxReplyBytes));
  return MciReply{code, std::move(text)};
}

class GstreamerDevice final : public MciDevice {
 public:
  explicit GstreamerDevice(std::optional<AudioOutput> output) : output_(std::move(output)) {}
  MciReply SendString(std::string_view text) override;

 private:
  MciReply Open(const MciCommand& c);
  MciReply Run(const MciCommand& c);

  std::optional<AudioOutput> output_;  // none when the output was malformed
  std::string alias_;
  std::unique_ptr<AudioStream> stream_;
  uint32_t deviceCount_ = 0;  // MCI answers an open with the new device's id
};

MciReply GstreamerDevice::SendString(std::string_view text) {
  MciParse parse = ParseMciCommand(text);
  if (!parse.knownVerb) return Reply(parse.error);
  const MciCommand& c = parse.command;
  // Open is handled before any alias check, since its alias names a new device rather than the one
  // already open.
  if (c.action == MciAction::kOpen) return parse.error != 0 ? Reply(parse.error) : Open(c);
  // MCI names an unknown device before it looks at the arguments.
  bool knownAlias = stream_ && SameAlias(c.alias, alias_);
  if (!c.alias.empty() && !knownAlias) return Reply(kMciErrInvalidDeviceName);
  if (parse.error != 0) return Reply(parse.error);
  // Reached with an empty alias when no stream matches, for example when a command comes before
  // any open.
  if (!knownAlias) return Reply(kMciErrMissingParameter);
  stream_->ReadBus();
  return Run(c);
}

MciReply GstreamerDevice::Open(const MciCommand& c) {
  // One stream at a time: the alias slot is taken until it is closed.
  if (stream_) return Reply(kMciErrDuplicateAlias);
  if (!output_) return Reply(kMciErrCannotLoadDriver);
  std::string diskPath = DiskPath(c.path);
  // A nonzero code from the file check is the reply itself, and the stream is never opened.
  if (uint32_t refused = CheckSongFile(diskPath)) return Reply(refused);
  uint32_t error = 0;
  stream_ = AudioStream::Open(diskPath, *output_, error);
  if (!stream_) return Reply(error);
  alias_ = c.alias;
  // The counter is never reset on close: the first open answers "1", and the next one after a
  // close answers "2".
  return Reply(0, std::to_string(++deviceCount_));
}

MciReply GstreamerDevice::Run(const MciCommand& c) {
  switch (c.action) {
    case MciAction::kSetTimeFormatMs: return Reply(0);  // the only format this device keeps
    case MciAction::kStatusLength: return Reply(0, std::to_string(stream_->LengthMs()));
    case MciAction::kStatusPosition: return Reply(0, std::to_string(stream_->PositionMs()));
    case MciAction::kStatusMode: return Reply(0, std::string(stream_->Mode()));
    case MciAction::kSetVolume: stream_->SetVolume(c.value); return Reply(0);
    case MciAction::kSoundOn: stream_->SetSoundOn(true); return Reply(0);
    case MciAction::kSoundOff: stream_->SetSoundOn(false); return Reply(0);
    case MciAction::kChannelOn: stream_->SetChannel(c.channels, true); return Reply(0);
    case MciAction::kChannelOff: stream_->SetChannel(c.channels, false); return Reply(0);
    case MciAction::kPlay: return Reply(stream_->Play());
    case MciAction::kPause: return Reply(stream_->Pause());
    case MciAction::kSeek: return Reply(stream_->Seek(c.value));
    case MciAction::kSeekToStart: return Reply(stream_->Seek(0));
    case MciAction::kSeekToEnd: return Reply(stream_->SeekToEnd());
    case MciAction::kClose:
      // Dropping the stream frees the alias slot, so the next open is accepted.
      stream_.reset();
      alias_.clear();
      return Reply(0);
    // Open never gets here because SendString handles it, so it falls through to the unrecognized
    // reply.
    case MciAction::kOpen: break;
  }
  return Reply(kMciErrUnrecognizedCommand);
}

}  // namespace

std::unique_ptr<MciDevice> CreateAudioDevice() {
  const char* chosen = std::getenv("HTONAL_AUDIO_SINK");
  // An unset variable reads as "", the desktop's audio output.
  return CreateAudioDevice(chosen ? chosen : "");
}

std::unique_ptr<MciDevice> CreateAudioDevice(std::string_view output) {
  return std::make_unique<GstreamerDevice>(ParseAudioOutput(output));
}

}  // namespace htonal
