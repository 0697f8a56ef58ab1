// htonal-space's lyric commands as a process against a real lyric space
// (search, preview, rate, fetch, save, upload), with their bad arguments.
#include <gtest/gtest.h>

#include <filesystem>

#include "lyricspace/space_servers.h"
#include "platform/codepage.h"
#include "platform/file_system.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;
using test::G;

// Each test gets its own space built from the server kit, with the date server beside it, because
// the space is a member constructed before SetUp; the servers stop when the fixture is destroyed,
// so files changed by one test never reach another.
class SpaceToolLyricsTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp ends the test before its body runs, so no case runs against servers
  // that did not start.
  void SetUp() override { ASSERT_EQ(space.failure(), ""); }

  // The program with the space's configuration in its environment only.
  test::ProgramResult Run(const std::vector<std::string>& args) {
    // Starting the binary through env puts the space's configuration in the child's environment
    // only, leaving the test process's own variables untouched; the command and its arguments
    // follow the binary.
    std::vector<std::string> argv = {"env",
                                     "HTONAL_SPACE_HOST=127.0.0.1",
                                     "HTONAL_SPACE_PORT=" + std::to_string(space.ftpPort()),
                                     "HTONAL_SPACE_PASSWORD=" + std::string(test::kSpacePassword),
                                     "HTONAL_DATE_HOST=127.0.0.1",
                                     "HTONAL_DATE_PORT=" + std::to_string(space.datePort()),
                                     "HTONAL_OFFLINE=0",
                                     HTONAL_SPACE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // RunProgram kills the program after 60 seconds and then reports status -1, so a hung command
    // fails its case instead of stalling the suite.
    return test::RunProgram(argv, std::chrono::seconds(60));
  }

  // A static helper, because the member initializer below needs the options before any constructor
  // body could set them.
  static test::SpaceServerOptions WithDateServer() {
    test::SpaceServerOptions options;
    options.withDateServer = true;
    return options;
  }
  test::SpaceServers space{WithDateServer()};
};

// The expected exit status and the exact combined stdout and stderr of one command.
struct Case {
  std::vector<std::string> args;
  int status;
  std::string output;
};

TEST_F(SpaceToolLyricsTest, SearchPreviewRateAndFetch) {
  // Looks up the server file by the GBK bytes of its UTF-8 name and gives its size as text; it
  // dereferences the result, so the file must exist in the kit's space.
  auto size = [&](std::string_view utf8Name) { return std::to_string(space.FileBytes(G(utf8Name))->size()); };
  std::string preview = *space.FileBytes("vlrc/Night Owls - Slow River - 184 - vekademo.lrc");
  preview = GbkToUtf8(preview);
  // Each search restarts at the front and erases the '\r' of the first remaining CRLF, so
  // "a\r\nb\r\n" becomes "a\nb\n", the line ends the command prints.
  for (std::size_t at = preview.find("\r\n"); at != std::string::npos; at = preview.find("\r\n")) preview.erase(at, 1);
  // Status 0 is success, 1 a failed or empty result, and 2 bad arguments; the two rate cases share
  // one counter file, so "good" moves 12-3-1 to 12-4-1 and "bad" then moves 12-4-1 to 12-4-2.
  const Case cases[] = {
      {{"search", "--artist", "乗风"}, 0, " 1. 乗风 - 乚字歌 - 95 - vekademo.lrc\t" + size("vlrc/乗风 - 乚字歌 - 95 - vekademo.lrc") + "B\t5\t5\t0\n"},
      {{"search", "--title", "*晨光*", "--seconds", "0"},
       0,
       " 1. hTonal乐队 - 晨光小调 - 0 - VEKA.lrc\t" + size("vlrc/hTonal乐队 - 晨光小调 - 0 - VEKA.lrc") + "B\t12\t3\t1\n"},
      {{"search", "--artist", "Night", "--seconds", "18"}, 0, ""},
      {{"search", "--seconds", "95"}, 1, ""},
      {{"preview", "Night Owls - Slow River - 184 - vekademo.lrc"}, 0, preview + "……\n……\n……\n"},
      {{"preview", "Night Owls - Slow River - 184.lrc"}, 1, ""},
      {{"rate", "hTonal乐队 - 晨光小调 - 0 - VEKA.lrc", "good"}, 0, "12-4-1\n"},
      {{"rate", "hTonal乐队 - 晨光小调 - 0 - VEKA.lrc", "bad"}, 0, "12-4-2\n"},
      {{"fetch", "/music/hTonal - 示例歌曲.mp3", "--length", "38500"}, 0, "lines 11\n"},
      {{"fetch", "/music/hTonal - 示例歌曲.mp3", "--length", "39000"}, 1, ""},
      {{"search", "--bogus", "x"}, 2, ""},
      {{"rate", "x.lrc", "ugly"}, 2, ""},
      {{"fetch", "/music/a - b.mp3"}, 2, ""},
  };
  // The cases run in order against one space, so the later ones see what earlier ones changed.
  for (const Case& c : cases) {
    test::ProgramResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.output;
    // Status 2 prints the usage text, which is not compared.
    if (c.status != 2) {  // else the usage text
      EXPECT_EQ(r.output, c.output) << c.args[0];
    }
  }
}

// One point in the account: the first save spends it, and the second save then finds none.
TEST_F(SpaceToolLyricsTest, SaveAndUploadAfterALogin) {
  space.PutFile("user/saver.use", "Pass:password1\r\nHint:q\r\nAnsw:a\r\nPoin:1\r\nDate:AD01-01-2026");
  test::TempDir folder;
  // The saved copy is named "artist - title.lrc", the server name without its seconds and
  // uploader.
  const std::string saved = (folder.path() / "乗风 - 乚字歌.lrc").string();
  const std::string lyric = folder.Write("mine.lrc", G("[00:01.00]我的(歌)~词\r\n"));
  const std::string login = "您已经登录成功！\npoints ";
  const std::vector<std::string> user = {"--user", "saver", "--password", "password1"};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), user.begin(), user.end());
    return args;
  };
  const std::vector<std::string> upload = {"upload", lyric, "--artist", "歌手", "--title", "曲名", "--seconds", "240"};
  // Order matters: the first save leaves 0 points, and the second upload of the same lyric meets
  // the file the first one wrote; an upload without --seconds fails after the login (status 1),
  // while a save without --password is rejected as usage (status 2).
  const Case cases[] = {
      {with({"save", "乗风 - 乚字歌 - 95 - vekademo.lrc", folder.path().string()}), 0, login + "1\n" + saved + "\n"},
      // No point left: the button does nothing.
      {with({"save", "Night Owls - Slow River - 184 - vekademo.lrc", folder.path().string()}), 1, login + "0\n"},
      {with(upload), 0, login + "0\n上传成功！\n"},
      {with(upload), 1, login + "0\n您上传的歌词文件已存在！\n"},
      {with({"upload", lyric, "--artist", "歌手", "--title", "曲名"}), 1, login + "0\n"},  // no seconds
      {{"save", "x - y - 1 - z.lrc", folder.path().string(), "--user", "saver"}, 2, ""},
      {{"upload", lyric, "--artist", "a"}, 2, ""},
  };
  for (const Case& c : cases) {
    test::ProgramResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.output;
    if (c.status != 2) {
      EXPECT_EQ(r.output, c.output) << c.args[0];
    }
  }
  // ReadDiskFileBytes reads at most 64 KiB, which is enough for the saved lyric to match the
  // server file byte for byte.
  EXPECT_EQ(ReadDiskFileBytes(saved, 1 << 16), space.FileBytes(G("vlrc/乗风 - 乚字歌 - 95 - vekademo.lrc")));
  EXPECT_EQ(space.FileBytes(G("vlrc/乗风 - 乚字歌 - 95 - vekademo.vek")), "6-5-0");
  // The spent point is written back to the account file.
  EXPECT_NE(space.FileBytes("user/saver.use")->find("Poin:0"), std::string::npos);
  EXPECT_EQ(space.FileBytes(G("ulrc/歌手 - 曲名 - 240 - saver.lrc")), G("[00:01.00]我的(歌)~词\r\n"));
  // The save that failed wrote no file.
  EXPECT_FALSE(fs::exists(folder.path() / "Night Owls - Slow River.lrc"));
}

}  // namespace
}  // namespace htonal
