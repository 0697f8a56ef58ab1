// Drives the real htonal-lrc binary as outside callers do.
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "test_support.h"

namespace htonal {
namespace {

using test::G;

// Exit code of one run, or -1 when the process did not exit normally, with everything it wrote to
// stdout and stderr.
struct ToolRun {
  int code;
  std::string out, err;
};

// Binary mode keeps "\r\n" as two bytes, which the expected outputs below depend on.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Goes through the shell, so args are pasted in unquoted and callers must quote names with spaces
// themselves; stdin comes from /dev/null so the tool never waits for input.
ToolRun Tool(const std::string& args) {
  test::TempDir dir;
  std::string cmd = std::string(HTONAL_LRC_BINARY) + " " + args + " >" + (dir.path() / "out").string() +
                    " 2>" + (dir.path() / "err").string() + " </dev/null";
  int status = std::system(cmd.c_str());
  // Only a normal exit yields a code, and WEXITSTATUS keeps just its low 8 bits.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir.path() / "out"), Slurp(dir.path() / "err")};
}

class LrcTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lyric has an offset tag, a bare timed line, a "~" inside a timed body, and quotes and a
    // backslash that dump must escape in JSON.
    lyric_ = dir_.Write("a.lrc", G("[ti:T][offset:-500]\r\n[00:01.00](男)我~爱\r\n[00:03.00]\r\n[00:05.00]\"好\"\\\r\n"));
    plain_ = dir_.Write("plain.lrc", "no tags here\r\n");
  }
  test::TempDir dir_;
  std::string lyric_, plain_;
};

TEST_F(LrcTool, NormalizeAndCompileInUtf8WithoutTrailingNewline) {
  ToolRun r = Tool("normalize " + lyric_);
  EXPECT_EQ(r.code, 0);
  // Normalize gives the text back unchanged except that the final "\r\n" is dropped.
  EXPECT_EQ(r.out, "[ti:T][offset:-500]\r\n[00:01.00](男)我~爱\r\n[00:03.00]\r\n[00:05.00]\"好\"\\");
  r = Tool("compile " + lyric_);
  // Compile prints four header lines (title first), then one line per lyric line whose start is
  // seven digits of milliseconds, e.g. [00:01.00] as 0001000.
  EXPECT_EQ(r.out, "T\r\n\r\n\r\n\r\n2000500\r\n0001000(男)我~爱\r\n0003000\r\n0005000\"好\"\\");
  // A file with no tag compiles to empty output.
  EXPECT_EQ(Tool("compile " + plain_).out, "");
}

TEST_F(LrcTool, ReadsFilesWhoseNamesGbkCannotSpell) {
  // The name holds an emoji and a lone 0xE9 byte; the single quotes keep the space-free but odd
  // name as one shell word.
  std::string odd = dir_.Write("😀\xE9.lrc", "[00:01]a");
  ToolRun r = Tool("compile '" + odd + "'");
  EXPECT_EQ(r.code, 0) << r.err;
  // A tag without centiseconds, [00:01], still reads as 1000 ms.
  EXPECT_EQ(r.out, "\r\n\r\n\r\n\r\n2000000\r\n0001000a");
}

TEST_F(LrcTool, DumpIsOneJsonObject) {
  ToolRun r = Tool("dump " + lyric_ + " --length 8000");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "{\"title\":\"T\",\"artist\":\"\",\"album\":\"\",\"author\":\"\",\"offsetMs\":500,\"lastLine\":4,"
            "\"loaded\":1,\"longestDisplay\":8,\"allDisplayText\":\"\\r\\n男：我爱\\r\\n\\r\\n\\\"好\\\"\\\\\","
            "\"lines\":["
            "{\"index\":1,\"startMs\":-200000,\"headLength\":0,\"tailLength\":0,\"timedBody\":\"\",\"displayText\":\"\",\"units\":[]},"
            "{\"index\":2,\"startMs\":1000,\"headLength\":4,\"tailLength\":0,\"timedBody\":\"我~爱\",\"displayText\":\"男：我爱\","
            "\"units\":[[0,0,2,3],[0,0,2,3],[0,0,2,3],[2,3,2,2],[2,3,2,2]]},"
            "{\"index\":3,\"startMs\":3000,\"headLength\":0,\"tailLength\":0,\"timedBody\":\"\",\"displayText\":\"\",\"units\":[]},"
            "{\"index\":4,\"startMs\":5000,\"headLength\":0,\"tailLength\":0,\"timedBody\":\"\\\"好\\\"\\\\\",\"displayText\":\"\\\"好\\\"\\\\\","
            "\"units\":[[0,0,1,1],[1,1,2,2],[1,1,2,2],[3,3,1,1],[4,4,1,1]]},"
            "{\"index\":5,\"startMs\":208000,\"headLength\":0,\"tailLength\":0,\"timedBody\":\"\",\"displayText\":\"\",\"units\":[]}]}");
  // An unloadable lyric dumps as this one field and nothing else.
  EXPECT_EQ(Tool("dump " + plain_).out, "{\"loaded\":0}");
}

TEST_F(LrcTool, WriteWithAndWithoutAppliedOffset) {
  // Write always emits the five header tags in this order, empty ones included.
  EXPECT_EQ(Tool("write " + lyric_).out,
            "[ti:T]\r\n[ar:]\r\n[al:]\r\n[by:Veka]\r\n[offset:-500]\r\n"
            "[00:01.00]男：我爱\r\n[00:03.00]\r\n[00:05.00]\"好\"\\");
  // Applying the offset moves each start 500 ms later and resets the tag to 0; the last line would
  // start at 5500, past the 5200 length, so it is held at [00:05.20].
  EXPECT_EQ(Tool("write " + lyric_ + " --length 5200 --apply-offset").out,
            "[ti:T]\r\n[ar:]\r\n[al:]\r\n[by:Veka]\r\n[offset:0]\r\n"
            "[00:01.50]男：我爱\r\n[00:03.50]\r\n[00:05.20]\"好\"\\");
  EXPECT_EQ(Tool("write " + plain_).out, "");
}

TEST_F(LrcTool, ClockPrintsLineFillAndStep) {
  // Offset +500: line 2 from 1500 to 3500, the interlude from 3500 to 5500.
  // 我 has three units (its "~"), 爱 two: 400 ms a unit.
  ToolRun r = Tool("clock " + lyric_ + " --length 8000 0 1500 2100 2700 3100 3500 4500 5500 8000");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "0 1 0 0\n1500 2 0 0\n2100 2 18 6\n2700 2 36 12\n3100 2 54 16\n3500 3 0 0\n"
            "4500 3 90 10\n5500 4 0 0\n8000 4 75 16\n");
  EXPECT_EQ(Tool("clock " + plain_ + " --length 100 0 50").out, "0 0 0 0\n50 0 0 0\n");
}

TEST_F(LrcTool, PlayShowsTheLinesAsTheyBecomeCurrent) {
  // With the +500 offset the first lyric line starts at 1500, inside the 1700 ms length.
  ToolRun r = Tool("play " + lyric_ + " --length 1700");
  EXPECT_EQ(r.code, 0);
  // At the song's end the last line is current.
  EXPECT_EQ(r.out, "男：我爱\n\"好\"\\\n");
}

// Bad usage exits with 2 and an unreadable path (missing, or a directory) with 1; either way
// stdout stays empty.
TEST_F(LrcTool, ErrorsAreOneLineAndNonZero) {
  struct Case {
    std::string args;
    int code;
  } cases[] = {
      {"", 2},
      {"frobnicate " + lyric_, 2},
      {"dump", 2},
      {"clock " + lyric_ + " 100", 2},
      {"clock " + lyric_ + " --length 100", 2},
      {"clock " + lyric_ + " --length x 5", 2},
      {"clock " + lyric_ + " --length 100 5ms", 2},
      {"clock " + lyric_ + " --length 100 99999999999", 2},
      {"dump " + lyric_ + " --length", 2},
      {"dump " + lyric_ + " --bogus", 2},
      {"write " + lyric_ + " extra", 2},
      {"play " + lyric_, 2},
      {"dump " + dir_.path().string() + "/missing.lrc", 1},
      {"dump " + dir_.path().string(), 1},
  };
  for (const auto& c : cases) {
    ToolRun r = Tool(c.args);
    EXPECT_EQ(r.code, c.code) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    ASSERT_FALSE(r.err.empty()) << c.args;
    // The only newline must be the last character, so the message is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.args;
  }
}

TEST(LrcToolDemo, TheBuiltInDemoLyricLoads) {
  // The macro is a string literal, so the path is joined at compile time.
  ToolRun r = Tool(std::string("dump ") + HTONAL_SOURCE_DIR "/demo/demo.lrc --length 38000");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("\"offsetMs\":-200"), std::string::npos);
  EXPECT_NE(r.out.find("\"lastLine\":12"), std::string::npos);
}

}  // namespace
}  // namespace htonal
