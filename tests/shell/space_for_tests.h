// The program's lyric-space configuration pointed at a test's server, and
// the bounded wait for what a worker thread does.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "lyricspace/space_config.h"
#include "platform/inet.h"

namespace htonal::test {

inline SpaceConfig ConfigFor(const FtpEndpoint& server) {
  SpaceConfig config;
  config.host = server.host;
  config.port = server.port;
  config.user = server.user;
  config.password = server.password;
  config.timeoutMs = server.timeoutMs;
  config.dateHost = "127.0.0.1";  // both servers on loopback: a local lyric space
  return config;
}

// True once ready() holds; polled for at most `limit`.
inline bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ready();
}

// The names in a folder (UTF-8), sorted.
inline std::set<std::string> NamesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Bytes a text transfer would change: line ends of both kinds, NUL, ^Z, high bytes.
inline std::string BinaryBytes(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) {
    bytes += std::string("\r\n\0\x1a\n\xff", 6);
    bytes += static_cast<char>(i & 0xff);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace htonal::test
