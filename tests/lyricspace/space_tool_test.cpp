// htonal-space: in-process for its texts, as a process against a real lyric
// space for the account commands.
#include "app/space_tool.h"

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "lyricspace/fake_ftp_server.h"
#include "lyricspace/space_servers.h"

namespace htonal {
namespace {

// One in-process run: its return code and the text it wrote to each stream.
struct ToolRun {
  int code;
  std::string out, err;
};

// Input is fed as stdin, and the configuration is default-constructed unless given; nothing is
// read from the environment here.
ToolRun Tool(const std::vector<std::string>& args, const std::string& input = "", SpaceConfig config = {}) {
  std::istringstream in(input);
  std::ostringstream out, err;
  int code = RunSpaceTool(args, config, in, out, err);
  return {code, out.str(), err.str()};
}

// Sets environment variables for the life of the object.
class Environment {
 public:
  // The earlier value, or its absence, is recorded before overwriting so that the destructor can
  // restore it.
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  // Restoring in reverse order means a name set twice ends with the value it had before the first
  // Set.
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Variables set to "" give the built-in defaults, as the expected text shows; the printed password
// keeps its leading blank inside quotes.
TEST(SpaceTool, ConfigurationFromTheEnvironment) {
  {
    Environment none;
    for (const char* v : {"HTONAL_SPACE_HOST", "HTONAL_SPACE_PORT", "HTONAL_SPACE_USER", "HTONAL_SPACE_FTP_MODE",
                          "HTONAL_DATE_HOST", "HTONAL_DATE_PORT", "HTONAL_OFFLINE"}) {
      none.Set(v, "");
    }
    ::unsetenv("HTONAL_SPACE_PASSWORD");
    // LoadSpaceConfig reads the environment at the moment of the call.
    EXPECT_EQ(Tool({"config"}, "", LoadSpaceConfig()).out,
              "HTONAL_SPACE_HOST=127.0.0.1\nHTONAL_SPACE_PORT=21\nHTONAL_SPACE_USER=vidarurod\n"
              "HTONAL_SPACE_PASSWORD=\" 1357924680\"\nHTONAL_SPACE_FTP_MODE=active\nHTONAL_DATE_HOST=127.0.0.1\n"
              "HTONAL_DATE_PORT=80\nHTONAL_OFFLINE=0\n");
  }
  Environment env;
  env.Set("HTONAL_SPACE_HOST", "lyrics.example");
  env.Set("HTONAL_SPACE_PORT", "2121");
  env.Set("HTONAL_SPACE_USER", "someone");
  env.Set("HTONAL_SPACE_PASSWORD", "  two blanks");
  env.Set("HTONAL_SPACE_FTP_MODE", "passive");
  env.Set("HTONAL_DATE_HOST", "time.example");
  env.Set("HTONAL_DATE_PORT", "8080");
  env.Set("HTONAL_OFFLINE", "1");
  SpaceConfig c = LoadSpaceConfig();
  EXPECT_EQ(Tool({"config"}, "", c).out,
            "HTONAL_SPACE_HOST=lyrics.example\nHTONAL_SPACE_PORT=2121\nHTONAL_SPACE_USER=someone\n"
            "HTONAL_SPACE_PASSWORD=\"  two blanks\"\nHTONAL_SPACE_FTP_MODE=passive\nHTONAL_DATE_HOST=time.example\n"
            "HTONAL_DATE_PORT=8080\nHTONAL_OFFLINE=1\n");
  // HTONAL_OFFLINE=1 gives connection kind 0, and login then fails with code 1 without connecting.
  EXPECT_EQ(ConnectionKind(c), 0);
  EXPECT_EQ(Tool({"login", "alice", "password1"}, "", c).code, 1) << "offline: nothing starts";
}

TEST(SpaceTool, CalendarAndDateTexts) {
  // Each "year month day" line becomes four numbers, and "date" maps day numbers back to text:
  // 2451545 gives AD01-01-2000, day 0 gives BC01-01-4713, and 5373485 gives an empty line.
  EXPECT_EQ(Tool({"calendar", "day-number"}, "2000 1 1\n1582 10 10\n-4713 12 31\n").out,
            "2451545 1 1 1\n-100000000 0 0 0\n-1 1 0 365\n");
  EXPECT_EQ(Tool({"calendar", "date"}, "2451545\n0\n5373485\n").out, "AD01-01-2000\nBC01-01-4713\n\n");
  test::TempDir dir;
  // The texts name the day after the header's GMT day: 20:00 GMT on 31 Dec 2008 gives 01-01-2009,
  // once as AD text and once in Chinese.
  std::string answer = dir.Write("answer", "HTTP/1.0 200 OK\r\nDate: Wed, 31 Dec 2008 20:00:00 GMT\r\n\r\n");
  ToolRun parsed = Tool({"parse-date", answer});
  EXPECT_EQ(parsed.code, 0);
  EXPECT_EQ(parsed.out, "AD01-01-2009\n2009年01月01日\n");
  // A reply with no Date header exits 1 and prints both lines empty.
  ToolRun none = Tool({"parse-date", dir.Write("none", "HTTP/1.0 200 OK\r\n\r\n")});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out, "\n\n");
  EXPECT_EQ(Tool({"calendar", "day-number"}, "x y z\n").code, 2);
  // No command, a missing argument, an unknown command, and a bad --add value all exit 2.
  for (auto args : std::vector<std::vector<std::string>>{{}, {"login", "a"}, {"nonsense"}, {"stats", "x", "--add", "ugly"}}) {
    EXPECT_EQ(Tool(args).code, 2);
  }
}

// One space serves every case in order: the second register meets the user the first one made, and
// the login after modify needs the new password.
TEST(SpaceTool, AccountCommandsAgainstALyricSpace) {
  // A fixed Date header makes the date output independent of the clock.
  test::SpaceServers space({.withDateServer = true, .fixedDate = "Tue, 15 Jul 2008 16:00:00 GMT"});
  ASSERT_EQ(space.failure(), "");
  Environment env;
  env.Set("HTONAL_SPACE_HOST", "127.0.0.1");
  env.Set("HTONAL_SPACE_PORT", std::to_string(space.ftpPort()));
  env.Set("HTONAL_SPACE_PASSWORD", std::string(test::kSpacePassword));
  env.Set("HTONAL_DATE_HOST", "127.0.0.1");
  env.Set("HTONAL_DATE_PORT", std::to_string(space.datePort()));
  env.Set("HTONAL_OFFLINE", "0");
  // The program inherits the variables env set in this process.
  auto run = [](std::vector<std::string> args) {
    args.insert(args.begin(), HTONAL_SPACE_BINARY);
    return test::RunProgram(args, std::chrono::seconds(60));
  };
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
  } cases[] = {
      {{"date"}, 0, "AD07-16-2008\n2008年07月16日\n"},
      {{"register", "1abcd", "password1", "my question", "blue"}, 1, "您设置的用户名第1个字符不能是数字！\n"},
      {{"register", "zhang", "password1", "my question", "blue"}, 0, "您设置的用户名zhang注册成功！\n"},
      {{"register", "zhang", "password1", "my question", "blue"}, 1, "您设置的用户名已经被注册！\n"},
      {{"login", "zhang", "password2"}, 1, "您输入的密码不正确！\n"},
      {{"login", "zhang", "password1"}, 0, "您已经登录成功！\npoints 20\n"},
      {{"hint", "zhang"}, 0, "请输入密码问题答案！\nhint my question\n"},
      {{"answer-login", "zhang", "my question", "blue"}, 0, "您已经登录成功！\npoints 20\n"},
      {{"modify", "zhang", "password1", "password9", "new question", "red!"}, 0,
       "您已经登录成功！\npoints 20\n您对用户名zhang的资料修改成功！\n"},
      {{"login", "zhang", "password9"}, 0, "您已经登录成功！\npoints 20\n"},
      {{"login", "vekademo", "vekademo1"}, 0, "您已经登录成功！\npoints 20\n"},
      {{"stats", "hTonal乐队 - 晨光小调 - 0 - VEKA.lrc"}, 0, "12-3-1\n"},
      {{"stats", "乗风 - 乚字歌 - 95 - vekademo.lrc", "--add", "good"}, 0, "5-5-0\n"},
  };
  for (const Case& c : cases) {
    test::ProgramResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.output;
    EXPECT_EQ(r.output, c.output) << c.args[0];
  }
  // The "--add good" reaches the server's counter file.
  EXPECT_EQ(space.FileBytes(test::G("vlrc/乗风 - 乚字歌 - 95 - vekademo.vek")), "5-6-0");
}

// Counters that never reached the server are no answer: a stats command
// whose connection drops after the login fails instead of printing 0-0-0.
TEST(SpaceTool, StatsFailWhenTheCountersCannotBeReadOrWritten) {
  // The counters of "X.lrc" live in "X.vek"; the fake server is seeded with 3-1-1 for this name
  // only.
  const std::string name = "A - B - 1 - u.lrc";
  struct Case {
    test::FakeFtpServer::Fault fault;
    std::vector<std::string> args;
    int status;
    std::string output;
  } cases[] = {
      {test::FakeFtpServer::Fault::kNone, {"stats", name}, 0, "3-1-1\n"},
      {test::FakeFtpServer::Fault::kNone, {"stats", name, "--add", "good"}, 0, "3-2-1\n"},
      {test::FakeFtpServer::Fault::kNone, {"stats", "C - D - 2 - v.lrc"}, 1, ""},  // no counter file
      {test::FakeFtpServer::Fault::kDropAfterLogin, {"stats", name}, 1, ""},
      {test::FakeFtpServer::Fault::kDropAfterLogin, {"stats", name, "--add", "good"}, 1, ""},
  };
  for (const Case& c : cases) {
    // A new server for each case, so the add in the second case starts from 3-1-1 and gives 3-2-1.
    test::FakeFtpServer server({.fault = c.fault, .files = {{"A - B - 1 - u.vek", "3-1-1"}}});
    std::vector<std::string> argv = {"env", "HTONAL_SPACE_HOST=127.0.0.1", "HTONAL_SPACE_PORT=" + std::to_string(server.port()),
                                     "HTONAL_OFFLINE=0", HTONAL_SPACE_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    test::ProgramResult r = test::RunProgram(argv, std::chrono::seconds(60));
    // The argument count is what tells the failed case apart.
    EXPECT_EQ(r.status, c.status) << c.args.size() << " " << r.output;
    EXPECT_EQ(r.output, c.output) << c.args.size();
  }
}

}  // namespace
}  // namespace htonal
