/*
 * Runs the scripted server. Serve counts each accepted control connection and runs one Session on
 * it. The Session greets, reads lines ended by CRLF or LF, records them, checks the planned faults
 * and answers each verb. Data goes through OpenData, which either connects out to the address the
 * last EPRT or PORT named, or accepts once on the socket the last EPSV or PASV opened; the mode is
 * spent after one transfer. Uploads land in stored_, which File checks before the planned files,
 * so a stored name shadows a planned one for SIZE and RETR. Listings show only planned files. The
 * command log and stored_ are shared with the test thread under mutex_.
 */
#include "lyricspace/fake_ftp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace htonal::test {
namespace {

constexpr int kPollMs = 50;
constexpr int kAcceptDataMs = 3000;

// Only ASCII letters change, so "retr" and "RETR" match the same verb.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

// Holds one control connection's state: unread input, the login flag, and the data mode with its
// address or listening socket. It closes passiveFd_ itself, while Serve closes control_.
class FakeFtpServer::Session {
 public:
  Session(FakeFtpServer& server, int control) : server_(server), control_(control) {}
  ~Session() {
    if (passiveFd_ >= 0) close(passiveFd_);
  }

  void Run() {
    // kSilentGreeting, or silence set by FallsSilentAt on an earlier connection, means no greeting
    // at all.
    if (plan().fault == Fault::kSilentGreeting || server_.silenced_) return StallUntilClosed();
    Reply("220 fake server ready");
    std::string line;
    while (ReadLine(line)) {
      // Lines are recorded before any fault check, so the command that triggers silence or a drop
      // still appears in Commands().
      server_.Record(line);
      if (server_.FallsSilentAt(line)) return StallUntilClosed();
      // Only PWD sets loggedIn_, so these faults fire on the command after PWD, once PWD's own
      // reply has gone out.
      if (loggedIn_ && plan().fault == Fault::kSilentAfterLogin) return StallUntilClosed();
      if (loggedIn_ && plan().fault == Fault::kDropAfterLogin) return;
      if (!Handle(line)) return;
    }
  }

 private:
  const FakeFtpServer::Plan& plan() const { return server_.plan_; }

  bool Stopping() const { return server_.listener_.Stopping(); }

  // Always true: a reply keeps the session going.
  bool Reply(std::string_view text) {
    SendAll(control_, std::string(text) + "\r\n");
    return true;
  }

  // False when the client hung up or the server is stopping.
  bool ReadLine(std::string& line) {
    for (;;) {
      std::size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        // One CR is stripped, so CRLF and bare LF lines read alike. A fragment without a newline
        // stays buffered until more arrives.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        buffer_.erase(0, end + 1);
        return true;
      }
      if (!WaitReadable()) return false;
      char chunk[1024];
      ssize_t got = recv(control_, chunk, sizeof chunk, 0);
      if (got <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // Polls in 50 ms steps so a stopping listener is noticed within one step. EINTR and time-outs
  // loop again.
  bool WaitReadable() {
    while (!Stopping()) {
      pollfd entry{control_, POLLIN, 0};
      int ready = poll(&entry, 1, kPollMs);
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
    return false;
  }

  // Says nothing more, reads and drops what comes, until the client goes.
  void StallUntilClosed() {
    char chunk[1024];
    while (WaitReadable()) {
      if (recv(control_, chunk, sizeof chunk, 0) <= 0) return;
    }
  }

  bool Handle(const std::string& line) {
    // Without a blank the whole line is the verb and arg is empty. With one, everything after the
    // first blank is the argument, blanks included.
    const std::size_t blank = line.find(' ');
    const std::string verb = Upper(line.substr(0, blank));
    const std::string arg = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (verb == "USER") return Reply("331 password please");
    if (verb == "PASS") return Reply("230 logged in");
    if (verb == "PWD") {
      loggedIn_ = true;  // curl's login ends with PWD
      return Reply("257 \"/\" is the current folder");
    }
    if (verb == "CWD") return Reply("250 folder changed");
    if (verb == "TYPE") return Reply("200 type set");
    if (verb == "EPRT") return Reply(ParseEprt(arg) ? "200 EPRT ok" : "501 bad EPRT");
    if (verb == "PORT") return Reply(ParsePort(arg) ? "200 PORT ok" : "501 bad PORT");
    if (verb == "EPSV" || verb == "PASV") return EnterPassive(verb == "EPSV");
    // refuseMlsd answers 500 here, the same code as an unknown verb.
    if (verb == "MLSD") return plan().refuseMlsd ? Reply("500 unknown command") : SendListing(true);
    if (verb == "LIST") return SendListing(false);
    if (verb == "RETR") return SendFile(arg);
    if (verb == "STOR") return ReceiveFile(arg);
    if (verb == "SIZE") {
      std::optional<std::string> bytes = File(arg);
      return Reply(bytes ? "213 " + std::to_string(bytes->size()) : "550 no such file");
    }
    if (verb == "QUIT") {
      Reply("221 bye");
      return false;  // ends the session
    }
    return Reply("502 not here");
  }

  // A stored file, else a planned one.
  std::optional<std::string> File(const std::string& name) const {
    if (std::optional<std::string> stored = server_.StoredFile(name)) return stored;
    for (const auto& [fileName, bytes] : plan().files) {
      if (fileName == name) return bytes;
    }
    return std::nullopt;
  }

  bool ParseEprt(const std::string& arg) {
    // |1|127.0.0.1|port|
    char host[64] = {};
    int port = 0;
    // Only the form with a dotted IPv4 host is taken. Anything else gets 501 and leaves the
    // previous mode as it was.
    if (std::sscanf(arg.c_str(), "|1|%63[0-9.]|%d|", host, &port) != 2) return false;
    active_ = LoopbackAddress(port);
    inet_pton(AF_INET, host, &active_.sin_addr);
    mode_ = Mode::kActive;
    return true;
  }

  bool ParsePort(const std::string& arg) {
    int h[4];
    int p[2];
    if (std::sscanf(arg.c_str(), "%d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]) != 6) return false;
    // The port is p1*256+p2, so PORT 127,0,0,1,4,1 names port 1025.
    active_ = LoopbackAddress(p[0] * 256 + p[1]);
    const std::string host = std::to_string(h[0]) + "." + std::to_string(h[1]) + "." + std::to_string(h[2]) + "." +
                             std::to_string(h[3]);
    inet_pton(AF_INET, host.c_str(), &active_.sin_addr);
    mode_ = Mode::kActive;
    return true;
  }

  bool EnterPassive(bool extended) {
    // A second EPSV or PASV replaces the earlier listening socket.
    if (passiveFd_ >= 0) close(passiveFd_);
    int port = 0;
    passiveFd_ = ListenLoopback(port);
    mode_ = Mode::kPassive;
    if (extended) return Reply("229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
    // PASV splits the port the same way: port 1025 is sent as 4,1.
    return Reply("227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                 std::to_string(port % 256) + ")");
  }

  int OpenData() {
    if (mode_ == Mode::kActive) {
      int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&active_), sizeof active_) == 0) return fd;
      if (fd >= 0) close(fd);
      return -1;
    }
    if (mode_ == Mode::kPassive && passiveFd_ >= 0) {
      pollfd entry{passiveFd_, POLLIN, 0};
      // Waits at most 3 s for the client, accepts once, and closes the listener either way. It
      // returns -1 on a time-out.
      int fd = poll(&entry, 1, kAcceptDataMs) > 0 ? accept4(passiveFd_, nullptr, nullptr, SOCK_CLOEXEC) : -1;
      close(passiveFd_);
      passiveFd_ = -1;
      return fd;
    }
    // No EPRT, PORT, EPSV or PASV since the last transfer means no data connection.
    return -1;
  }

  // Sends bytes over a data connection; with stallAfter, only that many,
  // and then the session stalls. False when the session is over.
  bool Transfer(std::string_view bytes, std::size_t stallAfter) {
    // 150 goes out before the data connection exists, so a failed connection gives 150 and then
    // 425.
    Reply("150 opening data connection");
    int data = OpenData();
    mode_ = Mode::kNone;
    if (data < 0) return Reply("425 no data connection");
    // stallAfter equal to the size means a whole transfer. An 11-byte file stalled at 11/2 sends 5
    // bytes, waits until the client hangs up, and never sends 226.
    const bool stall = stallAfter < bytes.size();
    SendAll(data, bytes.substr(0, stallAfter));
    if (stall) StallUntilClosed();
    close(data);
    // Returning false ends Run, and Serve then closes the control connection.
    if (stall) return false;
    Reply("226 transfer complete");
    return true;
  }

  bool SendListing(bool mlsd) {
    std::string listing = mlsd ? "type=cdir;size=0; .\r\ntype=dir;size=0; sub\r\n"
                               : "total 3\r\ndrwxr-xr-x    2 ftp      ftp          4096 Jan 01 12:00 sub\r\n";
    for (const auto& [name, bytes] : plan().files) {
      const std::string size = std::to_string(bytes.size());
      listing += mlsd ? "type=file;size=" + size + ";modify=20260101120000; " + name + "\r\n"
                      : "-rw-r--r--    1 ftp      ftp      " + size + " Jan 01 12:00 " + name + "\r\n";
    }
    const bool stall = plan().fault == Fault::kStallListing;
    // The stall point is just past the first line's LF: the cdir entry for MLSD, the total line
    // for LIST.
    return Transfer(listing, stall ? listing.find('\n') + 1 : listing.size());
  }

  bool SendFile(const std::string& name) {
    std::optional<std::string> bytes = File(name);
    if (!bytes) return Reply("550 no such file");
    const bool stall = plan().fault == Fault::kStallDownload;
    return Transfer(*bytes, stall ? bytes->size() / 2 : bytes->size());
  }

  // Takes the bytes of an upload until the client closes the data connection.
  bool ReceiveFile(const std::string& name) {
    Reply("150 ready for the data");
    int data = OpenData();
    mode_ = Mode::kNone;
    if (data < 0) return Reply("425 no data connection");
    std::string bytes;
    // Reads until the client closes the data connection. There is no size limit and no time-out;
    // only the server stopping ends it early.
    for (;;) {
      pollfd entry{data, POLLIN, 0};
      if (Stopping()) break;
      if (poll(&entry, 1, kPollMs) <= 0) continue;
      char chunk[4096];
      ssize_t got = recv(data, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    close(data);
    // When the server is stopping, nothing of the partial upload is kept.
    if (Stopping()) return false;
    server_.Store(name, std::move(bytes));
    return Reply("226 stored");
  }

  enum class Mode { kNone, kActive, kPassive };

  FakeFtpServer& server_;
  int control_;
  std::string buffer_;
  bool loggedIn_ = false;
  Mode mode_ = Mode::kNone;
  sockaddr_in active_{};
  int passiveFd_ = -1;
};

FakeFtpServer::FakeFtpServer(Plan plan) : plan_(std::move(plan)) {}

FakeFtpServer::~FakeFtpServer() { listener_.Stop(); }

// The user and password are fixed, since any pair logs in; timeoutMs is passed through as given.
FtpEndpoint FakeFtpServer::Endpoint(int32_t timeoutMs) const {
  FtpEndpoint endpoint;
  endpoint.host = "127.0.0.1";
  endpoint.port = port();
  endpoint.user = "tester";
  endpoint.password = "secret";
  endpoint.timeoutMs = timeoutMs;
  return endpoint;
}

std::vector<std::string> FakeFtpServer::Commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

void FakeFtpServer::Record(std::string line) {
  std::lock_guard<std::mutex> lock(mutex_);
  commands_.push_back(std::move(line));
}

// silentCount_ counts matching verbs over all connections, and silentAtOccurrence 1 silences at
// the first one. Once silenced_ is set it stays set, and Run checks it before greeting any later
// session.
bool FakeFtpServer::FallsSilentAt(const std::string& line) {
  if (silenced_) return true;
  if (plan_.silentAtVerb.empty()) return false;
  const std::string verb = Upper(line.substr(0, line.find(' ')));
  if (verb == Upper(plan_.silentAtVerb) && ++silentCount_ >= plan_.silentAtOccurrence) silenced_ = true;
  return silenced_;
}

// A second upload to a name replaces its bytes in place, so names keep the order of their first
// upload.
void FakeFtpServer::Store(std::string name, std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [fileName, stored] : stored_) {
    if (fileName == name) {
      stored = std::move(bytes);
      return;
    }
  }
  stored_.emplace_back(std::move(name), std::move(bytes));
}

std::optional<std::string> FakeFtpServer::StoredFile(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [fileName, bytes] : stored_) {
    if (fileName == name) return bytes;
  }
  return std::nullopt;
}

// Every accepted connection is counted, including one that gets no greeting.
void FakeFtpServer::Serve(int control) {
  ++connections_;
  Session(*this, control).Run();
  close(control);
}

}  // namespace htonal::test
