/*
 * Test helpers that start, reach and stop the lyric-space servers through a shell kit.
 * FreeLoopbackPort picks a port by opening and closing a loopback listener. WaitForLoopbackPort
 * polls a port by connecting to it. RunProgram runs a command with stdout and stderr gathered in
 * one pipe, under a time limit. SpaceServers makes up to three start attempts, keeps the last
 * failure text and stops the kit when destroyed; Endpoint, PutFile and FileBytes then reach the
 * FTP server and the files under its root.
 */
#include "lyricspace/space_servers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "lyricspace/loopback_listener.h"

// Passed to posix_spawnp so that the child gets the test's environment.
extern char** environ;

namespace htonal::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kKitLimit = std::chrono::seconds(30);
constexpr auto kPortWait = std::chrono::seconds(10);
// Each attempt asks for fresh ports.
constexpr int kStartAttempts = 3;

// Reads the child's output until it closes the pipe or the deadline passes.
std::string ReadUntilClosed(int fd, Clock::time_point deadline, bool& closed) {
  std::string output;
  closed = false;
  while (Clock::now() < deadline) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      closed = got == 0 || errno != EINTR;
      if (closed) break;
      continue;
    }
    output.append(buffer, static_cast<std::size_t>(got));
  }
  return output;
}

}  // namespace

// Port 0 lets ListenLoopback choose a free port, which is closed at once. Another process may take
// it before it is used.
int FreeLoopbackPort() {
  int port = 0;
  int fd = ListenLoopback(port);
  if (fd >= 0) close(fd);
  return port;
}

// A do-while loop, so even a 0 ms limit makes one attempt. Attempts are 50 ms apart.
bool WaitForLoopbackPort(int port, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  do {
    int fd = ConnectLoopback(port);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < deadline);
  return false;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  ProgramResult result;
  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the child except where they are duplicated onto its fds
  // 1 and 2.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin is /dev/null, and stdout and stderr share the pipe's write end, so the output
  // interleaves as written.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that end of file arrives once the child's copies are
  // closed.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    result.output = "cannot start " + argv[0];
    return result;
  }
  bool closed = false;
  result.output = ReadUntilClosed(pipeFds[0], Clock::now() + limit, closed);
  close(pipeFds[0]);
  // Output still open at the deadline: the child is killed and then reaped.
  if (!closed) kill(pid, SIGKILL);
  int status = 0;
  // status is set only on a normal exit; a killed or signalled child leaves the result's default.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

SpaceServers::SpaceServers(const SpaceServerOptions& options) : root_(temp_.path() / "space") {
  // Stops at the first successful attempt. failure_ keeps the last attempt's text.
  for (int attempt = 0; attempt < kStartAttempts && !started_; ++attempt) started_ = Start(options);
}

SpaceServers::~SpaceServers() {
  // Stops the kit whether or not the start succeeded.
  RunProgram({"bash", HTONAL_SPACE_KIT, "--stop", root_.string()}, kKitLimit);
}

bool SpaceServers::Start(const SpaceServerOptions& options) {
  // A port taken between the look-up and the kit's start fails this attempt only.
  ftpPort_ = FreeLoopbackPort();
  std::vector<std::string> argv = {"bash", HTONAL_SPACE_KIT, root_.string(), std::to_string(ftpPort_),
                                   "--password", std::string(kSpacePassword)};
  if (options.withDateServer) {
    datePort_ = FreeLoopbackPort();
    argv.insert(argv.end(), {"--date-port", std::to_string(datePort_), "--date-server", HTONAL_DATE_SERVER_BINARY});
    // The fixed date and the silent flag are passed only together with the date server.
    if (options.fixedDate) argv.insert(argv.end(), {"--date", *options.fixedDate});
    if (options.silentDate) argv.push_back("--date-silent");
  }
  ProgramResult kit = RunProgram(argv, kKitLimit);
  if (kit.status != 0) {
    failure_ = "space-kit.sh failed (" + std::to_string(kit.status) + "): " + kit.output;
    // Stops whatever part of the kit did start, before the next attempt.
    RunProgram({"bash", HTONAL_SPACE_KIT, "--stop", root_.string()}, kKitLimit);
    return false;
  }
  // The kit can exit 0 before its FTP server listens, so the port is waited for up to 10 s.
  if (!WaitForLoopbackPort(ftpPort_, kPortWait)) {
    failure_ = "the FTP server does not answer on port " + std::to_string(ftpPort_);
    return false;
  }
  // Clears a failure left by an earlier attempt.
  failure_.clear();
  return true;
}

// Loopback host, the started FTP port and the kit's user and password, with the caller's timeout.
FtpEndpoint SpaceServers::Endpoint(int32_t timeoutMs) const {
  FtpEndpoint endpoint;
  endpoint.host = "127.0.0.1";
  endpoint.port = ftpPort_;
  endpoint.user = std::string(kSpaceUser);
  endpoint.password = std::string(kSpacePassword);
  endpoint.timeoutMs = timeoutMs;
  return endpoint;
}

std::filesystem::path SpaceServers::ServerPath(std::string_view gbkPath) const {
  // On Linux a path is bytes: the GBK name is the file's name on disk.
  return root_ / std::string(gbkPath);
}

void SpaceServers::PutFile(std::string_view gbkPath, std::string_view bytes) const {
  const std::filesystem::path path = ServerPath(gbkPath);
  {
    // The inner scope closes the file before chown.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // chown needs root. When it fails, the written file stays as it is.
  if (chown(path.c_str(), kSpaceFileOwner, kSpaceFileOwner) != 0) {
    // Not root: the kit would not have started either; the write stands.
  }
}

std::optional<std::string> SpaceServers::FileBytes(std::string_view gbkPath) const {
  std::ifstream file(ServerPath(gbkPath), std::ios::binary);
  // nullopt when the file cannot be opened; an existing empty file gives an empty string.
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace htonal::test
