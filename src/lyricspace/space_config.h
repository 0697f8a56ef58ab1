// Where the lyric space and the date server are, and how to reach them:
// built-in values (the local lyric space on 127.0.0.1), overridden by the
// environment variables the README lists.
#pragma once

#include <string>

#include "platform/inet.h"

namespace htonal {

struct SpaceConfig {
  std::string host = "127.0.0.1";
  int port = 21;
  std::string user = "vidarurod";
  std::string password;  // the text form of the program's own number, leading blank and all
  bool passive = false;  // active FTP unless asked
  std::string dateHost = "127.0.0.1";
  int datePort = 80;
  bool offline = false;  // no connection at all
  int32_t timeoutMs = 30000;

  FtpEndpoint Endpoint() const;
};

// The shared account's password: a number computed from constants of the
// program, written as text with up to 15 significant digits and a blank in
// front of a value that is not negative.
std::string BuiltInSpacePassword();
// The text form of a number: up to 15 significant digits, a leading blank
// before a non-negative value, nothing trimmed.
std::string NumberText(double value);

// The built-in values with HTONAL_SPACE_HOST, HTONAL_SPACE_PORT,
// HTONAL_SPACE_USER, HTONAL_SPACE_PASSWORD (taken as it is, blanks included),
// HTONAL_SPACE_FTP_MODE (active or passive), HTONAL_DATE_HOST,
// HTONAL_DATE_PORT and HTONAL_OFFLINE=1 applied.
SpaceConfig LoadSpaceConfig();

// Non-zero when the computer reports an internet connection: a network
// interface other than loopback is up, or both servers are on loopback (a
// local lyric space). 0 when offline.
int16_t ConnectionKind(const SpaceConfig& config);

}  // namespace htonal
