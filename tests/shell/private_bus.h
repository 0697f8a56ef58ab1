// A session bus of the test's own: dbus-daemon listening on a socket in a
// temporary folder, so the machine's session bus is never touched.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "test_support.h"

extern char** environ;

namespace htonal::test {

class PrivateBus {
 public:
  PrivateBus() {
    const std::string listen = "--address=unix:path=" + (dir_.path() / "bus").string();
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--nosyslog",
                          "--print-address", listen.c_str(), nullptr};
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&files, out[0]);
    // Its complaints as an unprivileged session bus are no news to the test.
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "dbus-daemon", &files, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
    ::close(out[1]);
    address_ = ReadAddress(out[0]);
    ::close(out[0]);
  }
  ~PrivateBus() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // The bus's address once the daemon listens; "" when it did not start.
  const std::string& Address() const { return address_; }

 private:
  // The daemon prints its address when it is ready: at most 10 s of waiting.
  static std::string ReadAddress(int fd) {
    std::string text;
    for (int i = 0; i < 100 && text.find('\n') == std::string::npos; ++i) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? "" : text.substr(0, end);
  }

  TempDir dir_;
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace htonal::test
