// Offering a lyric to the space: the form, its checks, and the upload into
// "ulrc/" of a real lyric space.
#include "lyricspace/lyric_upload.h"

#include <gtest/gtest.h>

#include "lyrics/lyric_reader.h"
#include "lyricspace/space_servers.h"
#include "shell/space_for_tests.h"
#include "platform/file_system.h"

namespace htonal {
namespace {

using test::G;

TEST(UploadFormTest, AnAudioFileNamesArtistAndTitle) {
  struct Case {
    std::string path;
    int16_t order;
    std::string artist, title;
  } cases[] = {
      {G("/m/周杰伦 - 晴天.mp3"), 0, G("周杰伦"), G("晴天")},
      {G("/m/周杰伦 - 晴天.mp3"), 1, G("晴天"), G("周杰伦")},
      {G("/m/晴天.mp3"), 0, "", G("晴天")},
      {"/m/ a _b- c.wma", 0, "a", "b"},
  };
  for (const Case& c : cases) {
    UploadForm form{"old", "old", "240", "", "/x.lrc"};
    ChooseUploadAudio(form, c.path, c.order);
    EXPECT_EQ(form.artist, c.artist) << c.path;
    EXPECT_EQ(form.title, c.title) << c.path;
    EXPECT_EQ(form.seconds, "") << "the length is heard or typed again";
    EXPECT_EQ(form.audioPath, c.path);
    EXPECT_EQ(form.lyricPath, "/x.lrc");
  }
}

// A file that ReadLyricFile turns into more than 32768 bytes: 32000 bytes of
// text and a mark trailer that puts 1000 "~" back.
std::string GrowingLyricFile() {
  std::string file(32000, 'a');
  // CR LF, the marker, the text's length 32000 in base-100 digits (0x80 + d),
  // the check byte (0x80 + payload length % 100), five marks of 200 "~" each.
  file += "\r\n\xCF\xC9\xDD\xD7\xDD\xD1\xC6\xD3\xD0\xD7";
  file += "\x83\x94\x80";
  file += "\x94";
  for (int i = 0; i < 5; ++i) file += "\x80\x80\x80\xF8";
  return file;
}

TEST(UploadFormTest, ChecksBeforeAnythingIsSent) {
  test::TempDir dir;
  const std::string lyric = ProgramPath(dir.Write("song.lrc", G("[00:01.00]上传(的)歌词\r\n")));
  const std::string big = ProgramPath(dir.Write("big.lrc", GrowingLyricFile()));
  ASSERT_GT(ReadLyricFile(big).size(), kMaxLyricFileBytes);
  struct Case {
    UploadForm form;
    bool accepted;
  } cases[] = {
      {{"A", "B", "240", "", lyric}, true},
      {{"", "B", "240", "", lyric}, false},
      {{"A", "", "240", "", lyric}, false},
      {{"A", "B", "", "", lyric}, false},
      {{"A", "B", "240", "", lyric + ".missing"}, false},
      {{"A", "B", "240", "", "song.lrc"}, false},  // not an absolute path
      {{"A", "B", "240", "", ProgramPath(dir.path().string())}, false},
      {{"A", "B", "240", "", big}, false},
  };
  for (const Case& c : cases) {
    std::optional<UploadRequest> request = PrepareUpload(c.form, "vekademo");
    EXPECT_EQ(request.has_value(), c.accepted) << c.form.lyricPath;
    if (!request) continue;
    EXPECT_EQ(request->name, "A - B - 240 - vekademo");
    EXPECT_EQ(request->text, ReadLyricFile(lyric));
  }
}

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(space.failure(), ""); }
  SpaceConfig Config() const { return test::ConfigFor(space.Endpoint()); }
  std::optional<std::string> Upload(const UploadRequest& request, const SpaceConfig& config) {
    widths.clear();
    return UploadLyric(config, request, generation.Begin(), [this](int32_t w) { widths.push_back(w); });
  }

  test::SpaceServers space;
  OperationGeneration generation;
  std::vector<int32_t> widths;
};

TEST_F(UploadTest, TheSameNameIsUploadedOnce) {
  test::TempDir dir;
  const std::string path = ProgramPath(dir.Write("song.lrc", G("[00:01.00]上传(的)~歌词\r\n")));
  std::optional<UploadRequest> request = PrepareUpload({G("歌手"), G("曲名"), "240", "", path}, "vekademo");
  ASSERT_TRUE(request);
  EXPECT_EQ(Upload(*request, Config()), G("上传成功！"));
  EXPECT_EQ(widths, (std::vector<int32_t>{0, 16, 32, 48, 54, 64}));
  EXPECT_EQ(space.FileBytes(G("ulrc/歌手 - 曲名 - 240 - vekademo.lrc")), ReadLyricFile(path));
  EXPECT_EQ(space.FileBytes(G("ulrc/歌手 - 曲名 - 240 - vekademo.vek")), "0-0-0");

  EXPECT_EQ(Upload(*request, Config()), G("您上传的歌词文件已存在！"));
  EXPECT_EQ(widths, (std::vector<int32_t>{0, 16, 32, 48}));

  // A star typed in a name is a character of it, not a pattern matching the first.
  std::optional<UploadRequest> starred = PrepareUpload({"*", G("曲名"), "240", "", path}, "vekademo");
  ASSERT_TRUE(starred);
  EXPECT_EQ(Upload(*starred, Config()), G("上传成功！"));
  EXPECT_EQ(space.FileBytes(G("ulrc/* - 曲名 - 240 - vekademo.vek")), "0-0-0");

  // A "/" typed in a name names no file of the folder.
  std::optional<UploadRequest> slashed = PrepareUpload({"AC/DC", "T", "240", "", path}, "vekademo");
  ASSERT_TRUE(slashed);
  EXPECT_EQ(Upload(*slashed, Config()), G("上传失败！"));
  EXPECT_EQ(widths, (std::vector<int32_t>{0, 16, 32, 48, 54}));
}

TEST_F(UploadTest, NoServerOrAClosedWindow) {
  test::TempDir dir;
  const std::string path = ProgramPath(dir.Write("song.lrc", "[00:01.00]a"));
  std::optional<UploadRequest> request = PrepareUpload({"A", "B", "1", "", path}, "vekademo");
  ASSERT_TRUE(request);
  SpaceConfig nowhere = Config();
  nowhere.port = test::FreeLoopbackPort();
  EXPECT_EQ(Upload(*request, nowhere), G("上传失败！"));
  EXPECT_EQ(widths, (std::vector<int32_t>{0, 16}));

  // The window closes while the name is looked for: nothing shown, nothing written.
  auto closeAt = [&](int32_t width) {
    return [&, width](int32_t w) {
      if (w == width) generation.Advance();
    };
  };
  EXPECT_FALSE(UploadLyric(Config(), *request, generation.Begin(), closeAt(32)));
  EXPECT_FALSE(space.FileBytes("ulrc/A - B - 1 - vekademo.lrc"));
  // Closed once the name was found free: the lyric accepted by the server
  // still arrives whole, its counters do not follow.
  EXPECT_FALSE(UploadLyric(Config(), *request, generation.Begin(), closeAt(48)));
  EXPECT_EQ(space.FileBytes("ulrc/A - B - 1 - vekademo.lrc"), "[00:01.00]a");
  EXPECT_FALSE(space.FileBytes("ulrc/A - B - 1 - vekademo.vek"));
}

}  // namespace
}  // namespace htonal
