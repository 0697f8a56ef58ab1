// The internet layer against real servers on 127.0.0.1: pure-ftpd with the
// lyric space of the server kit, the kit's date server, and a fake FTP
// server for the faults a real one will not show on demand.
#include "platform/inet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "lyricspace/fake_ftp_server.h"
#include "lyricspace/space_servers.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::FakeFtpServer;
using test::G;
using test::SpaceServers;

using Clock = std::chrono::steady_clock;
// Only a guard against a hang: a silent server must end the step long before.
constexpr auto kHangGuard = std::chrono::seconds(10);

// The names of every match of a pattern in the session's current folder.
std::multiset<std::string> FindAll(FtpSession& session, std::string_view pattern) {
  // FindFirst starts the search and FindNext continues it until nullopt. The 1000-name cap ends
  // the loop if entries never stop coming. The multiset keeps a name listed twice as two entries.
  std::multiset<std::string> names;
  for (auto entry = session.FindFirst(pattern); entry && names.size() < 1000; entry = session.FindNext()) {
    names.insert(entry->name);
  }
  return names;
}

// The servers start once for the whole suite and are shared by every case, so files one case puts
// stay there for later cases. SetUp stops each case when the servers reported a failure.
class FtpSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { space_ = new SpaceServers(); }
  static void TearDownTestSuite() {
    delete space_;
    space_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(space_->failure(), ""); }

  // Gives a session already inside folder, or null when either the login or the folder change
  // fails, so callers test one pointer.
  static std::unique_ptr<FtpSession> OpenIn(const std::string& folder) {
    auto session = FtpSession::Open(space_->Endpoint());
    if (session && !session->ChangeFolder(folder)) session.reset();
    return session;
  }

  static inline SpaceServers* space_ = nullptr;
  const std::string lyricA_ = G("hTonal乐队 - 晨光小调 - 0 - VEKA");
  const std::string lyricB_ = G("乗风 - 乚字歌 - 95 - vekademo");
  const std::string lyricC_ = "Night Owls - Slow River - 184 - vekademo";
};

// Only the endpoint's own credentials log in. The same password without its leading blank is
// refused, and a port nobody listens on also gives null.
TEST_F(FtpSessionTest, LogsInWithTheSharedAccountOnly) {
  EXPECT_NE(FtpSession::Open(space_->Endpoint()), nullptr);
  FtpEndpoint wrong = space_->Endpoint();
  wrong.password = "1357924680";  // without the leading blank
  EXPECT_EQ(FtpSession::Open(wrong), nullptr);
  FtpEndpoint nobody = space_->Endpoint();
  nobody.port = test::FreeLoopbackPort();
  EXPECT_EQ(FtpSession::Open(nobody), nullptr);
}

// A failed ChangeFolder leaves the session where it was, so the second "*.use" search still finds
// the user file. "/" alone is the root, and an empty folder is refused.
TEST_F(FtpSessionTest, ChangeFolderKeepsThePlaceWhenItFails) {
  auto session = FtpSession::Open(space_->Endpoint());
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(FindAll(*session, "*"), (std::multiset<std::string>{"info", "ulrc", "user", "veka", "vlrc"}));
  ASSERT_TRUE(session->ChangeFolder("user/"));
  EXPECT_EQ(FindAll(*session, "*.use"), std::multiset<std::string>{"vekademo.use"});
  EXPECT_FALSE(session->ChangeFolder("nosuch/"));
  EXPECT_EQ(FindAll(*session, "*.use"), std::multiset<std::string>{"vekademo.use"});
  // A folder that begins with "/" is named from the root, wherever the session is.
  ASSERT_TRUE(session->ChangeFolder("/vlrc/"));
  EXPECT_EQ(FindAll(*session, "*.vek").size(), 3u);
  ASSERT_TRUE(session->ChangeFolder("/user/"));
  EXPECT_EQ(session->ReadFile("vekademo.use"),
            "Pass:vekademo1\r\nHint:favourite colour\r\nAnsw:blue\r\nPoin:20\r\nDate:AD12-01-2026");
  ASSERT_TRUE(session->ChangeFolder("/"));
  EXPECT_EQ(FindAll(*session, "v*"), (std::multiset<std::string>{"veka", "vlrc"}));
  EXPECT_FALSE(session->ChangeFolder(""));
}

TEST_F(FtpSessionTest, FindMatchesPatternsAndGivesSizes) {
  auto session = OpenIn("vlrc/");
  ASSERT_NE(session, nullptr);
  struct Case {
    std::string pattern;
    std::multiset<std::string> names;
  };
  const Case cases[] = {
      {"*.vek", {lyricA_ + ".vek", lyricB_ + ".vek", lyricC_ + ".vek"}},
      {"*.lrc", {lyricA_ + ".lrc", lyricB_ + ".lrc", lyricC_ + ".lrc"}},
      {"*.LRC", {}},
      {"?ight Owls - * - ??? - *.lrc", {lyricC_ + ".lrc"}},
      {G("乗*"), {lyricB_ + ".lrc", lyricB_ + ".vek"}},
      {G("* - 乚字歌 - *.vek"), {lyricB_ + ".vek"}},
      {"* - 0 - VEKA.lrc", {lyricA_ + ".lrc"}},
      {lyricC_ + ".vek", {lyricC_ + ".vek"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::U(c.pattern));
    EXPECT_EQ(FindAll(*session, c.pattern), c.names);
  }
  // For an exact name, FindFirst reports the byte size of the file on the server's disk and a
  // non-folder flag, and FindNext then ends the search.
  for (const std::string& name : {lyricA_ + ".lrc", lyricB_ + ".lrc", lyricB_ + ".vek"}) {
    auto entry = session->FindFirst(name);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->size, static_cast<int64_t>(std::filesystem::file_size(space_->ServerPath("vlrc/" + name))));
    EXPECT_FALSE(entry->folder);
    EXPECT_EQ(session->FindNext(), std::nullopt);
  }
}

TEST_F(FtpSessionTest, QuestionMarkIsOneByte) {
  space_->PutFile("ulrc/q", "1");
  space_->PutFile("ulrc/qq", "22");
  auto session = OpenIn("ulrc/");
  ASSERT_NE(session, nullptr);
  auto entry = session->FindFirst("?");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name, "q");
  EXPECT_EQ(entry->size, 1);
  EXPECT_EQ(session->FindNext(), std::nullopt);
  EXPECT_EQ(FindAll(*session, "??"), std::multiset<std::string>{"qq"});
}

// Ten rounds of all 256 byte values plus 16 bytes of mixed line ends give 10 × 272 = 2720 bytes,
// so any text-mode conversion would change the file. ReadChunk hands out at most 1024 bytes, which
// gives 1024, 1024 and 672. An empty chunk ends the loop, and the 100-chunk cap guards it.
TEST_F(FtpSessionTest, ReadsEveryByteUnchangedInChunksOf1024) {
  std::string bytes;
  for (int round = 0; round < 10; ++round) {
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    bytes += "line\r\nnext\nlast\r";
  }
  const std::string name = G("乗 binary ].bin");
  space_->PutFile("veka/" + name, bytes);
  auto session = OpenIn("veka/");
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->OpenRead(name));
  std::vector<std::size_t> sizes;
  std::string read;
  for (std::string chunk = session->ReadChunk(); !chunk.empty() && sizes.size() < 100; chunk = session->ReadChunk()) {
    sizes.push_back(chunk.size());
    read += chunk;
  }
  session->CloseFile();
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1024, 1024, bytes.size() - 2048}));
  // After CloseFile, ReadFile fetches the same bytes again in one call.
  EXPECT_EQ(session->ReadFile(name), bytes);
}

// A failed OpenRead leaves nothing open, so ReadChunk gives an empty string. ReadFile refuses a
// missing file, a folder's name and an empty name. The session still reads the next real file.
TEST_F(FtpSessionTest, MissingFileFailsAndTheSessionGoesOn) {
  auto session = OpenIn("vlrc/");
  ASSERT_NE(session, nullptr);
  EXPECT_FALSE(session->OpenRead("nosuch.vek"));
  EXPECT_EQ(session->ReadChunk(), "");
  EXPECT_EQ(session->ReadFile("nosuch.vek"), std::nullopt);
  EXPECT_EQ(session->ReadFile("vlrc"), std::nullopt);  // not a file of this folder
  EXPECT_EQ(session->ReadFile(""), std::nullopt);
  EXPECT_EQ(session->ReadFile(lyricB_ + ".vek"), "5-9-1");
}

// Each WriteFile replaces the whole file, so a shorter text leaves no tail of the old one. The
// third argument caps the bytes written at one less than itself. With 1024, 3000 bytes become
// 1023. With 1, the file ends up empty though the call succeeds.
TEST_F(FtpSessionTest, WriteCreatesReplacesWholeAndCutsToCapacity) {
  auto session = OpenIn("ulrc/");
  ASSERT_NE(session, nullptr);
  const std::string name = G("乗风 - 新歌] - 61 - vekademo.vek");
  const std::string server = "ulrc/" + name;

  ASSERT_TRUE(session->WriteFile(name, "0-0-0\r\n\x01\xff", 1024));
  EXPECT_EQ(space_->FileBytes(server), "0-0-0\r\n\x01\xff");

  ASSERT_TRUE(session->WriteFile(name, "1-0", 1024));
  EXPECT_EQ(space_->FileBytes(server), "1-0");  // nothing of the longer old text is left

  const std::string lyric(3000, 'x');
  ASSERT_TRUE(session->WriteFile(name, lyric, 1024));
  EXPECT_EQ(space_->FileBytes(server), lyric.substr(0, 1023));
  EXPECT_EQ(session->ReadFile(name), lyric.substr(0, 1023));

  ASSERT_TRUE(session->WriteFile(name, "abc", 1));
  EXPECT_EQ(space_->FileBytes(server), "");

  // The same steps in the open/write/close shape.
  ASSERT_TRUE(session->OpenWrite(name));
  EXPECT_TRUE(session->WriteAll("12-3-1"));
  session->CloseFile();
  EXPECT_EQ(session->ReadFile(name), "12-3-1");
}

// The folder belongs to the space's file owner and grants read and execute but no write to anyone.
// The account can enter and list it but cannot create files in it. Every write form fails, no file
// appears, and a name with "/" is refused as well.
TEST_F(FtpSessionTest, WriteRefusedWhereTheAccountMayNotWrite) {
  const std::filesystem::path locked = space_->root() / "locked";
  std::filesystem::create_directory(locked);
  ASSERT_EQ(chown(locked.c_str(), test::kSpaceFileOwner, test::kSpaceFileOwner), 0);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                           std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  auto session = OpenIn("locked/");
  ASSERT_NE(session, nullptr);
  EXPECT_FALSE(session->OpenWrite("a.vek"));
  EXPECT_FALSE(session->WriteAll("0-0-0"));
  EXPECT_FALSE(session->WriteFile("a.vek", "0-0-0", 1024));
  EXPECT_FALSE(std::filesystem::exists(locked / "a.vek"));
  EXPECT_FALSE(session->WriteFile("a/b.vek", "0-0-0", 1024));
  // The session is still good for the next step.
  ASSERT_TRUE(session->ChangeFolder("/ulrc/"));
  EXPECT_TRUE(session->WriteFile("after-refusal.vek", "0-0-0", 1024));
}

// Passive mode must read, write and list just as active mode does.
TEST_F(FtpSessionTest, PassiveModeReadsAndWritesToo) {
  FtpEndpoint endpoint = space_->Endpoint();
  endpoint.passive = true;
  auto session = FtpSession::Open(endpoint);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->ChangeFolder("ulrc/"));
  ASSERT_TRUE(session->WriteFile("passive.vek", "3-2-1", 1024));
  EXPECT_EQ(session->ReadFile("passive.vek"), "3-2-1");
  EXPECT_EQ(FindAll(*session, "passive.*"), std::multiset<std::string>{"passive.vek"});
}

// The fake server's record of the session: one login, the commands curl sent.
TEST(FtpSessionProtocol, OneLoginOneFolderChangeBinaryAndRawNames) {
  const std::string name = G("乗风 - 乚字歌.lrc");
  FakeFtpServer server({.files = {{name, "text\r\n"}}});
  {
    auto session = FtpSession::Open(server.Endpoint());
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->ChangeFolder("vlrc/"));
    ASSERT_TRUE(session->FindFirst("*.lrc").has_value());
    EXPECT_EQ(session->ReadFile(name), "text\r\n");
    EXPECT_EQ(session->ReadFile(name), "text\r\n");
  }
  EXPECT_EQ(server.Connections(), 1);
  const std::vector<std::string> commands = server.Commands();
  // Counts the recorded lines that begin with prefix; rfind from position 0 only tests the start.
  auto count = [&](std::string_view prefix) {
    return std::count_if(commands.begin(), commands.end(),
                         [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("USER "), 1);
  EXPECT_EQ(count("PASS secret"), 1);
  EXPECT_EQ(count("CWD vlrc"), 1);
  EXPECT_EQ(count("EPRT "), 3);  // active mode: one per transfer
  EXPECT_EQ(count("EPSV"), 0);
  EXPECT_EQ(count("RETR " + name), 2);  // the GBK bytes as they are
  EXPECT_EQ(count("TYPE I"), 1);      // binary for the files
  EXPECT_EQ(count("MLSD"), 1);
}

// When the server refuses MLSD, the session falls back to LIST. That path still gives sizes, the
// folder flag of "sub" and GBK names.
TEST(FtpSessionProtocol, ListsWithListWhereMlsdIsRefused) {
  FakeFtpServer server({.refuseMlsd = true,
                        .files = {{"a - b - 1 - c.lrc", std::string(321, 'x')}, {G("乗.vek"), "0-0-0"}}});
  auto session = FtpSession::Open(server.Endpoint());
  ASSERT_NE(session, nullptr);
  auto entry = session->FindFirst("*.lrc");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name, "a - b - 1 - c.lrc");
  EXPECT_EQ(entry->size, 321);
  EXPECT_EQ(session->FindNext(), std::nullopt);
  entry = session->FindFirst("*");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name, "sub");
  EXPECT_TRUE(entry->folder);
  EXPECT_EQ(FindAll(*session, "*.vek"), std::multiset<std::string>{G("乗.vek")});
}

// Runs one step of a session: true when it failed.
bool StepFails(FtpSession& session, std::string_view step) {
  // Each step name maps to one session call on the fake server's files. Any other name, "write" in
  // the table, falls through to WriteFile.
  if (step == "folder") return !session.ChangeFolder("vlrc/");
  if (step == "find") return !session.FindFirst("*").has_value();
  if (step == "read") return !session.ReadFile("big.bin").has_value();
  return !session.WriteFile("new.vek", "0-0-0", 1024);
}

// A server that stops answering ends the step as a failure, and the session
// closes, long before the guard.
TEST(FtpSessionProtocol, SilentServerEndsEveryStep) {
  using Fault = FakeFtpServer::Fault;
  struct Case {
    Fault fault;
    const char* step;
    bool passive;
  };
  // Each fault is paired with the steps it stalls. Steps that use a data connection run in both
  // active and passive mode. "open" expects no session at all, and "close" only leaves the final
  // QUIT unanswered.
  const Case cases[] = {
      {Fault::kSilentGreeting, "open", false},   {Fault::kSilentAfterLogin, "folder", false},
      {Fault::kSilentAfterLogin, "find", false}, {Fault::kSilentAfterLogin, "read", false},
      {Fault::kSilentAfterLogin, "write", false}, {Fault::kSilentAfterLogin, "write", true},
      {Fault::kStallListing, "find", false},     {Fault::kStallListing, "find", true},
      {Fault::kStallDownload, "read", false},    {Fault::kStallDownload, "read", true},
      {Fault::kDropAfterLogin, "folder", false}, {Fault::kDropAfterLogin, "read", true},
      {Fault::kSilentAfterLogin, "close", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + (c.passive ? " passive" : " active") + " fault " +
                 std::to_string(static_cast<int>(c.fault)));
    FakeFtpServer server({.fault = c.fault, .files = {{"big.bin", std::string(200000, 'b')}}});
    FtpEndpoint endpoint = server.Endpoint(1500);
    endpoint.passive = c.passive;
    // The timer covers opening, the step and the session's destruction at the end of the block, so
    // a close stuck on QUIT is measured too.
    const auto start = Clock::now();
    {
      auto session = FtpSession::Open(endpoint);
      const std::string step = c.step;
      if (step == "open") {
        EXPECT_EQ(session, nullptr);
      } else {
        ASSERT_NE(session, nullptr);
        if (step != "close") {  // "close": only the QUIT goes unanswered
          EXPECT_TRUE(StepFails(*session, step));
        }
      }
    }
    EXPECT_LT(Clock::now() - start, kHangGuard);
  }
}

// A listener that records the bytes of one request and answers `reply`.
class OneShotListener {
 public:
  // The address is zeroed, so binding asks for port 0 on loopback and the kernel picks a free
  // port, read back with getsockname. Serving runs on its own thread.
  explicit OneShotListener(std::string reply, std::size_t expectBytes) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 1);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, reply = std::move(reply), expectBytes] { Serve(reply, expectBytes); });
  }
  // Joins the serving thread before closing the socket that thread polls.
  ~OneShotListener() {
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  int port() const { return port_; }
  // What arrived, once the listener has answered.
  std::string Received() {
    // Joining first means the serving thread, the only writer of received_, has finished before it
    // is read.
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  // Waits up to 5 seconds for one client, then reads until expectBytes have arrived or 5 more
  // seconds pass. Polling in 100 ms steps lets the deadline be checked. The reply goes out only
  // after that. MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE.
  void Serve(const std::string& reply, std::size_t expectBytes) {
    pollfd entry{fd_, POLLIN, 0};
    if (poll(&entry, 1, 5000) <= 0) return;
    int client = accept(fd_, nullptr, nullptr);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (received_.size() < expectBytes && Clock::now() < deadline) {
      pollfd in{client, POLLIN, 0};
      if (poll(&in, 1, 100) <= 0) continue;
      char buffer[4096];
      ssize_t got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(got));
    }
    send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    close(client);
  }

  int fd_ = -1;
  int port_ = 0;
  std::string received_;
  std::thread thread_;
};

// The request carries GBK bytes, a NUL and 0xFF, so any send that treated it as text would cut or
// change it. The listener answers 3000 bytes, and the last argument limits the reply to 1024. One
// block of 1 to 1024 of those bytes comes back.
TEST(TcpRequestOnce, SendsTheBytesAsTheyAreAndGetsOneBlock) {
  const std::string request =
      "GET http://127.0.0.1/index.html HTTP/1.0\r\nReferer: http://127.0.0.1/\r\n"
      "User-Agent: ptk HTTP FILE DOWNLOAD\r\n\r\n" +
      G("乗") + std::string("\0\xff", 2);
  OneShotListener listener(std::string(3000, 'r'), request.size());
  std::optional<std::string> reply = TcpRequestOnce("127.0.0.1", listener.port(), request, 3000, 1024);
  EXPECT_EQ(listener.Received(), request);
  ASSERT_TRUE(reply.has_value());
  EXPECT_GT(reply->size(), 0u);
  EXPECT_LE(reply->size(), 1024u);
  EXPECT_EQ(*reply, std::string(reply->size(), 'r'));
}

TEST(TcpRequestOnce, RefusedConnectionIsNoAnswer) {
  // A port with no listener gives nullopt, which sets a refusal apart from an empty answer.
  EXPECT_EQ(TcpRequestOnce("127.0.0.1", test::FreeLoopbackPort(), "GET /\r\n\r\n", 1500, 1024), std::nullopt);
}

// With a fixed date, the server's Date header must be exactly that date. Without one, it must be a
// date in RFC 1123 form, checked by the pattern.
TEST(TcpRequestOnce, DateServerAnswersWithItsDateHeader) {
  SpaceServers fixed({.withDateServer = true, .fixedDate = "Tue, 15 Jul 2008 15:59:59 GMT"});
  ASSERT_EQ(fixed.failure(), "");
  const std::string request = "GET http://127.0.0.1/index.html HTTP/1.0\r\n\r\n";
  std::optional<std::string> reply = TcpRequestOnce("127.0.0.1", fixed.datePort(), request, 3000, 1024);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << *reply;
  EXPECT_NE(reply->find("\r\nDate: Tue, 15 Jul 2008 15:59:59 GMT\r\n"), std::string::npos) << *reply;

  SpaceServers live({.withDateServer = true, .fixedDate = {}});
  ASSERT_EQ(live.failure(), "");
  reply = TcpRequestOnce("127.0.0.1", live.datePort(), request, 3000, 1024);
  ASSERT_TRUE(reply.has_value());
  const std::regex rfc1123(R"(\r\nDate: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d GMT\r\n)");
  EXPECT_TRUE(std::regex_search(*reply, rfc1123)) << *reply;
}

TEST(TcpRequestOnce, SilentServerGivesAnEmptyBlockInTime) {
  // A server that accepts the connection but never answers gives an empty string rather than
  // nullopt, and well within the guard.
  SpaceServers silent({.withDateServer = true, .fixedDate = {}, .silentDate = true});
  ASSERT_EQ(silent.failure(), "");
  const auto start = Clock::now();
  EXPECT_EQ(TcpRequestOnce("127.0.0.1", silent.datePort(), "GET / HTTP/1.0\r\n\r\n", 1500, 1024), "");
  EXPECT_LT(Clock::now() - start, kHangGuard);
}

// The interfaces as the kernel lists them in /sys/class/net, read apart
// from getifaddrs: up is flag 0x1 (IFF_UP), loopback 0x8 (IFF_LOOPBACK), and
// running means an operational state of "up" or "unknown".
TEST(NonLoopbackInterfaceUp, AgreesWithTheKernelsInterfaceList) {
  // An interface counts when it is up, not loopback, and in state "up" or "unknown". Any entry
  // whose files do not read is skipped. One counting interface makes the expectation true.
  bool expected = false;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net")) {
    std::ifstream flagsFile(entry.path() / "flags");
    std::ifstream stateFile(entry.path() / "operstate");
    unsigned long flags = 0;
    std::string state;
    if (!(flagsFile >> std::hex >> flags) || !(stateFile >> state)) continue;
    expected = expected || ((flags & 0x1) && !(flags & 0x8) && (state == "up" || state == "unknown"));
  }
  EXPECT_EQ(NonLoopbackInterfaceUp(), expected);
}

}  // namespace
}  // namespace htonal
