// The multimedia command-string interface: the player drives its audio device
// only through command strings such as "Open ... Alias AudioMCI ...",
// "Status AudioMCI Position" or "Play AudioMCI", and reads a code and a reply
// text back, as from the system's string-command call with a 1024-byte buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace htonal {

struct MciReply {
  uint32_t code = 0;  // 0 = success
  std::string text;   // the reply, at most 1023 bytes (e.g. "183040" for a length)
};

// Error codes of the command-string interface (a subset, with the platform's values).
inline constexpr uint32_t kMciErrUnrecognizedCommand = 261;
inline constexpr uint32_t kMciErrHardware = 262;
inline constexpr uint32_t kMciErrInvalidDeviceName = 263;
inline constexpr uint32_t kMciErrCannotLoadDriver = 266;
inline constexpr uint32_t kMciErrMissingParameter = 273;
inline constexpr uint32_t kMciErrFileNotFound = 275;
inline constexpr uint32_t kMciErrBadInteger = 270;
inline constexpr uint32_t kMciErrOutOfRange = 282;
inline constexpr uint32_t kMciErrDuplicateAlias = 289;
inline constexpr uint32_t kMciErrInvalidFile = 296;

class MciDevice {
 public:
  virtual ~MciDevice() = default;
  // Sends one command string (GBK; keywords without regard to case).
  virtual MciReply SendString(std::string_view command) = 0;
};

}  // namespace htonal
