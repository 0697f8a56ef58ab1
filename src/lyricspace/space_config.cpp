/*
 * Builds the lyric-space connection settings from built-in defaults and environment variables,
 * formats numbers in the text form used for the built-in password, and decides whether a
 * connection counts as available.
 */
#include "lyricspace/space_config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/gbk_text.h"

namespace htonal {
namespace {

// The constants whose product is the shared account's password.
constexpr double kKeyFactor = 2520;
constexpr double kKeyBase = 538859;

// A variable that is set but empty counts as unset.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}

int PortOr(const char* name, int fallback) {
  const char* v = Env(name);
  if (v == nullptr) return fallback;
  int64_t port = ScaledValue(v, 1, 0, 65535);
  // A parsed value of 0 or less keeps the fallback, e.g. HTONAL_SPACE_PORT=0 leaves port 21.
  return port > 0 ? static_cast<int>(port) : fallback;
}

bool IsLoopback(std::string_view host) {
  return host == "localhost" || host == "::1" || host.starts_with("127.");
}

}  // namespace

// Example: -2.5 gives "-2.5" and 2.5 gives " 2.5". Trailing zeros are trimmed only from text with
// a point and no exponent.
std::string NumberText(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string text = buf;
  if (text.find('E') == std::string::npos && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return value >= 0 ? " " + text : text;
}

std::string BuiltInSpacePassword() { return NumberText(kKeyFactor * kKeyBase); }

FtpEndpoint SpaceConfig::Endpoint() const {
  FtpEndpoint e;
  e.host = host;
  e.port = port;
  e.user = user;
  e.password = password;
  e.passive = passive;
  e.timeoutMs = timeoutMs;
  return e;
}

SpaceConfig LoadSpaceConfig() {
  SpaceConfig c;
  c.password = BuiltInSpacePassword();
  if (const char* v = Env("HTONAL_SPACE_HOST")) c.host = v;
  c.port = PortOr("HTONAL_SPACE_PORT", c.port);
  if (const char* v = Env("HTONAL_SPACE_USER")) c.user = v;
  // Taken as it is: the built-in one begins with a blank too.
  if (const char* v = std::getenv("HTONAL_SPACE_PASSWORD")) c.password = v;
  // Any value other than "passive" selects active mode.
  if (const char* v = Env("HTONAL_SPACE_FTP_MODE")) c.passive = std::string_view(v) == "passive";
  if (const char* v = Env("HTONAL_DATE_HOST")) c.dateHost = v;
  c.datePort = PortOr("HTONAL_DATE_PORT", c.datePort);
  if (const char* v = Env("HTONAL_OFFLINE")) c.offline = std::string_view(v) == "1";
  return c;
}

int16_t ConnectionKind(const SpaceConfig& config) {
  if (config.offline) return 0;
  if (NonLoopbackInterfaceUp()) return 2;  // a network ("LAN")
  return IsLoopback(config.host) && IsLoopback(config.dateHost) ? 2 : 0;
}

}  // namespace htonal
