// htonal-date-server: a minimal web server on 127.0.0.1 for the network date.
// Every request gets an HTTP/1.0 response whose "Date:" header carries the
// current time in RFC 1123 form (GMT), or a fixed text given with --date.
// With --silent it accepts connections and never answers (time-out tests).
//
//   htonal-date-server --port N [--date "Tue, 15 Jul 2008 15:59:59 GMT"] [--silent]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxRequestBytes = 8192;
constexpr auto kRequestWait = std::chrono::seconds(2);
constexpr std::size_t kMaxClients = 64;
constexpr int kPollMs = 200;

struct Options {
  int port = 0;
  std::optional<std::string> date;
  bool silent = false;
};

struct Client {
  int fd = -1;
  std::string request;
  std::chrono::steady_clock::time_point since;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      options.port = std::atoi(argv[++i]);
    } else if (arg == "--date" && i + 1 < argc) {
      options.date = argv[++i];
    } else if (arg == "--silent") {
      options.silent = true;
    } else {
      return std::nullopt;
    }
  }
  if (options.port <= 0 || options.port > 65535) return std::nullopt;
  return options;
}

std::string HttpDateNow() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[64];
  // The C locale is in force: English day and month names.
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

std::string Response(const Options& options) {
  const std::string body = "hTonal date server\n";
  return "HTTP/1.0 200 OK\r\nDate: " + options.date.value_or(HttpDateNow()) +
         "\r\nServer: htonal-date-server\r\nContent-Type: text/plain\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

int Listen(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Reads what has arrived; true when the client is done talking: the blank
// line that ends a request, its end of stream, or enough bytes.
bool ReadRequest(Client& client) {
  char buffer[2048];
  ssize_t got = recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got <= 0) return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
  client.request.append(buffer, static_cast<std::size_t>(got));
  return client.request.find("\r\n\r\n") != std::string::npos ||
         client.request.find("\n\n") != std::string::npos || client.request.size() >= kMaxRequestBytes;
}

class Server {
 public:
  Server(const Options& options, int listenFd) : options_(options), listenFd_(listenFd) {}

  void Run() {
    for (;;) {
      std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
      for (const Client& client : clients_) fds.push_back({client.fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), kPollMs) < 0 && errno != EINTR) return;
      if (fds[0].revents & POLLIN) Accept();
      ServeClients(fds);
    }
  }

 private:
  void Accept() {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    if (clients_.size() >= kMaxClients) {
      close(clients_.front().fd);
      clients_.pop_front();
    }
    clients_.push_back({fd, {}, std::chrono::steady_clock::now()});
  }

  // fds[1..] match clients_ as they were before Accept added one at the end.
  void ServeClients(const std::vector<pollfd>& fds) {
    const auto now = std::chrono::steady_clock::now();
    std::deque<Client> kept;
    for (std::size_t i = 0; i < clients_.size(); ++i) {
      Client& client = clients_[i];
      const bool readable = i + 1 < fds.size() && (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR));
      if (!Serve(client, readable, now)) {
        close(client.fd);
      } else {
        kept.push_back(std::move(client));
      }
    }
    clients_ = std::move(kept);
  }

  // False when the client is finished with.
  bool Serve(Client& client, bool readable, std::chrono::steady_clock::time_point now) {
    if (options_.silent) return !readable || StillThere(client.fd);
    bool done = readable && ReadRequest(client);
    if (!done && now - client.since < kRequestWait) return true;
    SendAll(client.fd, Response(options_));
    return false;
  }

  // Silent mode reads and drops what arrives; false once the client hung up.
  static bool StillThere(int fd) {
    char buffer[2048];
    ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
  }

  Options options_;
  int listenFd_;
  std::deque<Client> clients_;
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: htonal-date-server --port N [--date TEXT] [--silent]\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  int fd = Listen(options->port);
  if (fd < 0) {
    std::fprintf(stderr, "htonal-date-server: cannot listen on 127.0.0.1:%d: %s\n", options->port,
                 std::strerror(errno));
    return 1;
  }
  Server(*options, fd).Run();
  close(fd);
  return 1;
}
