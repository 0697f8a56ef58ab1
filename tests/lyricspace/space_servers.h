// A lyric space for tests: the server kit (kit/space-kit.sh) laid out in a
// temporary folder and served by pure-ftpd on a free loopback port, with the
// date server beside it when asked. The servers stop with the object.
//
//   SpaceServers space;                       // or SpaceServers space({.withDateServer = true});
//   ASSERT_EQ(space.failure(), "");
//   auto session = FtpSession::Open(space.Endpoint());
//   space.PutFile(G("vlrc/") + name, bytes);  // server files, named by their GBK bytes
//
// Link it with htonal_use_space_servers(target) in tests/CMakeLists.txt.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inet.h"
#include "test_support.h"

namespace htonal::test {

// The shared account as the program has it built in.
inline constexpr std::string_view kSpaceUser = "vidarurod";
inline constexpr std::string_view kSpacePassword = " 1357924680";
// The uid and gid of the FTP sessions: files put by a test belong to them.
inline constexpr int kSpaceFileOwner = 65534;

struct SpaceServerOptions {
  bool withDateServer = false;
  std::optional<std::string> fixedDate;  // the Date header's text, else the clock's
  bool silentDate = false;               // the date server accepts and never answers
};

class SpaceServers {
 public:
  explicit SpaceServers(const SpaceServerOptions& options = {});
  ~SpaceServers();
  SpaceServers(const SpaceServers&) = delete;
  SpaceServers& operator=(const SpaceServers&) = delete;

  // "" when the servers run; else what went wrong (with the kit's output).
  const std::string& failure() const { return failure_; }

  FtpEndpoint Endpoint(int32_t timeoutMs = 5000) const;
  int ftpPort() const { return ftpPort_; }
  int datePort() const { return datePort_; }

  // The folder served as "/"; a server file is root() / its GBK bytes.
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path ServerPath(std::string_view gbkPath) const;
  // Puts a file straight into the space, owned by the FTP account.
  void PutFile(std::string_view gbkPath, std::string_view bytes) const;
  std::optional<std::string> FileBytes(std::string_view gbkPath) const;

 private:
  bool Start(const SpaceServerOptions& options);

  TempDir temp_;
  std::filesystem::path root_;
  int ftpPort_ = 0;
  int datePort_ = 0;
  bool started_ = false;
  std::string failure_;
};

// A port on 127.0.0.1 that nothing listened on a moment ago.
int FreeLoopbackPort();
// True once 127.0.0.1:port accepts a connection, within `limit`.
bool WaitForLoopbackPort(int port, std::chrono::milliseconds limit);

// A program run to its end (at most `limit`, then killed): exit status
// (-1 when it did not end normally) and its output (stdout and stderr).
struct ProgramResult {
  int status = -1;
  std::string output;
};
ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

}  // namespace htonal::test
