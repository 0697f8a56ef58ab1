// A small FTP server on 127.0.0.1, run on a thread of the test, for what a
// real server will not do on demand: fall silent after the greeting or the
// login, stall in the middle of a listing or a download, drop the control
// connection, refuse MLSD, fall silent for good at any command. It serves one
// flat folder (every CWD succeeds) in active (EPRT, PORT) and passive (EPSV,
// PASV) mode, keeps what is stored (STOR) beside the planned files, and
// records every command line it receives. A stall lasts until the client
// hangs up or the server object ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lyricspace/loopback_listener.h"
#include "platform/inet.h"

namespace htonal::test {

class FakeFtpServer {
 public:
  enum class Fault {
    kNone,
    kSilentGreeting,    // accepts the connection, never says a word
    kSilentAfterLogin,  // answers the login, then nothing
    kStallListing,      // sends the first listing line, then stalls
    kStallDownload,     // sends the first half of a file, then stalls
    kDropAfterLogin,    // answers the login, then closes on the next command
  };
  struct Plan {
    Fault fault = Fault::kNone;
    bool refuseMlsd = false;
    // The server stops for good at the silentAtOccurrence-th command with
    // this verb (counted over all connections): it says nothing more on that
    // connection and greets no later one. "" for never.
    std::string silentAtVerb{};
    int silentAtOccurrence = 1;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  };

  explicit FakeFtpServer(Plan plan);
  ~FakeFtpServer();
  FakeFtpServer(const FakeFtpServer&) = delete;
  FakeFtpServer& operator=(const FakeFtpServer&) = delete;

  int port() const { return listener_.port(); }
  // Any user and password log in.
  FtpEndpoint Endpoint(int32_t timeoutMs = 1500) const;
  std::vector<std::string> Commands() const;  // command lines, in order, without CR LF
  int Connections() const { return connections_; }

 private:
  class Session;
  void Serve(int control);
  void Record(std::string line);
  // True once the server has fallen silent (this line may be what does it).
  bool FallsSilentAt(const std::string& line);
  void Store(std::string name, std::string bytes);
  std::optional<std::string> StoredFile(const std::string& name) const;

  Plan plan_;
  std::atomic<int> connections_{0};
  std::atomic<bool> silenced_{false};
  int silentCount_ = 0;  // the server thread's own
  mutable std::mutex mutex_;
  std::vector<std::string> commands_;
  std::vector<std::pair<std::string, std::string>> stored_;
  LoopbackListener listener_{[this](int control) { Serve(control); }};  // last: it starts serving
};

}  // namespace htonal::test
